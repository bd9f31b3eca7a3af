#pragma once

#include "server/soapmessage.h"
#include "server/soapresponse.h"

#include <QDomDocument>
#include <QDomNode>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class SoapTransport;

// Identifier of a request: selects the method, the endpoint path and whether it is exclusive.
enum SoapRequestId {
    PushCallRequest = 0,
    DeviceStatusRequest = 1,
    RegisterDeviceRequest = 2,
    CountriesRequest = 3,
    SetBuildNumberRequest = 4,
    ResourceInfoRequest = 5,
    ResourceDetailRequest = 6,
    CertificateRequest = 7,
    SetDeviceTypeRequest = 8,
    SendPoisRequest = 9,
    SendOnePoiRequest = 10,
    CustomerInfosRequest = 11,
    RoqMovementRequest = 12,
    GetPoisRequest = 13
};

// The manager's only client of the maker's web services. Every answer, fault or not,
// lowers soaprequests and runs the workflow engine, so the workflow never waits forever.
class AdminServer : public QObject
{
    Q_OBJECT

public:
    explicit AdminServer(QObject *parent = nullptr);
    ~AdminServer() override;
    // The message of a POI action that found no detected device to write to.
    void reportDeviceUnreachable();

    // Device and account messages.
    void getDeviceStatusAndType(const QString &imei, const QString &iccid, int deviceId);
    void setDeviceType(int deviceId, int deviceType);
    void getCountries(int langId);
    void registerDevice(const QString &login, const QString &password, int deviceId,
                        const QString &acquisitionDate, const QString &acquisitionPlace,
                        int acquisitionCountryId, const QString &deviceName);
    void customerInfos();
    void roqMovement(const QString &code);
    void pushCall(const QString &imei, float latitude, float longitude, int time,
                  const QString &deviceLanguage, float direction, float speed);
    // Points of interest.
    void getPois(const QString &privacy);
    // Resources, builds and certificate.
    void getResourceDetail(const QString &resourceName, int buildNumber, const QString &resourceType);
    void getResourceInfo(const QString &resourceName);
    void setBuildNumber(int deviceId, int programBuild, int geoMapBuild);
    void getCertificate(int deviceId, int deviceType);

    void switchRequest(SoapRequestId id, const SoapMessage &message, bool exclusive);
    // The endpoint a request of this identifier is posted to.
    QUrl endpointFor(int id) const;

    QUrl deviceServicesUrl;
    QUrl commonServicesUrl;
    QString deviceServicesPath = QStringLiteral("people/ws/r/deviceservices/QuorvelZuServices");
    QString commonServicesPath = QStringLiteral("people/ws/r/commonServices");
    QString serviceNamespace;
    QDomDocument responseDocument;
    QDomNode countriesNode;
    bool lastResponseFailed = false;
    // Requests sent or waiting to be sent, not yet answered.
    int soaprequests = 0;
    bool exclusivePending = false;

public slots:
    void sendPoisList();
    void sendPois();

private slots:
    void checkResponse(const SoapResponse &response, int requestId);

private:
    struct WaitingRequest
    {
        SoapRequestId id;
        SoapMessage message;
        bool exclusive;
    };

    SoapMessage newMessage(const QString &method) const;
    bool mustWait(bool exclusive) const;
    void send(const WaitingRequest &request);
    void sendWaitingRequests();
    void showCurrentMessage();
    void setPosition(int phase, int step);
    // The account's language, sent as lang_id.
    static int languageId();

    void parseDeviceStatus(bool failed);
    void parseRegistration(bool failed);
    void parseCountries();
    void parseCustomerInfos(bool failed);
    void parseRoqMovement(bool failed);
    void parsePois();
    void reportPoiFileNotWritten();
    void parseResourceDetail();
    void parseResourceInfo();
    void parseCertificate();

    SoapTransport *m_transport = nullptr;
    QList<WaitingRequest> m_waiting;
    int m_inFlight = 0;
    // Movements sent again after the code "128" since the last registration.
    int m_movementResends = 0;
};
