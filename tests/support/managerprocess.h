#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The built QuorvelZuManager run as a user runs it, in a home folder of its own: offscreen,
// its qzm.ini pointing every host at one local address, its debug lines on (they are what
// the support log "qzm.log" records). A run is started, watched through the files it
// leaves, and ended by the test (killed when it has done what the test waits for).
class ManagerProcess
{
public:
    ManagerProcess();
    ~ManagerProcess();

    QString home() const;
    QString dataDir() const;
    // A folder below the home, for the device volume and the simulator's log.
    QString makeFolder(const QString &name) const;

    // Writes qzm.ini: every service, download and web host at baseUrl, the device volume
    // folders, then the extra lines. Keeps what an earlier run wrote in the file.
    void writeSettings(const QString &baseUrl, const QString &volumeRoot, const QString &extra = QString());
    // One value of qzm.ini as the program left it (empty when absent).
    QString setting(const QString &key) const;

    // The program run from a folder of its own without the English catalogue, as by a French
    // owner who did not install it: the window and the messages are in French.
    void runInFrench() { runFromOwnFolder(false); }
    // The program copied into a folder of its own ("bin" below the home), with the English
    // catalogue "qzm_en.qm" copied beside it or not.
    void runFromOwnFolder(bool withCatalogue);
    // Another build of the program (an installed one), run instead of the one of this build.
    void setProgram(const QString &path) { m_program = path; }
    // A variable of the program's environment (HTTP_PROXY, LANG...), set after the defaults;
    // a null value removes it.
    void setVariable(const QString &name, const QString &value) { m_variables.append({name, value}); }
    // The owner's language: LANG set to locale (such as "en_US.UTF-8"), the variables that
    // would take precedence over it (LANGUAGE, LC_ALL, LC_MESSAGES) removed.
    void setLanguage(const QString &locale);
    // The folder the program is started in (by default the test's own).
    void setWorkingDirectory(const QString &path) { m_process.setWorkingDirectory(path); }
    bool start(const QStringList &arguments = QStringList());
    bool isRunning() const;
    // A memory figure of the running program in bytes, as the system counts it: "VmRSS" for
    // its resident size now, "VmHWM" for its peak; -1 when it cannot be read (not running,
    // not Linux).
    qint64 memoryBytes(const char *key) const;
    qint64 peakMemoryKb() const { const qint64 bytes = memoryBytes("VmHWM"); return bytes < 0 ? -1 : bytes / 1024; }
    // The support log so far (qzm.log, with the older file before it).
    QString log() const;
    // The number of lines of the support log that contain text.
    int logCount(const QString &text) const;
    // Ends the run at once, as a crash or a power cut would (SIGKILL).
    void kill();
    // Waits for the end of a run that ends by itself; false if it still runs after timeoutMs.
    bool waitForExit(int timeoutMs);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    // What the program wrote on its diagnostic output.
    QString errors() const;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_process;
    QString m_program;
    QList<QPair<QString, QString>> m_variables;
    bool m_ownFolder = false;
    bool m_withCatalogue = false;
};
