#pragma once

#include <QDomDocument>
#include <QObject>
#include <QString>
#include <QUrl>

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

// The manager's only client of the maker's web services.
class AdminServer : public QObject
{
    Q_OBJECT

public:
    explicit AdminServer(QObject *parent = nullptr);
    ~AdminServer() override;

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
    void getPois(const QString &privacy);
    void getResourceDetail(const QString &resourceName, int buildNumber, const QString &resourceType);
    void getResourceInfo(const QString &resourceName);
    void setBuildNumber(int deviceId, int programBuild, int geoMapBuild);
    void getCertificate(int deviceId, int deviceType);

    int soaprequests = 0;
    bool lastResponseFailed = false;
    QDomDocument responseDocument;

public slots:
    void sendPoisList();
    void sendPois();
};
