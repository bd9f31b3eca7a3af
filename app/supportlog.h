#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>

// The support log: every debug line of the process, timestamped, also goes to "qzm.log" in
// the data directory, so that an owner can send it to the maker's support. The file is kept
// to about maxBytes: when a line would pass that size, the file becomes "qzm.log.1" (the
// older file is dropped) and a new "qzm.log" starts. Known secret values (passwords, the
// service credential, account signatures) are replaced by "****" in every line, as a second
// guard behind the code that writes the lines.
class SupportLog : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    // Opens (appends to) the file at path.
    explicit SupportLog(const QString &path, qint64 maxBytes = defaultMaxBytes);
    ~SupportLog() override;

    // Opens "qzm.log" in dataDir and routes every message through it (the messages still reach
    // the previous handler, masked). Answers the log, or null when the file cannot be opened,
    // in which case the messages go on to the previous handler alone.
    static SupportLog *install(const QString &dataDir, qint64 maxBytes = defaultMaxBytes);
    // Puts the previous message handler back.
    void uninstall();

    // Values that must never reach the log. The source is asked again for each line written
    // on the GUI thread (values change when the owner logs in); lines of other threads use
    // the values of the last ask.
    void setSecretSource(std::function<QStringList()> source);

    // Writes one line: time stamp, kind, text (secrets masked), rotating first when needed.
    // Answers the masked text.
    QString write(QtMsgType type, const QString &text);

    QString path() const;
    bool isOpen() const;

    // The text with every occurrence of each secret replaced. Values shorter than four
    // characters are not masked: they would blank out ordinary words and numbers.
    static QString masked(const QString &text, const QStringList &secrets);

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QStringList currentSecrets();
    bool openFile();
    void rotate();

    QMutex m_mutex;
    QFile m_file;
    qint64 m_maxBytes;
    std::function<QStringList()> m_secretSource;
    QStringList m_secrets;
    QtMessageHandler m_previous = nullptr;
    bool m_installed = false;
};
