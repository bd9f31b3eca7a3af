#pragma once

#include "simbuildreport.h"
#include "simdevice.h"
#include "simfault.h"
#include "simmovement.h"
#include "simpoi.h"
#include "simrequestrecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class SimDownloadHost;
class SimFaultRules;
class SimHttpServer;
class SimPackageStore;
class SimRequestLog;
class SimScenario;
class SimServiceHandler;
class SimSigner;
struct SimHttpRequest;
struct SimHttpResponse;

// The maker's services and download host, simulated on 127.0.0.1. Runs on
// the event loop of the thread that owns it. Starts with the built-in
// default scenario and a fresh Ed25519 key pair.
class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(QObject *parent = nullptr);
    ~SimServer() override;

    // Listens on 127.0.0.1; port 0 takes any free port.
    bool start(quint16 port = 0);
    void stop();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT", what "{base}" stands for in the scenario.
    QUrl baseUrl() const;
    QString errorString() const { return m_error; }

    // Replaces the whole state and the faults with those of the scenario.
    bool loadScenario(const QString &path);
    bool loadScenarioJson(const QByteArray &json);

    bool loadSigningKey(const QString &pemPath);
    bool setSigningKeyPem(const QByteArray &pem);
    QByteArray publicKeyPem() const;

    void addFault(const SimFault &fault);
    bool addFault(const QString &rule);
    void clearFaults();
    QList<SimFault> faults() const;

    bool setLogFile(const QString &path);
    QList<SimRequestRecord> requestLog() const;
    void clearLog();

    // The state, as loaded and as changed by the calls.
    SimScenario &state();
    const SimScenario &state() const;
    SimDevice device(const QString &imei) const;   // isValid() false when unknown
    QList<SimPoi> devicePois(const QString &imei) const;
    QList<SimBuildReport> buildReports() const;
    QList<SimMovement> movements() const;

    // Packages by type letter and resource name ("qzm_mac" = "qzm").
    QByteArray packageBytes(const QString &letter, const QString &name) const;
    QByteArray packageMd5(const QString &letter, const QString &name) const;
    QByteArray packageSignature(const QString &letter) const;
    QByteArray appStopBytes() const;
    QUrl packageUrl(const QString &letter, const QString &name) const;
    QUrl partUrl(const QString &letter, const QString &name, int index) const;

    // Lays out the volume of a scenario device (empty imei: the first device).
    bool makeVolume(const QString &dir, const QString &imei = QString(), QString *error = nullptr) const;

signals:
    void requestLogged(const SimRequestRecord &record);

private:
    SimHttpResponse handle(const SimHttpRequest &request);
    SimHttpResponse handleSoap(const SimHttpRequest &request, SimRequestRecord *record);
    SimHttpResponse handleDownload(const SimHttpRequest &request, SimRequestRecord *record);
    bool applyScenario(const QByteArray &json);
    QString base() const;

    std::unique_ptr<SimScenario> m_state;
    std::unique_ptr<SimSigner> m_signer;
    std::unique_ptr<SimPackageStore> m_packages;
    std::unique_ptr<SimServiceHandler> m_services;
    std::unique_ptr<SimDownloadHost> m_downloads;
    std::unique_ptr<SimRequestLog> m_log;
    std::unique_ptr<SimFaultRules> m_faults;
    SimHttpServer *m_http;
    QString m_error;
};
