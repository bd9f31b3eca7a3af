// Copy of a downloaded package onto the device volume, and the end of an installation.
#include "download/downloadmanager.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "download/resource.h"
#include "server/adminserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

Workflow *workflow()
{
    return appContext().workflow;
}

void showMessage(const QString &text, int kind = 0)
{
    if (Workflow *w = workflow())
        emit w->messageShown(text, kind, false, false);
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

QFileInfoList DownloadManager::replacedPackages() const
{
    // The device keeps a single program archive: every other Cx_u_*.tar is an older one.
    QFileInfoList packages;
    if (current == appContext().programResource)
        packages = current->deviceDir.entryInfoList({QStringLiteral("Cx_u_*.tar")}, QDir::Files);
    else if (!current->installedFile.fileName().isEmpty())
        packages << QFileInfo(current->installedFile.fileName());
    const QString target = QFileInfo(current->deviceFile.fileName()).fileName();
    QFileInfoList replaced;
    for (const QFileInfo &package : std::as_const(packages)) {
        // The volume is FAT: names that differ only by case are the same file.
        if (package.isFile() && package.fileName().compare(target, Qt::CaseInsensitive) != 0)
            replaced << package;
    }
    return replaced;
}

qint64 DownloadManager::bytesOf(const QFileInfoList &files)
{
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    return total;
}

void DownloadManager::removeReplacedPackages(const QFileInfoList &packages)
{
    for (const QFileInfo &package : packages) {
        if (!QFile::remove(package.absoluteFilePath()))
            qDebug("the replaced package %s could not be removed", qPrintable(package.fileName()));
    }
}

QString DownloadManager::sourceUnreadableReason() const
{
    QFile source(current->downloadFile.fileName());
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    if (source.size() < current->size)
        return QStringLiteral("%1 bytes of %2 could be read").arg(source.size()).arg(current->size);
    // Both ends are read: a file that opens may still fail on its first or last block.
    char byte = 0;
    if (current->size > 0
        && (source.read(&byte, 1) != 1 || !source.seek(current->size - 1) || source.read(&byte, 1) != 1))
        return source.errorString();
    return QString();
}

bool DownloadManager::bindDeviceFileInVolume()
{
    const QString volumeRoot = appContext().device->volumeRoot;
    const QString rootPath = QFileInfo(volumeRoot).canonicalFilePath();
    if (volumeRoot.isEmpty() || rootPath.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(current->deviceDir.absolutePath());
    if (!QFileInfo(folder).isDir()) {
        // The map folder is created when missing, only below the volume root.
        if (!isInside(folder, QDir::cleanPath(QFileInfo(volumeRoot).absoluteFilePath())) || !QDir().mkpath(folder))
            return false;
    }
    // A folder that is a symbolic link must still lead into the volume.
    const QString folderPath = QFileInfo(folder).canonicalFilePath();
    if (folderPath.isEmpty() || !isInside(folderPath, rootPath))
        return false;
    current->deviceFile.close();
    current->deviceFile.setFileName(folderPath + QLatin1Char('/') + current->file_name);
    const QFileInfo target(current->deviceFile.fileName());
    if (target.isSymLink() && !isInside(target.canonicalFilePath(), rootPath))
        return false;
    return true;
}

void DownloadManager::showCopySpaceError(bool resuming)
{
    const QString first = resuming ? tr("Espace insuffisant pour terminer la copie du fichier sur l'appareil\n")
                                   : tr("Espace insuffisant pour copier le fichier sur l'appareil\n");
    showMessage(first + tr("Supprimez les fichiers inutiles dans le dossier Exchange ou les sous-dossiers.\n")
                    + tr("Contactez le support si vous ne savez pas quels fichiers supprimer\n")
                    + tr("Vous pourrez relancer l'opération après suppression en cliquant sur 'continuer'.\n")
                    + tr("ou abandonner l'opération en cours en cliquant sur 'Quitter le manager'.\n"),
                2);
    setStep(901);
}

void DownloadManager::startCopy()
{
    const AppContext &context = appContext();
    Workflow *w = workflow();
    if (!bindDeviceFileInVolume()) {
        failCopyWrite();
        return;
    }
    context.os->readDiskSpace(context.device->volumeRoot);
    current->downloadedBytes = QFileInfo(current->downloadFile.fileName()).size();
    // The replaced packages' room counts as free (and so does an earlier attempt's file, which
    // is written over), but they are only deleted once the new one is known to fit and to be
    // readable on the computer: otherwise the device keeps the package it has.
    const QFileInfoList replaced = replacedPackages();
    const QFileInfo target(current->deviceFile.fileName());
    const qint64 reclaimable = bytesOf(replaced) + (target.isFile() ? target.size() : 0);
    if (context.os->freeBytesAvailable + reclaimable < current->downloadedBytes) {
        showCopySpaceError(false);
        return;
    }
    if (const QString why = sourceUnreadableReason(); !why.isEmpty()) {
        failCopySource(why);
        return;
    }
    if (w) {
        emit w->messageShown(QString(), 0, false, false);
        emit w->alertShown(0, 3, true, false);
    }
    copiedBytes = 0;
    rateStartBytes = 0;
    copyToDevice(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, replaced);
}

void DownloadManager::resumeCopy()
{
    const AppContext &context = appContext();
    Workflow *w = workflow();
    // A throttled copy always starts again from the beginning.
    if (context.device->sdCardSlow && current == context.programResource) {
        startCopy();
        return;
    }
    if (!bindDeviceFileInVolume()) {
        failCopyWrite();
        return;
    }
    context.os->readDiskSpace(context.device->volumeRoot);
    current->downloadedBytes = QFileInfo(current->downloadFile.fileName()).size();
    const QFileInfo onDevice(current->deviceFile.fileName());
    qint64 present = onDevice.isFile() ? onDevice.size() : 0;
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (present > current->downloadedBytes) {
        // Longer than the package: nothing of it can be trusted.
        present = 0;
        mode = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
    }
    // As for a fresh copy: what the new package replaces makes room, and goes once it fits.
    const QFileInfoList replaced = replacedPackages();
    if (context.os->freeBytesAvailable + bytesOf(replaced) < current->downloadedBytes - present) {
        showCopySpaceError(true);
        return;
    }
    if (const QString why = sourceUnreadableReason(); !why.isEmpty()) {
        failCopySource(why);
        return;
    }
    if (w) {
        emit w->messageShown(QString(), 0, false, false);
        emit w->alertShown(0, 3, true, false);
    }
    // The copy continues exactly after the bytes already on the device, whole chunks or not.
    copiedBytes = present;
    rateStartBytes = present;
    copyToDevice(mode, replaced);
}

void DownloadManager::copyToDevice(QIODevice::OpenMode mode, const QFileInfoList &replaced)
{
    const AppContext &context = appContext();
    Workflow *w = workflow();
    current->installedFile.close();
    current->deviceFile.close();
    QFile &source = current->downloadFile;
    source.close();
    if (!source.open(QIODevice::ReadOnly) || (copiedBytes > 0 && !source.seek(copiedBytes))) {
        failCopySource(source.errorString());
        return;
    }
    if (w) {
        emit w->transferLabelsCleared();
        emit w->progressChanged(0);
    }
    timer.restart();
    m_detectionClock = w ? w->detectionClock : QElapsedTimer();
    m_checkingCopy = false;

    // The writes, their flushes and the pauses of a slow card run on a thread of their own; the
    // engine waits for the end of the copy as it waits for a download.
    CopyJob job;
    job.source = &source;
    job.target = &current->deviceFile;
    job.size = current->size;
    job.position = copiedBytes;
    job.rateStart = rateStartBytes;
    job.throttled = context.device->sdCardSlow && current == context.programResource;
    job.mode = mode;
    job.replaced = replaced;
    if (w)
        w->requestStarted();
    m_copyWork.start<CopyResult>(
        this, [this, job] { return runCopy(job); }, [this](CopyResult result) { finishCopy(result); });
}

void DownloadManager::stopForClosing()
{
    if (m_copyWork.isRunning()) {
        m_copyWork.stop();
        // A check cut short proves nothing: the next attempt writes every byte again, as after
        // a failed check. Bytes written without their check stay for a resumed copy, as after
        // a failed write.
        if (m_checkingCopy)
            current->deviceFile.remove();
        current->deviceFile.close();
        current->downloadFile.close();
        setStep(901);
        // The hold is released without moving the workflow: the manager is closing.
        if (Workflow *w = workflow())
            --w->pendingRequest;
    }
    if (downloadRunning())
        failTransfer(QStringLiteral("The manager was closed"));
    // Whatever part is being written reaches the file whole before the manager ends.
    waitForPartWork();
}

void DownloadManager::showCopyProgress(const CopyProgress &progress)
{
    Workflow *w = workflow();
    if (!w || !m_copyWork.isRunning())
        return;
    emit w->progressChanged(int(progress.percent));
    if (progress.figures)
        emit w->transferProgressed(QString(), progress.size, progress.startPercent, progress.percent,
                                progress.elapsedMs, progress.remainingMs);
}

DownloadManager::CopyResult DownloadManager::runCopy(const CopyJob &job)
{
    // On a card, deleting a large package and opening the copy's file take time too.
    removeReplacedPackages(job.replaced);
    CopyResult result;
    if (job.target->open(job.mode))
        result = copyChunks(job);
    else
        result.outcome = CopyResult::WriteFailed;
    job.target->close();
    job.source->close();
    return result;
}

DownloadManager::CopyResult DownloadManager::copyChunks(const CopyJob &job)
{
    QFile &source = *job.source;
    QFile &target = *job.target;
    const qint64 size = job.size;
    double delay = job.throttled ? 1300 : 0;
    double slept = 0;
    double calibration = 0;
    qint64 position = job.position;
    qint64 synced = job.position;
    int writes = 0;
    int shownPercent = -1;
    QElapsedTimer shownClock;
    QByteArray buffer(copyChunkSize, Qt::Uninitialized);
    CopyResult result;

    while (size > 0 && position < size) {
        if (m_copyWork.stopRequested()) {
            result.outcome = CopyResult::Stopped;
            result.copied = position;
            return result;
        }
        const qint64 count = source.read(buffer.data(), qMin<qint64>(copyChunkSize, size - position));
        if (count <= 0) {
            // The download file ends before the package does, or cannot be read.
            result.outcome = CopyResult::SourceFailed;
            result.description = count < 0 ? source.errorString()
                                           : QStringLiteral("%1 bytes of %2 could be read").arg(position).arg(size);
            result.copied = position;
            return result;
        }
        if (target.write(buffer.constData(), count) != count || !target.flush()) {
            result.outcome = CopyResult::WriteFailed;
            result.copied = position;
            return result;
        }
        position += count;
        ++writes;
        // The bytes go to the card as the copy goes: the progress shows what is on the card,
        // and the last flush is short.
        if (position - synced >= syncInterval) {
            if (!writeOut(target.handle(), synced, position - synced)) {
                result.outcome = CopyResult::WriteFailed;
                result.copied = position;
                return result;
            }
            synced = position;
        }

        const double percent = double(position) * 100.0 / double(size);
        const bool showNow = int(percent) != shownPercent || !shownClock.isValid() || shownClock.elapsed() >= 200;
        if (showNow) {
            shownPercent = int(percent);
            shownClock.start();
        }
        const qint64 elapsed = copyElapsedMs();
        const qint64 sinceDetection = detectionElapsedMs();
        // A slow card is spread over the fifteen minutes that follow the detection.
        const bool spreading = delay > 0 && sinceDetection <= 899999 && position < size;
        if (spreading) {
            if (writes <= 5)
                delay = 1300;
            else
                delay = ((900000.0 - double(sinceDetection)) - (calibration - (double(elapsed) - slept)))
                    / (double(size - position) / double(copyChunkSize));
        }
        if (showNow) {
            CopyProgress progress;
            progress.percent = float(percent);
            progress.size = size;
            progress.startPercent = float(double(job.rateStart) * 100.0 / double(size));
            progress.elapsedMs = elapsed;
            // While spreading, the copy ends with the fifteen minutes: the time left counts the
            // pauses still to come.
            progress.remainingMs = spreading ? 900000 - sinceDetection : -1;
            progress.figures = writes >= 5 && position > job.rateStart;
            QMetaObject::invokeMethod(this, [this, progress] { showCopyProgress(progress); }, Qt::QueuedConnection);
        }
        if (spreading) {
            if (delay >= 1)
                copyPause(int(qMin(delay, 900000.0)));
            slept += delay;
        }
        if (writes == 5 && job.throttled)
            calibration = (double(elapsed) - 6500.0) * double(size) / (5.0 * double(copyChunkSize));
    }
    result.copied = position;
    // Said to be on the device only once it is on stable storage.
    result.outcome = target.flush() && syncToStorage(target.handle()) ? CopyResult::Copied : CopyResult::WriteFailed;
#if !defined(Q_OS_WIN) && defined(POSIX_FADV_DONTNEED)
    // The check that follows reads the device, not what the computer still holds in memory.
    if (result.outcome == CopyResult::Copied)
        ::posix_fadvise(target.handle(), 0, 0, POSIX_FADV_DONTNEED);
#endif
    return result;
}

void DownloadManager::finishCopy(const CopyResult &result)
{
    copiedBytes = result.copied;
    switch (result.outcome) {
    case CopyResult::SourceFailed:
        failCopySource(result.description);
        break;
    case CopyResult::WriteFailed:
        failCopyWrite();
        break;
    case CopyResult::Stopped:
        // Stopped as the window closes: the bytes on the device stay for the next start.
        current->deviceFile.close();
        current->downloadFile.close();
        break;
    case CopyResult::Copied:
        current->deviceFile.close();
        current->downloadFile.close();
        if (verifyPackages) {
            // The read-back check, and when it fails that of the package on the computer, also
            // leave the window free.
            Resource *resource = current;
            m_checkingCopy = true;
            m_copyWork.start<int>(
                this, [resource] { return resource->verifyMd5(1) ? 2 : resource->verifyMd5(0) ? 1 : 0; },
                [this](int checked) { finishReadBack(checked); });
            return;
        }
        setStep(900);
        break;
    }
    if (Workflow *w = workflow())
        w->requestDone();
}

void DownloadManager::finishReadBack(int checked)
{
    if (checked == 2) {
        setStep(900);
    } else {
        // The next attempt must write every byte again.
        current->deviceFile.remove();
        if (checked == 0) {
            // The package on the computer is at fault: it is fetched again.
            current->downloadFile.remove();
            failCopySource(QStringLiteral("MD5"));
        } else {
            showMessage(tr("La copie du nouveau logiciel sur l'appareil a échoué\n")
                        + tr("Vous pouvez ré-exécuter l'opération en cliquant sur 'continuer'.\n")
                        + tr("Contactez le support en cas d'échecs répétés'"));
            setStep(901);
        }
    }
    if (Workflow *w = workflow())
        w->requestDone();
}

bool DownloadManager::writeOut(int handle, qint64 offset, qint64 length)
{
#if defined(Q_OS_LINUX)
    // The range's bytes go to the device without the full flush of the file system, which the
    // end of the copy makes once.
    if (::sync_file_range(handle, offset, length,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
        == 0)
        return true;
    if (errno == EIO || errno == ENOSPC)
        return false;
#else
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
    return syncToStorage(handle);
}

bool DownloadManager::syncToStorage(int handle)
{
#if defined(Q_OS_WIN)
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

void DownloadManager::failCopySource(const QString &description)
{
    current->deviceFile.close();
    current->downloadFile.close();
    showMessage(tr("Le fichier téléchargé présente des erreurs:\n%1\n").arg(description)
                + tr("Appuyez sur continuer pour recommencer le téléchargement\n")
                + tr("Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n"));
    // "Continuer" fetches the package again.
    current->setUpdateState(DownloadIncomplete);
    retryMode = 1;
    setStep(901);
}

void DownloadManager::failCopyWrite()
{
    current->deviceFile.close();
    current->downloadFile.close();
    if (appContext().os->detectDevice()) {
        showMessage(tr("La copie du nouveau logiciel sur l'appareil a échoué\n")
                    + tr("Vous pouvez ré-exécuter l'opération en cliquant sur 'continuer'.\n")
                    + tr("Contactez le support en cas d'échecs répétés'"));
        setStep(901);
        return;
    }
    showMessage(tr("La copie du nouveau logiciel sur l'appareil a échoué\n")
                + tr("L'appareil est devenu innaccessible.\n")
                + tr("Veuillez vérifier votre connexion et relancer la détection.\n")
                + tr("Contactez le support en cas d'échecs répétés'."));
    setPosition(1, 0);
}

// ---- End of an installation ----

void DownloadManager::finishUpdate()
{
    const AppContext &context = appContext();
    Workflow *w = workflow();
    DeviceZu *device = context.device;
    Resource *program = context.programResource;
    if (w)
        emit w->transferLabelsHidden();
    retryMode = 0;
    bool eject = false;

    if (current->name == QLatin1String("program")) {
        const QString reset = tr("Retirez votre périphérique en toute sécurité puis laissez-le se réinitialiser\n")
            + tr("jusqu'à entendre « Quorvel, la route en toute sécurité ».");
        const QString mapLines = context.geoMapResource->updateState == UpdateAvailable
            ? tr("Veuillez effectuer la mise à jour de la cartographie\n")
                + tr("si vous disposez du temps nécessaire (20 à 40 mn),\n")
                + tr("puis éjectez et déconnectez votre appareil sans l'éteindre.\n")
            : QString();
        QString text = QStringLiteral("");
        if (device->status == QLatin1String("#")) {
            if (w)
                emit w->redetectionAsked();
            text = tr("Le chargement du nouveau programme est achevé et votre appareil est conforme.\n")
                + tr("Ejectez et déconnectez l'appareil sans l'éteindre\n")
                + tr("Patientez jusqu'à ce que le programme se réinitialise.\n")
                + tr("Attention la mise à jour peut prendre jusqu'à 10 mn, soyez patient.\n")
                + tr("Après le redémarrage complet de l'appareil, reconnectez-le \n")
                + tr("sans l'éteindre puis cliquez sur 'relancer la détection'");
            eject = true;
        } else {
            if (device->certificateState == 0 && current->build_number > 230016)
                device->certificateState = 1;
            switch (device->certificateState) {
            case 0:
                text = tr("Le chargement du nouveau programme est achevé.\n") + mapLines + reset;
                eject = true;
                break;
            case 1:
                if (w)
                    emit w->redetectionAsked();
                text = tr("Le chargement du nouveau programme est achevé.\n") + reset + QLatin1Char('\n')
                    + tr("Reconnectez alors l'apareil pour contrôler la mise a jour et obtenir\n")
                    + tr("un certificat si nécessaire.\n");
                eject = true;
                break;
            case 2:
            case 3:
            case 4:
                text = tr("Le chargement du nouveau programme est achevé. Votre appareil est conforme à la "
                          "législation.\n")
                    + mapLines + reset;
                eject = true;
                break;
            default:
                break;
            }
        }
        if (device->deviceId != 0 && current->build_number > 0 && context.adminServer)
            context.adminServer->setBuildNumber(device->deviceId, current->build_number, 0);
        if (MessagesManager *messages = context.messages) {
            messages->clear();
            messages->kind = 1;
            messages->leftAligned = true;
            messages->display(text);
        }
    } else if (current->name == QLatin1String("geo_map")) {
        if (current->build_number > 0 && context.adminServer)
            context.adminServer->setBuildNumber(device->deviceId, 0, current->build_number);
        if (program->updateState == UpdateAvailable) {
            // The program on offer follows in the same run, without a click.
            program->setUpdateState(UpdateMandatory);
            if (w)
                ++w->pendingUpdates;
        } else {
            QString text = tr("Le chargement de la cartographie est achevé.\n");
            if ((!program->installedFile.fileName().isEmpty() && program->installedFile.exists())
                || program->updateState == UpToDate) {
                text += tr("Ejectez et déconnectez votre appareil sans l'éteindre.\n")
                    + tr("Patientez quelques instants que le programme se réinitialise.")
                    + tr("Attention la mise à jour peut prendre jusqu'à 10 mn, soyez patient.\n");
                eject = true;
            }
            showMessage(text);
        }
    }

    if (eject && w)
        emit w->alertShown(1, 3, true, false);
    current->installedBuild = current->build_number;
    current->setUpdateState(OnDevice);
    if (w)
        emit w->resourceStatusChanged(current->name);
}
