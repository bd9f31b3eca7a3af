// The download engine: the chooser of phase 3, downloads whole or part by part with resume
// and MD5 check, the preparation file of the two-step update, and the certificate document.
#include "download/downloadmanager.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "download/document.h"
#include "download/resource.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

#include <cmath>

namespace {

Workflow *workflow()
{
    return appContext().workflow;
}

void showMessage(const QString &text)
{
    if (Workflow *w = workflow())
        emit w->messageShown(text, 0, false, false);
}

void setProgress(double percent)
{
    if (Workflow *w = workflow())
        emit w->progressChanged(int(percent));
}

// Only a valid http or https address with a host passes; the scheme is compared in lower case.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_readBuffer(20000, Qt::Uninitialized)
{
    timer.start();
    connect(&m_network, &QNetworkAccessManager::finished, this, &DownloadManager::downloadFinished);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &DownloadManager::onStall);
    // The clocks and the pause are replaceable callables; by default the pause sleeps through the
    // copy work, so a stop request ends it early.
    copyElapsedMs = [this] { return timer.elapsed(); };
    detectionElapsedMs = [this] {
        // Without a detection clock the fifteen minutes are over.
        return m_detectionClock.isValid() ? m_detectionClock.elapsed() : qint64(900000);
    };
    copyPause = [this](int ms) { m_copyWork.sleepUnlessStopped(ms); };
}

