// Version texts and update buttons of the program and the map on the device page.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "ui_devicemanager.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// %1 is the installed text and %2 the offered one, whichever of them the text holds (arg()
// alone would give the installed text to a lone %2).
QString fill(const QString &text, const QString &installed, const QString &offered)
{
    // With only %2 present, arg() would put its first argument in the lowest-numbered placeholder,
    // so the offered text is passed alone.
    const bool hasInstalled = text.contains(QLatin1String("%1"));
    const bool hasOffered = text.contains(QLatin1String("%2"));
    if (hasInstalled && hasOffered)
        return text.arg(installed, offered);
    if (hasInstalled)
        return text.arg(installed);
    if (hasOffered)
        return text.arg(offered);
    return text;
}

bool fileExists(const QFile &file)
{
    // An unnamed QFile counts as missing, and so does a name that points to a directory.
    return !file.fileName().isEmpty() && QFileInfo(file.fileName()).isFile();
}

} // namespace

DeviceManager::VersionLine DeviceManager::versionLine(const VersionFacts &facts)
{
    QString installed = facts.installedText;
    // Only for the program: the installed texts "-1" and "0" are shown as "1108".
    if (facts.isProgram && (installed == QLatin1String("-1") || installed == QLatin1String("0")))
        installed = QStringLiteral("1108");
    const QString &offered = facts.offeredRelease;
    const QString resumed = tr("La mise à jour précédente s'est mal terminée:\nReprise du traitement");
    const QString upToDate = tr("Version installée %1 : votre appareil est à jour.");
    // The up-to-date text shows the offered release unless the offered build is lower than the
    // installed one; installed build 12 with offered build 10 shows the installed text.
    const QString upToDateVersion = facts.offeredBuild < facts.installedBuild ? installed : offered;
    QString text;
    switch (facts.state) {
    case UpdateAvailable:
    case UpdateRequested:
        text = fill(tr("Version installée %1 :\nLa nouvelle version %2 doit être installée"), installed, offered);
        break;
    case UpdateMandatory:
        text = tr("La mise à jour est indispensable. Elle est automatique.\nN'éteignez pas et ne déconnectez pas votre appareil");
        break;
    case DownloadIncomplete:
        // A partial download file on disk means an earlier run stopped, so the resume text
        // replaces the in-progress one.
        text = facts.partial ? resumed : tr("Mise à jour en cours");
        break;
    case CopyPending:
        // A file already on the device means the copy is resumed; otherwise the text changes with
        // whether any version is installed.
        if (facts.deviceFile)
            text = resumed;
        else if (installed.isEmpty())
            text = fill(tr("Aucun fichier installé :\nLa nouvelle version %2 doit être installée."), installed, offered);
        else
            text = fill(tr("Version installée %1 :\nLa nouvelle version %2 doit être installée."), installed, offered);
        break;
    case CopyIncomplete:
        text = facts.deviceFile ? tr("La mise à jour précédente s'est mal terminée:\nReprise du traitement.")
                                : tr("Fichier non trouvé, mise à jour obligatoire.");
        break;
    case OnDevice:
        // For the program, a file on the device still needs activation; for the map it means the
        // device is up to date.
        text = facts.isProgram ? fill(tr("Version installée %1 :\nLa nouvelle version %2 doit être activée."), installed, offered)
                               : fill(upToDate, upToDateVersion, QString());
        break;
    case WaitingForProgram:
        text = fill(tr("Version installée %1 : Mise à jour impossible tant que\nle nouveau programme n'est pas activé."),
                    installed, offered);
        break;
    case UpToDate:
    case ProgramCopied:
        // A program counts as current only when the installed build equals the device's build; any
        // other program build is reported as waiting for activation.
        if (!facts.isProgram || facts.installedBuild == facts.deviceBuild)
            text = fill(upToDate, upToDateVersion, QString());
        else
            text = fill(tr("Version installée %1 :\nLa nouvelle version %2 doit être activée"), installed, offered);
        break;
    default:
        break;
    }
    // The checks below override every state text, first match only: an unsafe file name, then a
    // name not accepted, then a file too large for the volume. The two name checks apply only when
    // the server named a file.
    if (!facts.fileName.isEmpty() && !Resource::isSafeFileName(facts.fileName))
        text = tr("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\nContactez le support au 0 899 555 014");
    else if (!facts.fileName.isEmpty() && !facts.fileNameAccepted)
        text = resourceUnavailableText();
    else if (facts.tooLargeForVolume)
        text = tr("Mise à jour impossible : le fichier dépasse 4 Go, la taille maximale d'un fichier\n"
                  "sur le volume FAT de votre appareil. Contactez le support au 0 899 555 014");

    VersionLine line;
    line.text = text;
    // The button appears only for UpdateAvailable, not for UpdateRequested, which shares its text.
    line.buttonShown = facts.state == UpdateAvailable;
    line.buttonEnabled = line.buttonShown;
    // A device whose program cannot be identified cannot take a map.
    if (!facts.isProgram && facts.deviceStatus == QLatin1String("#")) {
        line.text = tr("La version actuelle du programme ne permet\npas la mise à jour de la cartographie.");
        line.buttonEnabled = false;
    }
    return line;
}

void DeviceManager::refreshResourceStatus(const QString &typeWord)
{
    const AppContext &context = appContext();
    const bool isProgram = typeWord == QLatin1String("program");
    // Type words other than these two change nothing.
    if (!isProgram && typeWord != QLatin1String("geo_map"))
        return;
    Resource *resource = isProgram ? context.programResource : context.geoMapResource;
    QLabel *label = isProgram ? ui->l_versionProgramme : ui->l_versionMap;

    VersionFacts facts;
    facts.isProgram = isProgram;
    facts.installedText = resource->installedVersionText;
    facts.offeredRelease = resource->release;
    facts.state = resource->updateState;
    // Both flags come from files actually present on disk, not from the stored state.
    facts.partial = fileExists(resource->downloadFile);
    facts.deviceFile = fileExists(resource->deviceFile);
    facts.installedBuild = resource->installedBuild;
    facts.offeredBuild = resource->build_number;
    facts.deviceBuild = context.device->build;
    facts.deviceStatus = context.device->status;
    facts.fileName = resource->file_name;
    facts.fileNameAccepted = resource->hasAcceptedFileName();
    facts.tooLargeForVolume = resource->tooLargeForVolume;

    if (!isProgram) {
        QFont font = label->font();
        font.setWeight(QFont::Normal);
        label->setFont(font);
        // A map file on the device whose size equals the offered size counts as complete. Clearing
        // deviceFile makes this refresh's text take the branch without a device file, e.g. the
        // file-not-found text for CopyIncomplete.
        if (facts.deviceFile && QFileInfo(resource->deviceFile.fileName()).size() == resource->size) {
            // Takes effect at the next refresh; this text still speaks of the state on entry.
            resource->setUpdateState(UpToDate);
            facts.deviceFile = false;
        }
    }

    const VersionLine line = versionLine(facts);
    label->setText(line.text);
    QPushButton *button = isProgram ? ui->b_miseAJourProgram : ui->b_miseAJourGeoMap;
    button->setVisible(line.buttonShown);
    button->setEnabled(line.buttonEnabled);
    // The firmware-updates button follows the program button's visibility only.
    if (isProgram)
        ui->b_firmwareUpdates->setVisible(line.buttonShown);
}
