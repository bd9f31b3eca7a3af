/*
 * Runs the built program as a child process with HOME set to a temporary folder, so its data
 * folder, settings and logs land there. Settings and environment are prepared first; start() then
 * launches the program, and the test reads what it leaves behind: qzm.ini, the support logs,
 * errors.txt and its memory counts. The destructor kills any run still going.
 */
#include "managerprocess.h"

#include "procstatus.h"

#include <QDir>
#include <QFile>
#include <QSettings>

ManagerProcess::ManagerProcess()
    : m_home(std::make_unique<QTemporaryDir>())
    , m_program(QStringLiteral(QZM_BIN_DIR "/QuorvelZuManager"))
{
    QDir().mkpath(dataDir());
}

ManagerProcess::~ManagerProcess()
{
    kill();
}

QString ManagerProcess::home() const
{
    return m_home->path();
}

QString ManagerProcess::dataDir() const
{
    return home() + QStringLiteral("/quorvel");
}

QString ManagerProcess::makeFolder(const QString &name) const
{
    const QString path = home() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

void ManagerProcess::writeSettings(const QString &baseUrl, const QString &volumeRoot, const QString &extra)
{
    // QSettings keeps keys already in the file and replaces only those set here; sync() writes
    // them before the raw append below, so the extra lines come after QSettings' own content.
    QSettings ini(dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    for (const char *key : {"device_services_url", "common_services_url", "download_url", "portal_url",
                            "site_url", "reader_url"})
        ini.setValue(QLatin1String(key), baseUrl);
    ini.setValue(QStringLiteral("volume_roots"), volumeRoot);
    ini.sync();
    if (!extra.isEmpty()) {
        QFile file(dataDir() + QStringLiteral("/qzm.ini"));
        if (file.open(QIODevice::Append))
            file.write(extra.toUtf8());
    }
}

QString ManagerProcess::setting(const QString &key) const
{
    const QSettings ini(dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    return ini.value(key).toString();
}

bool ManagerProcess::start(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The test runner turns debug lines off; the support log is made of them.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    environment.remove(QStringLiteral("HTTP_PROXY"));
    environment.remove(QStringLiteral("http_proxy"));
    // Variables are applied in the order they were set, after the defaults, so a later setVariable
    // of the same name wins and can even restore HTTP_PROXY; a null value removes the variable.
    for (const auto &variable : m_variables) {
        if (variable.second.isNull())
            environment.remove(variable.first);
        else
            environment.insert(variable.first, variable.second);
    }
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is dropped; only the diagnostic output is kept, in errors.txt below the
    // home.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // To a file: the debug lines are many and nobody may have to read a pipe while waiting.
    m_process.setStandardErrorFile(home() + QStringLiteral("/errors.txt"));
    QString program = m_program;
    if (m_ownFolder) {
        const QString folder = makeFolder(QStringLiteral("bin"));
        const QString alone = folder + QStringLiteral("/QuorvelZuManager");
        // The copy is made only when absent, so later starts from the same home reuse the first
        // copy.
        if (!QFile::exists(alone) && !QFile::copy(program, alone))
            return false;
        const QString catalogue = folder + QStringLiteral("/qzm_en.qm");
        if (m_withCatalogue && !QFile::exists(catalogue)
            && !QFile::copy(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm"), catalogue))
            return false;
        program = alone;
    }
    m_process.start(program, arguments);
    // False when a copy failed or the program has not started within 10 seconds.
    return m_process.waitForStarted(10000);
}

void ManagerProcess::runFromOwnFolder(bool withCatalogue)
{
    m_ownFolder = true;
    m_withCatalogue = withCatalogue;
}

void ManagerProcess::setLanguage(const QString &locale)
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        setVariable(QLatin1String(name), QString());
    setVariable(QStringLiteral("LANG"), locale);
}

bool ManagerProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 ManagerProcess::memoryBytes(const char *key) const
{
    // Only a running process has a status file worth reading; a starting or finished one gives -1.
    if (m_process.state() != QProcess::Running)
        return -1;
    return procStatusBytes(QStringLiteral("/proc/%1/status").arg(m_process.processId()), key);
}

QString ManagerProcess::log() const
{
    QByteArray text;
    // The older file comes first, so the text reads in order.
    for (const QString &name : {QStringLiteral("qzm.log.1"), QStringLiteral("qzm.log")}) {
        QFile file(dataDir() + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return QString::fromUtf8(text);
}

int ManagerProcess::logCount(const QString &text) const
{
    int count = 0;
    const QStringList lines = log().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        count += line.contains(text) ? 1 : 0;
    return count;
}

void ManagerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting lets exitCode() and exitStatus() describe the killed run.
    m_process.waitForFinished(10000);
}

bool ManagerProcess::waitForExit(int timeoutMs)
{
    // A run that is already over returns true at once.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

int ManagerProcess::exitCode() const
{
    return m_process.exitCode();
}

QProcess::ExitStatus ManagerProcess::exitStatus() const
{
    return m_process.exitStatus();
}

QString ManagerProcess::errors() const
{
    QFile file(home() + QStringLiteral("/errors.txt"));
    // The program writes its lines in UTF-8 whatever the locale.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
