#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "download/backgroundwork.h"

#include <functional>
#include <future>
#include <memory>

class Document;
class QNetworkReply;
class QSaveFile;
class Resource;

// Fetches packages and documents over HTTP into the data directory, part after part,
// and copies packages onto the device volume.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    // Phase 3 steps.
    void selectNextResource();
    void startDownload();
    void resumeDownload();
    void nextPart();
    void downloadAppStop();
    void startCopy();
    void resumeCopy();
    void finishUpdate();
    // The certificate document.
    void prepareDocument(const QString &url, int kind, qint64 expectedSize);
    void startDocumentDownload();

    // The device's packages that the one being copied replaces (never the copy's own file).
    QFileInfoList replacedPackages() const;
    static qint64 bytesOf(const QFileInfoList &files);
    static void removeReplacedPackages(const QFileInfoList &packages);
    // Why current's download file cannot be read whole, empty when it can.
    QString sourceUnreadableReason() const;
    // The chunked copy of current's download file onto its device file, opened in mode once the
    // replaced packages are deleted. It runs on a thread of its own, followed by the read-back
    // check; the engine waits for both (pendingRequest) and continues at 900 or 901.
    void copyToDevice(QIODevice::OpenMode mode, const QFileInfoList &replaced);
    // True while a copy, or its read-back check, runs.
    bool copyRunning() const { return m_copyWork.isRunning(); }
    // True while a package is being fetched.
    bool downloadRunning() const;
    // The window closes: a download stops keeping its whole parts, a copy stops keeping the
    // bytes on the device; the next start resumes either.
    void stopForClosing();
    // Bytes of part index of current: part_size, or what remains of size for the last part.
    qint64 partLength(int index) const;
    // True when current names a package that can be fetched and checked: a plain file
    // name and a size above 0.
    static bool canFetch(const Resource *resource);

    // A document larger than this is refused.
    static constexpr qint64 maxDocumentBytes = 50LL * 1000 * 1000;
    // A part buffer never reserves more than this ahead of the bytes received.
    static constexpr qint64 maxPartReserve = 32LL * 1024 * 1024;

    int retryMode = 0;
    Resource *current = nullptr;
    QString downloadDir;
    qint64 copiedBytes = 0;
    qint64 receivedBytes = 0;
    qint64 rateStartBytes = 0;
    bool partMode = false;
    int partCount = 0;
    int partIndex = 0;
    QByteArray partBuffer;
    const int readChunkSize = 20000;
    const int copyChunkSize = 200000;
    QElapsedTimer timer;
    bool documentMode = false;
    // The certificate document; created on first use, owned by the engine.
    Document *document = nullptr;

    // Seams of a throttled copy, replaced by tests: milliseconds since the copy started,
    // milliseconds since detection began, and the pause between two chunks. All three are
    // called on the copy's thread; the default pause ends early when the copy is stopped.
    std::function<qint64()> copyElapsedMs;
    std::function<qint64()> detectionElapsedMs;
    std::function<void(int)> copyPause;
    // Tests of the update decision only: the chooser leaves the workflow at 3/0.
    bool holdBeforeChoosing = false;
    // Only the transfer benchmark turns this off, to time the bare download and copy as a
    // plain HTTP client and cp do them; the product always checks both MD5s.
    bool verifyPackages = true;

public slots:
    void downloadFinished(QNetworkReply *reply);

private slots:
    void readReply();