// Both background jobs are finished first, because the part writer still uses the download file
// and the digest owned by this object.
DownloadManager::~DownloadManager()
{
    m_copyWork.stop();
    waitForPartWork();
    m_stallTimer.stop();
    // Nothing may reach the other objects while they are being taken down.
    m_network.disconnect(this);
    if (reply) {
        // Disconnecting before abort keeps the reply's readyRead and error signals from calling
        // back into a manager being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool DownloadManager::downloadRunning() const
{
    // True only for a package request in flight, never for the document or the preparation file.
    return m_kind == ResourceRequest && reply && reply->isRunning();
}

bool DownloadManager::canFetch(const Resource *resource)
{
    // A resource can be fetched only with an accepted file name, a positive size, and room on the
    // volume.
    return resource && !resource->file_name.isEmpty() && resource->hasAcceptedFileName() && resource->size > 0
        && !resource->tooLargeForVolume;
}

qint64 DownloadManager::partLength(int index) const
{
    // Without a part size the whole file is one piece. Example with size 250 and part size 100:
    // index 0 and 1 give 100, index 2 gives 50, and index 3 is bounded to 0.
    if (!current || current->part_size <= 0)
        return current ? current->size : 0;
    return qBound(qint64(0), current->size - qint64(index) * current->part_size, current->part_size);
}

void DownloadManager::setStep(int newStep)
{
    if (Workflow *w = workflow())
        w->step = newStep;
}

void DownloadManager::setPosition(int newPhase, int newStep)
{
    if (Workflow *w = workflow())
        w->moveTo(newPhase, newStep);
}

// ---- Chooser ----

void DownloadManager::selectNextResource()
{
    // While the hold is set the chooser leaves the workflow step as it is.
    if (holdBeforeChoosing)
        return;
    const AppContext &context = appContext();
    const DeviceZu *device = context.device;
    // The map resource is looked at before the program, except when the device status is "#" or
    // its build is 1259.
    const bool mapFirst = device->status != QLatin1String("#") && device->build != 1259;
    QList<Resource *> candidates;
    if (mapFirst)
        candidates << context.geoMapResource;
    candidates << context.programResource;

    for (Resource *candidate : std::as_const(candidates)) {
        // current is set before any test, so when nothing is chosen it is left on the last
        // candidate examined.
        current = candidate;
        const int state = candidate->updateState;
        const bool wantsWork = state == UpdateRequested || state == UpdateMandatory || state == DownloadIncomplete
            || state == CopyPending || state == CopyIncomplete || state == OnDevice;
        if (!wantsWork)
            continue;
        // A resource already on the device needs no fetch, so only the other states need a usable
        // descriptor.
        if (state != OnDevice && !canFetch(candidate)) {
            // No usable descriptor (no file name, no size): nothing can be fetched, and the
            // directory of the download host or an empty address is never asked for.
            if (Workflow *w = workflow())
                emit w->resourceUnavailable(candidate->name);
            continue;
        }
        // Every fetch and resume uses this path under downloadDir.
        if (state != OnDevice)
            candidate->downloadFile.setFileName(QStringLiteral("%1/%2").arg(downloadDir, candidate->file_name));
        switch (state) {
        case UpdateRequested:
        case UpdateMandatory: {
            if (candidate == context.programResource && device->build == 1259) {
                setStep(10);
                return;
            }
            // A local file of the full size goes straight to step 200, a shorter or longer one to
            // the incomplete-download step 150, and a missing one to 100.
            const QFileInfo local(candidate->downloadFile.fileName());
            if (local.isFile())
                setStep(local.size() == candidate->size ? 200 : 150);
            else
                setStep(100);
            return;
        }
        case DownloadIncomplete:
            setStep(150);
            return;
        case CopyPending:
            setStep(200);
            return;
        case CopyIncomplete:
            setStep(250);
            return;
        default:
            setStep(900);
            return;
        }
    }
    // Nothing remains: rest, whatever the certificate state, so that 3/0 never repeats.
    setPosition(6, 0);
}

// ---- Downloads ----

void DownloadManager::startDownload()
{
    // Nothing may still be writing into the file opened here.
    waitForPartWork();
    documentMode = false;
    partMode = false;
    m_lastPartAside = false;
    partIndex = 0;
    partCount = 0;
    // Unfetchable: the workflow is told the name (empty when there is no resource) and is sent to
    // rest.
    if (!canFetch(current)) {
        if (Workflow *w = workflow())
            emit w->resourceUnavailable(current ? current->name : QString());
        setPosition(6, 0);
        return;
    }
    if (current->part_size > 0) {
        partMode = true;
        // Example: size 250 with part size 100 gives ceil(2.5) = 3 parts.
        partCount = int(std::ceil(double(current->size) / double(current->part_size)));
    }
    current->downloadFile.close();
    // The file is truncated, so a fresh download never appends to old bytes.
    if (current->downloadFile.fileName().isEmpty()
        || !current->downloadFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        showMessage(tr("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur"));
        setStep(901);
        return;
    }
    // Every counter starts from zero, so progress, rate and digest cover only this download.
    current->downloadedBytes = 0;
    m_writtenBytes = 0;
    m_downloadHash.reset();
    m_hashCoversFile = true;
    receivedBytes = 0;
    rateStartBytes = 0;
    timer.restart();
    if (Workflow *w = workflow())
        w->requestStarted();
    requestPart();
}

void DownloadManager::resumeDownload()
{
    waitForPartWork();
    documentMode = false;
    partMode = false;
    m_lastPartAside = false;
    // startDownload reports the unusable resource itself.
    if (!canFetch(current)) {
        startDownload();
        return;
    }
    QFile &file = current->downloadFile;
    file.close();
    if (current->part_size <= 0) {
        // A whole file cannot be continued: start again.
        file.remove();
        startDownload();
        return;
    }
    partMode = true;
    partCount = int(std::ceil(double(current->size) / double(current->part_size)));
    // What is on disk now is what counts, also after a restart of the manager.
    const QFileInfo local(file.fileName());
    // Example with part size 100 and 230 bytes on disk: partIndex is 2, the whole parts end at
    // 200, and the file is cut back to 200.
    current->downloadedBytes = local.isFile() ? local.size() : 0;
    partIndex = int(current->downloadedBytes / current->part_size);
    const qint64 wholeParts = qint64(partIndex) * current->part_size;
    if (local.isFile() && current->downloadedBytes != wholeParts && current->downloadedBytes < current->size) {
        // Ending inside a part (stopped while a part was being written): the whole parts
        // before it are kept.
        if (QFile::resize(file.fileName(), wholeParts))
            current->downloadedBytes = wholeParts;
    }
    // If cutting back failed, the remainder is not a multiple of the part size and the file is
    // downloaded afresh.
    if (local.isFile() && (partIndex >= partCount || current->downloadedBytes % current->part_size != 0)) {
        // Longer than its parts allow: only a fresh download is sound.
        file.remove();
        startDownload();
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        showMessage(tr("Le fichier à télécharger ne peut pas être sauvé\nsur votre ordinateur"));
        setStep(901);
        return;
    }
    // The digest starts from the whole parts already on disk.
    m_writtenBytes = current->downloadedBytes;
    m_downloadHash.reset();
    QFile earlier(file.fileName());
    // The digest is rebuilt from the bytes on disk. If the file cannot be read, m_hashCoversFile
    // is false and the final check reads the finished file instead.
    m_hashCoversFile = !earlier.exists() || (earlier.open(QIODevice::ReadOnly) && m_downloadHash.addData(&earlier));
    // Both counters start at the kept bytes, so the rate counts only what arrives now.
    receivedBytes = current->downloadedBytes;
    rateStartBytes = current->downloadedBytes;
    if (Workflow *w = workflow())
        w->requestStarted();
    timer.restart();
    requestPart();
}

void DownloadManager::nextPart()
{
    // The next part is found from the bytes counted so far, not from a counter of its own.
    partIndex = int(current->downloadedBytes / current->part_size);
    if (partIndex < partCount) {
        if (Workflow *w = workflow())
            w->requestStarted();
        showMessage(QStringLiteral("r1004"));
        requestPart();
        return;
    }
    // Every part is already counted and no part remains to be asked for, so the file is discarded
    // and the download starts over.
    showMessage(QStringLiteral(
        "1004 - Le fichier de téléchargement est corrompu, il est nécessaire de redémarrer le téléchargement"));
    // The pending write must end before its file is closed and removed.
    waitForPartWork();
    current->downloadFile.close();
    current->downloadFile.remove();
    startDownload();
}

void DownloadManager::requestPart()
{
    if (Workflow *w = workflow())
        emit w->transferLabelsCleared();
    QString address = current->downloadUrl;
    if (partMode) {
        // Example: partIndex 3 asks for "/part03" under the resource's address.
        address += QStringLiteral("/part%1").arg(partIndex, 2, 10, QLatin1Char('0'));
        m_expectedBytes = partLength(partIndex);
        // Room for the bytes actually expected, never a size an answer could inflate.
        partBuffer.truncate(0);
        // The reserve is capped by maxPartReserve whatever the part length.
        partBuffer.reserve(int(qMin(m_expectedBytes, maxPartReserve)));
    } else {
        m_expectedBytes = current->size;
    }
    // The limit equals the expected length, so drainReply stops any answer longer than the part or
    // file.
    m_limitBytes = m_expectedBytes;
    m_kind = ResourceRequest;
    issueGet(QUrl(address));
    connect(reply, &QNetworkReply::readyRead, this, &DownloadManager::readReply);
    // The integer division happens first, so the progress starts on a whole percent.
    setProgress(current->size > 0 ? double(receivedBytes * 100 / current->size) : 0.0);
}

QNetworkReply *DownloadManager::issueGet(const QUrl &url)
{
    // The earlier reply is only scheduled for deletion, since it may still be emitting signals.
    if (reply)
        reply->deleteLater();
    m_failure.clear();
    m_requestBytes = 0;
    m_shownPercent = -1;
    // Only the web is fetched: an answer naming a local file or another scheme fails.
    if (!isWebUrl(url))
        m_failure = QStringLiteral("Unsupported address: %1").arg(url.toDisplayString());
    // A rejected address still issues a request, with an empty URL. It ends as any request does,
    // and failureOf then reports the failure recorded just before.
    request.setUrl(isWebUrl(url) ? url : QUrl());
    reply = m_network.get(request);
    // Any progress or new headers push the stall deadline back.
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadManager::restartStallTimer);
    connect(reply, &QNetworkReply::metaDataChanged, this, &DownloadManager::restartStallTimer);
    restartStallTimer();
    return reply;
}

void DownloadManager::restartStallTimer()
{
    const ServiceSettings *settings = appContext().settings;
    // A timeout of zero or less disables the stall check. Without settings it is 60000 ms.
    const int timeout = settings ? settings->transferTimeoutMs : 60000;
    if (timeout > 0)
        m_stallTimer.start(timeout);
}

void DownloadManager::onStall()
{
    const ServiceSettings *settings = appContext().settings;
    failTransfer(QStringLiteral("No data for %1 ms").arg(settings ? settings->transferTimeoutMs : 60000));
}

void DownloadManager::failTransfer(const QString &description)
{
    m_stallTimer.stop();
    // Only the first failure is kept. The abort makes the reply finish, and downloadFinished takes
    // up the failure.
    if (m_failure.isEmpty())
        m_failure = description;
    if (reply && reply->isRunning())
        reply->abort();
}

bool DownloadManager::drainReply()
{
    // A failure already recorded stops all further reading, so nothing more reaches the file or
    // the buffer.
    if (!reply || !m_failure.isEmpty())
        return false;
    bool any = false;
    for (;;) {
        const qint64 count = reply->read(m_readBuffer.data(), readChunkSize);
        if (count <= 0)
            break;
        any = true;
        // A negative limit means no bound. Example with a limit of 100: after 90 bytes, a chunk of
        // 20 fails the transfer before anything is written.
        if (m_limitBytes >= 0 && m_requestBytes + count > m_limitBytes) {
            failTransfer(QStringLiteral("The server sent more than %1 bytes").arg(m_limitBytes));
            return false;
        }
        m_requestBytes += count;
        // Document bytes go to the save file, part bytes to memory until the part is complete, and
        // a whole file goes to disk and into the digest at once.
        if (m_kind == DocumentRequest) {
            if (m_documentOutput->write(m_readBuffer.constData(), count) != count) {
                failTransfer(m_documentOutput->errorString());
                return false;
            }
            receivedBytes += count;
        } else if (partMode) {
            partBuffer.append(m_readBuffer.constData(), int(count));
        } else {
            if (current->downloadFile.write(m_readBuffer.constData(), count) != count) {
                failTransfer(current->downloadFile.errorString());
                return false;
            }
            m_downloadHash.addData(QByteArrayView(m_readBuffer.constData(), count));
            receivedBytes += count;
        }
    }
    return any;
}

void DownloadManager::readReply()
{
    // Signals from a replaced reply are ignored. The preparation file is read whole at its end,
    // not here.
    if (sender() != reply || m_kind == AppStopRequest)
        return;
    restartStallTimer();
    if (!drainReply())
        return;
    if (m_kind == DocumentRequest) {
        m_documentOutput->flush();
        const qint64 total = document->expectedSize;
        const double percent = total > 0 ? double(receivedBytes * 100 / total) : 0.0;
        if (!progressDue(percent))
            return;
        setProgress(percent);
        if (percent > 2.0 && receivedBytes > rateStartBytes && workflow())
            emit workflow()->transferProgressed(QString(), total, 0, float(percent), timer.elapsed());
        return;
    }
    const qint64 size = current->size;
    double percent = 0.0;
    if (partMode) {
        // Here the percent keeps its fraction, since the buffered part is added to the bytes
        // already written.
        percent = size > 0 ? double(partBuffer.size() + receivedBytes) * 100.0 / double(size) : 0.0;
    } else {
        current->downloadFile.flush();
        percent = size > 0 ? double(receivedBytes * 100 / size) : 0.0;
    }
    if (!progressDue(percent))
        return;
    setProgress(percent);
    if (percent > 2.0 && receivedBytes > rateStartBytes && size > 0 && workflow())
        emit workflow()->transferProgressed(QString(), size, float(double(rateStartBytes) * 100.0 / double(size)),
                                       float(percent), timer.elapsed());
}

void DownloadManager::waitForPartWork()
{
    // get() blocks until the write ends and leaves the future empty, so later calls do not wait.
    if (m_partWork.valid())
        m_partWork.get();
}

bool DownloadManager::finishPartWork()
{
    // True when there was no pending write or it succeeded.
    if (!m_partWork.valid() || m_partWork.get())
        return true;
    // On a failed write the file is cut back to the end of the last part written whole, and the
    // counters are set back to match. Since the running digest no longer matches the file, the
    // final check must read the file.
    current->downloadFile.resize(m_writtenBytes);
    receivedBytes = m_writtenBytes;
    current->downloadedBytes = m_writtenBytes;
    m_hashCoversFile = false;
    return false;
}

// The part is written by a second thread. The file, the digest, m_writtenBytes and
// m_partWriteError belong to that thread until the future is collected.
void DownloadManager::writePartAside()
{
    // The buffer of the part written before is free again: the next part is read into it.
    QByteArray part;
    part.swap(partBuffer);
    // The buffer of the previous part, written by now, is reused for the next part. m_partInFlight
    // keeps the part being written.
    partBuffer.swap(m_partInFlight);
    partBuffer.truncate(0);
    m_partInFlight = part;
    QFile *file = &current->downloadFile;
    // The offset is taken before the caller adds this part's length, so m_writtenBytes ends at
    // offset plus the part size.
    const qint64 offset = receivedBytes;
    const bool digest = verifyPackages;
    m_partWork = std::async(std::launch::async, [this, file, part, offset, digest] {
        const qint64 written = file->write(part);
        if (written != part.size() || !file->flush()) {
            // A full disk can end a write short without an error of its own.
            m_partWriteError = file->error() != QFileDevice::NoError
                ? file->errorString()
                : QStringLiteral("%1 of %2 bytes written").arg(qMax<qint64>(written, 0)).arg(part.size());
            return false;
        }
        if (digest)
            m_downloadHash.addData(part);
        m_writtenBytes = offset + part.size();
        return true;
    });
}

bool DownloadManager::progressDue(double percent)
{
    // A repeat of the same whole percent within 200 ms is skipped; a new whole percent always
    // passes. Example: 41.3 and then 41.8 within 100 ms shows once.
    if (int(percent) == m_shownPercent && m_shownClock.isValid() && m_shownClock.elapsed() < 200)
        return false;
    m_shownPercent = int(percent);
    m_shownClock.start();
    return true;
}

void DownloadManager::downloadFinished(QNetworkReply *finished)
{
    if (finished != reply) {
        // A reply that is no longer ours (stopped earlier): nothing waits for it.
        finished->deleteLater();
        return;
    }
    m_stallTimer.stop();
    // Once the request is finished, no late readyRead may read from this reply again.
    disconnect(finished, &QNetworkReply::readyRead, this, &DownloadManager::readReply);
    // What the last readyRead left behind belongs to the request too.
    if (m_kind == DocumentRequest || m_kind == ResourceRequest)
        drainReply();
    const RequestKind kind = m_kind;
    // The kind is cleared before dispatch, so a handler that issues a new request sets its own
    // kind.
    m_kind = NoRequest;
    switch (kind) {
    case AppStopRequest:
        finishAppStop(finished);
        break;
    case DocumentRequest:
        finishDocument(finished);
        break;
    case ResourceRequest:
        finishResource(finished);
        break;
    case NoRequest:
        break;
    }
}

QString DownloadManager::failureOf(QNetworkReply *finished) const
{
    // The manager's own failure comes first, then the network error, then a length mismatch.
    if (!m_failure.isEmpty())
        return m_failure;
    if (finished->error() != QNetworkReply::NoError)
        return finished->errorString();
    // Only package requests set an expected length. Document and preparation requests use -1, so
    // no length is checked for them.
    if (m_expectedBytes >= 0 && m_requestBytes != m_expectedBytes) {
        // A connection cut after a full length announcement can end without an error.
        return QStringLiteral("Incomplete transfer: %1 of %2 bytes received").arg(m_requestBytes).arg(m_expectedBytes);
    }
    return QString();
}

void DownloadManager::finishResource(QNetworkReply *finished)
{
    // The finished reply is kept, and the end is taken up again every 5 ms until the write is
    // done.
    if (m_partWork.valid() && m_partWork.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // The window never waits for a part being written: the end is taken up once it is.
        QTimer::singleShot(5, this, [this, finished] { finishResource(finished); });
        return;
    }
    Workflow *w = workflow();
    QFile &file = current->downloadFile;
    const QString failure = failureOf(finished);
    QString text;
    int next = 0;
    if (!failure.isEmpty()) {
        text = tr("Erreur fatale durant le téléchargement:\n %1\n").arg(failure)
            + tr("Appuyez sur continuer pour redémarrer le téléchargement\n")
            + tr("Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n");
        // The file keeps the parts written whole.
        finishPartWork();
        file.close();
        partBuffer.truncate(0);
        next = 901;
    } else if (partMode) {
        // Whole parts only: a part that cannot be written completely is taken back.
        const bool whole = finishPartWork();
        // On the first pass the last buffer is written aside. Example with size 250 in parts of
        // 100: after the 50-byte part, receivedBytes reaches 250, and the second pass decides
        // between 200 and 901 from that write.
        if (whole && !m_lastPartAside) {
            const qint64 partLength = partBuffer.size();
            writePartAside();
            receivedBytes += partLength;
            current->downloadedBytes = receivedBytes;
            if (receivedBytes == current->size) {
                // Before the package is checked or launched, every part is on disk: the end
                // is taken up again once the last one is written.
                m_lastPartAside = true;
                finishResource(finished);
                return;
            }
            // More parts remain: step 160.
            next = 160;
        } else {
            m_lastPartAside = false;
            // A failed earlier write skips the part just received and ends on 901.
            next = whole ? 200 : 901;
        }
        // A manager package is launched from the computer, never copied onto the device.
        if (next == 200 && current->name == QLatin1String("qzm")) {
            file.close();
            next = 300;
        }
        if (next == 901) {
            file.close();
            partBuffer.truncate(0);
            text = tr("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur") + QLatin1Char('\n')
                + m_partWriteError;
        }
    } else {
        current->downloadedBytes = receivedBytes;
        if (current->name == QLatin1String("qzm")) {
            file.close();
            next = 300;
        } else {
            next = 200;
        }
    }

    if (next == 200) {
        if (w)
            emit w->transferLabelsHidden();
        file.close();
        waitForPartWork();
        // Without verification every file passes. Otherwise the running digest is compared in hex
        // with the md5, or the file is read again when the digest does not cover it.
        const bool intact = !verifyPackages
            || (m_hashCoversFile ? m_downloadHash.result().toHex() == current->md5 : current->verifyMd5(0));
        if (!intact) {
            text = tr("Le fichier téléchargé présente des erreurs:\n%1\n").arg(finished->errorString())
                + tr("Appuyez sur continuer pour recommencer le téléchargement\n")
                + tr("Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n");
            next = 901;
        }
    }
    if (next == 901) {
        showMessage(text);
        if (w)
            emit w->transferLabelsHidden();
        // Marked incomplete, the resource makes the chooser pick the resume step next time.
        current->setUpdateState(DownloadIncomplete);
    }
    setStep(next);
    // The request is always ended, whatever step was chosen.
    if (w)
        w->requestDone();
}

// ---- Preparation file of the two-step update ----

void DownloadManager::downloadAppStop()
{
    const ServiceSettings *settings = appContext().settings;
    const QUrl base = settings ? settings->downloadUrl : QUrl();
    m_kind = AppStopRequest;
    m_expectedBytes = -1;
    // The small preparation file is taken whole from the reply at its end: an answer that
    // grows past the bound of the maker's answers is stopped rather than held in memory.
    m_limitBytes = settings ? settings->maxAnswerBytes : ServiceSettings().maxAnswerBytes;
    // The absolute path replaces the path of the base address, keeping its scheme and host.
    QNetworkReply *started = issueGet(base.resolved(QUrl(QStringLiteral("/Cx_e_appstop.tar"))));
    // No readyRead is connected and the body stays in the reply, so the size bound is enforced
    // from the progress reports. The reply check ignores reports from a replaced request.
    connect(started, &QNetworkReply::downloadProgress, this, [this, started](qint64 received, qint64) {
        if (started == reply && m_kind == AppStopRequest && received > m_limitBytes)
            failTransfer(QStringLiteral("The server sent more than %1 bytes").arg(m_limitBytes));
    });
    setStep(11);
    if (Workflow *w = workflow())
        w->requestStarted();
}

void DownloadManager::finishAppStop(QNetworkReply *finished)
{
    Workflow *w = workflow();
    const QString failure = failureOf(finished);
    QString text;
    if (failure.isEmpty()) {
        const QByteArray body = finished->readAll();
        QFile out(appContext().device->volumeRoot + QStringLiteral("/Cx_e_appstop.tar"));
        // It counts as written only with a known volume root, a complete write and a successful
        // flush.
        const bool written = !appContext().device->volumeRoot.isEmpty()
            && out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(body) == body.size() && out.flush();
        out.close();
        // On success the step stays where downloadAppStop put it.
        if (written) {
            if (w)
                w->requestDone();
            return;
        }
        text = tr("Impossible d'accéder à l'appareil veuillez recommencer toute l'opération");
    } else {
        text = tr("Erreur fatale durant le téléchargement:\n %1\n").arg(failure)
            + tr("Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n");
    }
    showMessage(text);
    // The retry mode is reset whatever the workflow does next.
    retryMode = 0;
    if (!w)
        return;
    // The hold is released and the owner starts again from a new detection.
    w->moveTo(6, 0);
    w->requestDone();
    emit w->redetectionAsked();
}

// ---- Certificate document ----

void DownloadManager::prepareDocument(const QString &url, int kind, qint64 expectedSize)
{
    documentMode = true;
    // The document is created once, as a child of the manager, and refilled for each download.
    if (!document)
        document = new Document(this);
    document->prepare(url, kind, expectedSize);
    if (kind == 0) {
        // The local name comes from the certificate number alone, never from the answer's texts.
        const DeviceZu *device = appContext().device;
        // Without a device the number is 0.
        document->fileName = QStringLiteral("QUORVEL-tessalis-certificat-%1.pdf").arg(device ? device->certificateId : 0);
    }
    document->file.close();
    document->file.setFileName(downloadDir + QLatin1Char('/') + document->fileName);
}

void DownloadManager::startDocumentDownload()
{
    if (!document)
        return;
    Workflow *w = workflow();
    partMode = false;
    // This changes the working directory of the whole process.
    QDir::setCurrent(downloadDir);

    // The bytes go to a temporary file that replaces the document only once complete; a
    // document held open by a viewer is found out now, before anything is fetched.
    bool writable = true;
    if (document->file.exists()) {
        writable = document->file.open(QIODevice::ReadWrite);
        document->file.close();
    }
    m_documentOutput = std::make_unique<QSaveFile>(document->file.fileName());
    // Without the fallback, a temporary file that cannot be made fails open() instead of writing
    // into the target itself.
    m_documentOutput->setDirectWriteFallback(false);
    if (!writable || !m_documentOutput->open(QIODevice::WriteOnly)) {
        m_documentOutput.reset();
        if (MessagesManager *messages = appContext().messages) {
            messages->clear();
            messages->text = tr("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur\n"
                                "Un fichier du même nom est peut-etre ouvert dans une autre application");
            messages->kind = 2;
            messages->display();
        }
        setStep(901);
        return;
    }

    receivedBytes = 0;
    rateStartBytes = 0;
    timer.restart();
    if (w) {
        emit w->transferProgressed(tr("Téléchargement du document en cours"), document->expectedSize, 0, 0, 0);
        emit w->transferLabelsCleared();
    }
    m_kind = DocumentRequest;
    // No length is announced for documents, so only the maxDocumentBytes bound applies.
    m_expectedBytes = -1;
    m_limitBytes = maxDocumentBytes;
    issueGet(QUrl(document->url));
    connect(reply, &QNetworkReply::readyRead, this, &DownloadManager::readReply);
    setProgress(0);
    if (w)
        w->requestStarted();
}

void DownloadManager::finishDocument(QNetworkReply *finished)
{
    // Success also needs the save file. commit() puts the temporary file in place of the document,
    // and cancelWriting() leaves the old one untouched.
    bool succeeded = failureOf(finished).isEmpty() && m_documentOutput;
    if (m_documentOutput) {
        if (succeeded)
            succeeded = m_documentOutput->commit();
        else
            m_documentOutput->cancelWriting();
        m_documentOutput.reset();
    }
    document->file.close();
    // Step 190 on success, 210 otherwise, within the document's return phase.
    setPosition(document->returnPhase, succeeded ? 190 : 210);
    if (Workflow *w = workflow())
        w->requestDone();
}
