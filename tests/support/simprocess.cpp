/*
 * Runs the simulator executable as a child process, learns the port it chose from its standard
 * output, and reads back the requests it logged as JSON lines in the log file. start() must
 * succeed before port() or baseUrl() give a usable value, and stop() ends the process, also from
 * the destructor. requests() rereads the whole log on each call, and soapMethods() and
 * downloadPaths() filter its records. makeVolume() stands apart: it runs the same executable once
 * with the make-volume subcommand.
 */
#include "simprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

SimProcess::SimProcess(const QString &logPath, const QStringList &rules, const QString &scenario)
    : m_logPath(logPath)
    , m_rules(rules)
    , m_scenario(scenario)
{
}

SimProcess::~SimProcess()
{
    stop();
}

bool SimProcess::start()
{
    // Port 0 lets the simulator take any free port, which is why start() has to read the real one
    // from the output.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), m_logPath};
    if (!m_scenario.isEmpty())
        arguments << QStringLiteral("--scenario") << m_scenario;
    for (const QString &rule : m_rules)
        arguments << QStringLiteral("--fault") << rule;
    // Keeping stderr apart means readLine() sees only stdout, and the failure message can quote
    // stderr alone.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(QZM_SIM_EXECUTABLE), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    const QRegularExpression listening(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)"));
    while (m_process.state() == QProcess::Running) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
            break;
        while (m_process.canReadLine()) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_process.readLine()));
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return true;
            }
        }
    }
    // Reached when the process exited or went silent for 30 s before printing the listening line.
    m_error = QStringLiteral("no listening line: ") + QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first, and kills only when the process has not ended within 10 s.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString SimProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<QJsonObject> SimProcess::requests() const
{
    QList<QJsonObject> records;
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // A line still being written is read next time.
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // Blank or half-written lines do not parse as objects and are skipped.
        if (document.isObject())
            records << document.object();
    }
    return records;
}

QStringList SimProcess::soapMethods() const
{
    QStringList methods;
    for (const QJsonObject &record : requests()) {
        const QString method = record.value(QStringLiteral("soapMethod")).toString();
        // Records without a soapMethod value, or with an empty one, are left out.
        if (!method.isEmpty())
            methods << method;
    }
    return methods;
}

QStringList SimProcess::downloadPaths() const
{
    QStringList paths;
    for (const QJsonObject &record : requests()) {
        if (record.value(QStringLiteral("httpMethod")).toString() == QLatin1String("GET"))
            paths << record.value(QStringLiteral("path")).toString();
    }
    return paths;
}

bool SimProcess::makeVolume(const QString &dir, const QString &imei, const QString &scenario)
{
    QStringList arguments{QStringLiteral("make-volume"), dir};
    if (!scenario.isEmpty())
        arguments << QStringLiteral("--scenario") << scenario;
    if (!imei.isEmpty())
        arguments << QStringLiteral("--imei") << imei;
    QProcess process;
    process.start(QStringLiteral(QZM_SIM_EXECUTABLE), arguments);
    // True only when the run ended within 30 s, exited normally and returned 0; a crash or a
    // timeout gives false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
