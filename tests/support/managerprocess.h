#pragma once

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
    void runInFrench() { m_french = true; }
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
    bool m_french = false;
};
