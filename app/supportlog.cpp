#include "app/supportlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>

namespace {

SupportLog *installedLog = nullptr;

const char *kindWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

} // namespace

SupportLog::SupportLog(const QString &path, qint64 maxBytes)
    : m_file(path)
    , m_maxBytes(maxBytes)
{
    openFile();
}

SupportLog::~SupportLog()
{
    uninstall();
}

SupportLog *SupportLog::install(const QString &dataDir, qint64 maxBytes)
{
    auto *log = new SupportLog(QDir(dataDir).filePath(QStringLiteral("qzm.log")), maxBytes);
    if (!log->isOpen()) {
        delete log;
        return nullptr;
    }
    installedLog = log;
    log->m_previous = qInstallMessageHandler(&SupportLog::handler);
    log->m_installed = true;
    return log;
}

void SupportLog::uninstall()
{
    if (!m_installed)
        return;
    qInstallMessageHandler(m_previous);
    m_installed = false;
    if (installedLog == this)
        installedLog = nullptr;
}

void SupportLog::setSecretSource(std::function<QStringList()> source)
{
    QMutexLocker lock(&m_mutex);
    m_secretSource = std::move(source);
}

QString SupportLog::path() const
{
    return m_file.fileName();
}

bool SupportLog::isOpen() const
{
    return m_file.isOpen();
}

QString SupportLog::masked(const QString &text, const QStringList &secrets)
{
    QString result = text;
    for (const QString &secret : secrets) {
        if (secret.size() >= 4)
            result.replace(secret, QStringLiteral("****"));
    }
    return result;
}

QStringList SupportLog::currentSecrets()
{
    // The source reads objects of the GUI thread: other threads keep the last values.
    const QCoreApplication *application = QCoreApplication::instance();
    const bool guiThread = !application || QThread::currentThread() == application->thread();
    if (m_secretSource && guiThread)
        m_secrets = m_secretSource();
    return m_secrets;
}

QString SupportLog::write(QtMsgType type, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    const QString shown = masked(text, currentSecrets());
    if (!m_file.isOpen())
        return shown;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    // One entry per line: the line breaks of a message (the texts shown) are written as "\n".
    QString oneLine = shown;
    oneLine.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QByteArray line =
        (stamp + QLatin1Char(' ') + QLatin1String(kindWord(type)) + QLatin1Char(' ') + oneLine + QLatin1Char('\n'))
            .toUtf8();
    if (m_file.size() > 0 && m_file.size() + line.size() > m_maxBytes)
        rotate();
    if (m_file.isOpen())
        m_file.write(line);
    return shown;
}

bool SupportLog::openFile()
{
    // Unbuffered: a crash or a kill keeps every line written before it.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void SupportLog::rotate()
{
    m_file.close();
    const QString older = m_file.fileName() + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(m_file.fileName(), older);
    // When the rename fails the file is emptied instead, so it never grows without bound.
    if (QFile::exists(m_file.fileName()))
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    else
        openFile();
}

void SupportLog::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A line written while a line is being written (by the secret source, say) skips the file.
    static thread_local bool writing = false;
    SupportLog *log = installedLog;
    QString shown = text;
    if (log && !writing) {
        writing = true;
        shown = log->write(type, text);
        writing = false;
    }
    if (log && log->m_previous)
        log->m_previous(type, context, shown);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(shown));
}
