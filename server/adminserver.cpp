#include "server/adminserver.h"

// Placeholder until the SOAP client is built: every request is dropped.
AdminServer::AdminServer(QObject *parent)
    : QObject(parent)
{
}

AdminServer::~AdminServer() = default;

void AdminServer::getDeviceStatusAndType(const QString &, const QString &, int) {}
void AdminServer::setDeviceType(int, int) {}
void AdminServer::getCountries(int) {}
void AdminServer::registerDevice(const QString &, const QString &, int, const QString &,
                                 const QString &, int, const QString &) {}
void AdminServer::customerInfos() {}
void AdminServer::roqMovement(const QString &) {}
void AdminServer::pushCall(const QString &, float, float, int, const QString &, float, float) {}
void AdminServer::getPois(const QString &) {}
void AdminServer::getResourceDetail(const QString &, int, const QString &) {}
void AdminServer::getResourceInfo(const QString &) {}
void AdminServer::setBuildNumber(int, int, int) {}
void AdminServer::getCertificate(int, int) {}
void AdminServer::sendPoisList() {}
void AdminServer::sendPois() {}
