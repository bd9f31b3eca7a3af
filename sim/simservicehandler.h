#pragma once

#include "simsoapanswer.h"
#include "simsoaprequest.h"

#include <QString>

class SimPackageStore;
class SimScenario;
struct SimDevice;
struct SimResource;

// Carries out one checked SOAP call against the scenario state and composes
// its answer. Business refusals become service errors, never SOAP Faults.
class SimServiceHandler
{
public:
    SimServiceHandler(SimScenario *state, SimPackageStore *packages);

    SimSoapAnswer handle(const SimSoapRequest &call, const QString &baseUrl);

    // "{base}" in scenario URLs stands for the simulator's own address.
    static QString resolveBase(const QString &url, const QString &baseUrl);
    static QString certificatePath(int certificateId);

    // Codes of the simulator's own service errors.
    static QString unknownDeviceCode() { return QStringLiteral("UNKNOWN_DEVICE"); }
    static QString authFailedCode() { return QStringLiteral("AUTH_FAILED"); }

private:
    void deviceStatus(const SimSoapRequest &call, SimSoapAnswer *answer);
    void setDeviceType(const SimSoapRequest &call, SimSoapAnswer *answer);
    void countries(SimSoapAnswer *answer);
    void registerDevice(const SimSoapRequest &call, SimSoapAnswer *answer);
    void customerInfos(const SimSoapRequest &call, SimSoapAnswer *answer);
    void roqMovement(const SimSoapRequest &call, SimSoapAnswer *answer);
    void sendOnePoi(const SimSoapRequest &call, SimSoapAnswer *answer);
    void sendPois(const SimSoapRequest &call, SimSoapAnswer *answer);
    void getPois(const SimSoapRequest &call, SimSoapAnswer *answer);
    void resourceDescriptor(const QString &name, const QString &letter, SimSoapAnswer *answer,
                            const QString &baseUrl);
    void setBuildNumber(const SimSoapRequest &call, SimSoapAnswer *answer);
    void certificate(const SimSoapRequest &call, SimSoapAnswer *answer, const QString &baseUrl);

    SimDevice *deviceOrError(const SimSoapRequest &call, SimSoapAnswer *answer);

    SimScenario *m_state;
    SimPackageStore *m_packages;
};