private:
    void requestPart();
    // GET of url with the stall timeout armed; the reply becomes `reply`.
    QNetworkReply *issueGet(const QUrl &url);
    void restartStallTimer();
    void onStall();
    // Stops the transfer in flight as failed, with this description of the error.
    void failTransfer(const QString &description);
    // Reads what the reply holds into the part, the download file or the document; false
    // when nothing was read or the transfer had to stop.
    bool drainReply();
    // Why the finished request failed; empty when it brought exactly what was expected.
    QString failureOf(QNetworkReply *finished) const;
    // True when the progress display is due for this percentage.
    bool progressDue(double percent);
    void finishAppStop(QNetworkReply *finished);
    void finishDocument(QNetworkReply *finished);
    void finishResource(QNetworkReply *finished);
    // The download file cannot be read for the copy: the download must be made again.
    void failCopySource(const QString &description);
    // A write to the device failed: the device is looked for again.
    void failCopyWrite();
    // Flushes a file to stable storage; false when the system refuses.
    static bool syncToStorage(int handle);
    // Writes the range of a file out to its device; false when the device refuses.
    static bool writeOut(int handle, qint64 offset, qint64 length);
    // What the copy's thread works on, what it shows and what it ends with.
    struct CopyJob {
        QFile *source = nullptr;
        QFile *target = nullptr;
        qint64 size = 0;
        qint64 position = 0;
        qint64 rateStart = 0;
        bool throttled = false;
        QIODevice::OpenMode mode;
        QFileInfoList replaced;
    };
    struct CopyProgress {
        float percent = 0;
        qint64 size = 0;
        float startPercent = 0;
        qint64 elapsedMs = 0;
        qint64 remainingMs = -1;
        bool figures = false;
    };
    struct CopyResult {
        enum Outcome { Copied, SourceFailed, WriteFailed, Stopped } outcome = Copied;
        QString description;
        qint64 copied = 0;
    };
    CopyResult runCopy(const CopyJob &job);
    CopyResult copyChunks(const CopyJob &job);
    void showCopyProgress(const CopyProgress &progress);
    void finishCopy(const CopyResult &result);
    // checked: 2 the device file reads back right, 1 only the download file does, 0 neither.
    void finishReadBack(int checked);
    // The device file goes to stable storage every this many bytes.
    static constexpr qint64 syncInterval = 16LL * 1024 * 1024;
    // Binds current's device file inside the device volume, creating its folder; false when
    // the folder would lie outside the volume.
    bool bindDeviceFileInVolume();
    void showCopySpaceError(bool resuming);
    void setStep(int step);
    void setPosition(int phase, int step);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> reply;
    QNetworkRequest request;
    QByteArray m_readBuffer;
    QTimer m_stallTimer;
    // Why the transfer in flight was stopped by the engine itself; empty otherwise.
    QString m_failure;
    enum RequestKind { NoRequest, ResourceRequest, DocumentRequest, AppStopRequest };
    RequestKind m_kind = NoRequest;
    // Exact length the request in flight must bring, and the most it may bring; -1: any.
    qint64 m_expectedBytes = -1;
    qint64 m_limitBytes = -1;
    qint64 m_requestBytes = 0;
    // Digest of the download file as it is written, so that a finished download needs no
    // second reading; valid while it covers every byte of the file.
    QCryptographicHash m_downloadHash{QCryptographicHash::Md5};
    bool m_hashCoversFile = false;
    // A whole part is appended to the file and digested on another thread while the next
    // part arrives; the result says whether it reached the file whole.
    std::future<bool> m_partWork;
    QByteArray m_partInFlight;
    QString m_partWriteError;
    // The last part is being written; the download ends once it is.
    bool m_lastPartAside = false;
    // Bytes of the download file known to hold whole parts.
    qint64 m_writtenBytes = 0;
    void writePartAside();
    void waitForPartWork();
    // Waits for the part being written; when it did not reach the file whole it is taken back
    // off the file and out of the counts, and false is returned.
    bool finishPartWork();
    // The progress display follows the bytes at most once per percent or per 200 ms.
    int m_shownPercent = -1;
    QElapsedTimer m_shownClock;
    // The document's bytes, renamed to the document's file once complete.
    std::unique_ptr<QSaveFile> m_documentOutput;
    // The detection clock as the copy starts, read by the copy's thread.
    QElapsedTimer m_detectionClock;
    // The copy's work has reached its read-back check.
    bool m_checkingCopy = false;
    // Declared last: destroyed first, it stops and waits for the copy's thread.
    BackgroundWork m_copyWork;
};
