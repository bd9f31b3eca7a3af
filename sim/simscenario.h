#pragma once

#include "simaccount.h"
#include "simbuildreport.h"
#include "simdevice.h"
#include "simfault.h"
#include "simmovement.h"
#include "simresource.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The services' state: loaded from a JSON scenario, changed by the calls
// (registrations, builds, POIs, movements). Plain data with look-ups; the
// decisions of each call are made by SimServiceHandler.
class SimScenario
{
public:
    static QString defaultNamespace() { return QStringLiteral("http://ws.quorvel.com/webservices"); }
    static QString defaultServiceCredential() { return QStringLiteral("qzm-service-2012"); }
    static QString defaultHostUrl() { return QStringLiteral("{base}/downloads"); }
    // The scenario shipped with the simulator (sim/scenarios/default.json).
    static QByteArray builtInDefaultJson();

    // Replaces the whole state; on failure the state is unchanged and *error says why.
    bool loadJson(const QByteArray &json, QString *error);

    QString serviceNamespace;
    QString serviceCredential;
    // Successful answers carry an empty "error" element, as some service versions send.
    bool emptyErrorOnSuccess = false;
    QList<QPair<int, QString>> countries;
    QList<SimAccount> accounts;
    QList<SimAccount> sponsors;
    QList<SimDevice> devices;
    QList<SimResource> resources;
    qint64 appStopSize = 10240;
    QList<SimFault> faults;

    // Changes recorded by the calls.
    QList<SimBuildReport> buildReports;
    QList<SimMovement> movements;

    SimDevice *deviceByImei(const QString &imei);
    SimDevice *deviceById(int deviceId);
    const SimDevice *deviceByImei(const QString &imei) const;
    const SimDevice *deviceById(int deviceId) const;
    const SimAccount *account(const QString &login) const;
    const SimAccount *accountByUserId(int userId) const;
    const SimAccount *sponsor(const QString &login) const;
    // "qzm_mac" names the same package as "qzm".
    const SimResource *resource(const QString &letter, const QString &name) const;

    static QString canonicalResourceName(const QString &name);
};
