#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulator of the maker's services started as its own process on 127.0.0.1, as the
// end-to-end runs use it: any free port, a request log in a file, fault rules given at start.
class SimProcess
{
public:
    // logPath: the JSON lines request log; rules: "--fault" rules; scenario: empty for the built-in one.
    SimProcess(const QString &logPath, const QStringList &rules = QStringList(),
               const QString &scenario = QString());
    ~SimProcess();

    // Starts it and waits for its "listening on" line. False (with the reason in errorString) on failure.
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    QString errorString() const { return m_error; }

    // Every request received so far, one JSON object per request, oldest first.
    QList<QJsonObject> requests() const;
    // The SOAP method names of those requests (downloads have none and are left out).
    QStringList soapMethods() const;
    // The paths of the download requests (GET) received so far.
    QStringList downloadPaths() const;

    // Lays out the volume of a scenario device in dir with "qzm-sim make-volume".
    static bool makeVolume(const QString &dir, const QString &imei = QString(), const QString &scenario = QString());

private:
    QProcess m_process;
    QString m_logPath;
    QStringList m_rules;
    QString m_scenario;
    quint16 m_port = 0;
    QString m_error;
};
