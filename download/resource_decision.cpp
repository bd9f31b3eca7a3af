// What is installed on the device and downloaded on the computer, and the update state
// that follows from it after each detection.
#include "download/resource.h"

#include "app/appcontext.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "download/downloadmanager.h"
#include "download/updatedecision.h"
#include "server/adminserver.h"

#include <QFileInfo>

namespace {

QString downloadDirectory()
{
    const AppContext &context = appContext();
    if (context.downloadManager && !context.downloadManager->downloadDir.isEmpty())
        return context.downloadManager->downloadDir;
    return context.dataDir;
}

// The build in a map file name such as FR-1234-x.stm: the part between the first two "-".
int buildFromMapName(const QString &fileName)
{
    bool ok = false;
    const int build = fileName.section(QLatin1Char('-'), 1, 1).toInt(&ok);
    return ok ? build : 0;
}

} // namespace

void Resource::computeUpdateState(int build)
{
    const AppContext &context = appContext();
    const DeviceZu *device = context.device;
    const QString volumeRoot = device ? device->volumeRoot : QString();
    const int deviceProgramBuild = device ? device->build : -1;

    installedBuild = build;
    const bool haveVolume = !volumeRoot.isEmpty();

    if (name == QLatin1String("geo_map")) {
        deviceDir.setPath(QStringLiteral("%1/maps").arg(volumeRoot));
        const QFileInfoList maps = haveVolume
            ? deviceDir.entryInfoList({QStringLiteral("*.stm"), QStringLiteral("*.bin")}, QDir::Files)
            : QFileInfoList();
        for (const QFileInfo &entry : maps) {
            installedFile.setFileName(entry.absoluteFilePath());
            installedFileName = entry.fileName();
            installedFileSize = entry.size();
            if (installedBuild == -1)
                installedBuild = buildFromMapName(installedFileName);
            installedVersionText = installedFileName.section(QLatin1Char('.'), 0, 0);
            if (device && device->deviceId > 0 && installedBuild != reportedBuild && installedBuild > 0
                && context.adminServer)
                context.adminServer->setBuildNumber(device->deviceId, 0, installedBuild);
        }
    } else if (name == QLatin1String("program")) {
        deviceDir.setPath(volumeRoot);
        const QFileInfoList archives = haveVolume
            ? deviceDir.entryInfoList({QStringLiteral("Cx_u_*.tar")}, QDir::Files)
            : QFileInfoList();
        if (!archives.isEmpty()) {
            installedFile.setFileName(archives.first().absoluteFilePath());
            installedFileName = archives.first().fileName();
            installedFileSize = archives.first().size();
        }
        installedVersionText = QString::number(installedBuild);
        if (installedVersionText.size() == 6)
            installedVersionText = QStringLiteral("%1.%2-%3")
                                       .arg(installedVersionText.at(0))
                                       .arg(installedVersionText.at(1))
                                       .arg(installedVersionText.right(4));
    }

    // A package whose name could leave its folder, lacks the device's form or names one of our
    // own files is never looked for, written or deleted.
    const QString refusal = file_name.isEmpty() ? QString() : fileNameRefusal();
    if (!refusal.isEmpty())
        qDebug("%s package name refused: %s: %s", qPrintable(name), qPrintable(file_name), qPrintable(refusal));
    // Known before anything is fetched or deleted: a package the volume cannot hold.
    const qint64 largestFile = context.os ? context.os->largestFileSize() : -1;
    tooLargeForVolume = haveVolume && largestFile >= 0 && size > largestFile;
    if (tooLargeForVolume)
        qDebug("%s package of %lld bytes is larger than the volume's file system holds (%s)", qPrintable(name),
               size, context.os->fileSystemType.constData());
    if (!haveVolume || !refusal.isEmpty() || tooLargeForVolume) {
        deviceFile.setFileName(QString());
        downloadFile.setFileName(QString());
        downloadedBytes = 0;
        updateState = UpToDate;
        return;
    }

    if (file_name.isEmpty()) {
        // No descriptor yet: the builds still decide, but there is no package file to look at.
        deviceFile.setFileName(QString());
        downloadFile.setFileName(QString());
    } else {
        // Without its folder on the volume (no "maps" yet) the package still belongs inside it.
        const QString canonicalDir = deviceDir.canonicalPath();
        deviceFile.setFileName(QStringLiteral("%1/%2").arg(canonicalDir.isEmpty() ? deviceDir.absolutePath()
                                                                                   : canonicalDir,
                                                           file_name));
        downloadFile.setFileName(QStringLiteral("%1/%2").arg(downloadDirectory(), file_name));
    }
    const QFileInfo downloaded(downloadFile.fileName());
    const QFileInfo onDevice(deviceFile.fileName());
    downloadedBytes = downloaded.isFile() ? downloaded.size() : 0;

    UpdateFacts facts;
    facts.isProgram = name == QLatin1String("program");
    facts.installedBuild = installedBuild;
    facts.deviceProgramBuild = deviceProgramBuild;
    facts.offeredBuild = build_number;
    facts.size = size;
    facts.deviceFileSize = onDevice.isFile() ? onDevice.size() : -1;
    facts.downloadedBytes = downloaded.isFile() ? downloaded.size() : -1;
    // The digest of a whole download not yet on the device was taken aside by the detection.
    facts.downloadIntact = !onDevice.isFile() && downloaded.isFile() && downloaded.size() == size && verifyMd5(0);

    const UpdateDecision decision = decideUpdate(facts);
    if (decision.removeDeviceFile) {
        deviceFile.close();
        deviceFile.remove();
    }
    if (decision.removeDownload) {
        downloadFile.remove();
        downloadedBytes = 0;
    }
    updateState = decision.state;
    if (Workflow *workflow = context.workflow)
        workflow->pendingUpdates += decision.pendingUpdates;
}

QString Resource::downloadToCheck() const
{
    // What computeUpdateState reads for a whole download whose package is not on the device.
    const DeviceZu *device = appContext().device;
    if (!device || device->volumeRoot.isEmpty() || file_name.isEmpty() || size <= 0 || !hasAcceptedFileName())
        return QString();
    const QString download = QStringLiteral("%1/%2").arg(downloadDirectory(), file_name);
    const QString folder = name == QLatin1String("geo_map") ? QStringLiteral("%1/maps").arg(device->volumeRoot)
                                                            : device->volumeRoot;
    if (QFileInfo(download).size() != size || QFileInfo(QDir(folder).filePath(file_name)).isFile())
        return QString();
    return download;
}

void DeviceZu::refreshDeviceResources(const QString &typeWord, int programBuild)
{
    const AppContext &context = appContext();
    if (typeWord == QLatin1String("program")) {
        if (programBuild <= 0)
            programBuild = build;
        context.programResource->installedBuild = programBuild;
        context.programResource->computeUpdateState(programBuild);
    } else if (typeWord == QLatin1String("geo_map")) {
        context.geoMapResource->computeUpdateState(-1);
    } else {
        return;
    }
    if (context.workflow)
        emit context.workflow->resourceStatusChanged(typeWord);
}
