// Detection checks, the device page with its status, and the unidentified-device pages.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "download/resource.h"
#include "server/adminserver.h"
#include "ui_devicemanager.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The services' type id corrected by the card size: a large card is a PELKO.
struct DeviceType
{
    // The possibly corrected id, which applyDeviceType stores and reports when it differs.
    int typeId;
    // "x" for a large card, "p" for a small one, empty for ids outside 15 to 18.
    QString letter;
};

DeviceType correctedType(int typeId, qint64 totalBytes)
{
    // Inclusive range of 1,500,000,000 to 4,499,999,999 bytes. With 2,000,000,000 bytes, id 15
    // becomes 17 with "x"; with 1,000,000,000 bytes, id 17 becomes 15 with "p". A card above the
    // range counts as small.
    const bool large = totalBytes >= 1500000000LL && totalBytes <= 4499999999LL;
    switch (typeId) {
    case 15:
    case 17:
        return large ? DeviceType{17, QStringLiteral("x")} : DeviceType{15, QStringLiteral("p")};
    case 16:
    case 18:
        return large ? DeviceType{18, QStringLiteral("x")} : DeviceType{16, QStringLiteral("p")};
    default:
        // Other ids are kept as they are and get no letter.
        return {typeId, QString()};
    }
}

} // namespace

void DeviceManager::startChecks()
{
    AppContext &context = appContext();
    // Started on every run, before a device is known.
    workflow.detectionClock.start();
    // The POI buttons of the previous device must not be offered for the one examined now.
    context.poiFileHasEntries = false;
    context.os->releasePoiFiles();
    updatePoiButtons();
    // Without a device the engine moves to 2/0 and the checking texts below are not shown.
    if (!context.os->detectDevice()) {
        workflow.moveTo(2, 0);
        return;
    }
    const QString checking = tr("Contrôles en cours");
    ui->statutText->setText(checking);
    ui->l_versionProgramme->setText(checking);
    ui->l_versionMap->setText(checking);
    showImage(runImage);
    // Lets the checking texts and the image set above be drawn before the POI files are prepared.
    letEventsRun();
    // Set before preparePoiFiles, and the POI buttons are refreshed again with its result.
    workflow.step = 100;
    context.poiFileHasEntries = context.os->preparePoiFiles();
    updatePoiButtons();
}

void DeviceManager::showDetectedDevice()
{
    const DeviceZu *device = appContext().device;
    const QString imei = device->imei;
    ui->iccid->setText(device->iccid.isEmpty() ? tr("Absent de zu.vq") : device->iccid);
    // The IMEI is captured by value so elidePageTitle can rebuild the title with a shortened path
    // whenever the label is resized.
    setPageTitleOnPath([imei](const QString &path) {
        return tr("Votre assistant d'aide à la conduite N° %1 a été détecté sur %2").arg(imei, path);
    }, device->volumeRoot);
    letEventsRun();
    workflow.step = 201;
}

void DeviceManager::applyDeviceType()
{
    AppContext &context = appContext();
    DeviceZu *device = context.device;
    const DeviceType type = correctedType(device->deviceTypeId, context.os->totalBytes);
    // The services are told only when the card size changed the id.
    if (type.typeId != device->deviceTypeId) {
        device->deviceTypeId = type.typeId;
        context.adminServer->setDeviceType(device->deviceId, type.typeId);
    }
    // Each detail is requested only when the resource's type differs from the corrected letter;
    // the program request sends no letter, the map request sends it.
    if (context.programResource->resource_type != type.letter)
        context.adminServer->getResourceDetail(QStringLiteral("program"), 0, QString());
    if (context.geoMapResource->resource_type != type.letter)
        context.adminServer->getResourceDetail(QStringLiteral("geo_map"), 0, type.letter);
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Ids outside 15 to 18 keep the model name and images set earlier.
    if (type.typeId == 15 || type.typeId == 16) {
        device->modelName = QStringLiteral("Zu");
        runImage = QStringLiteral("://zu_run");
        usbImage = QStringLiteral("://zu_usb");
        startImage = QStringLiteral("://zu_start");
    } else if (type.typeId == 17 || type.typeId == 18) {
        device->modelName = QStringLiteral("PELKO");
        runImage = QStringLiteral("://pelko_run");
        usbImage = QStringLiteral("://pelko_usb");
        startImage = QStringLiteral("://pelko_start");
    }
    showImage(runImage);
    ui->l_imageQuorvel->setVisible(true);
    workflow.step = 211;
}

void DeviceManager::showUnidentified()
{
    unidentifiedInstructions = tr("Votre Quorvel Tessalis ne peut être identifié.\n")
        + tr("La mise à jour du programme est nécessaire. Elle est automatique. \n")
        + tr("Après chargement, ne fermez pas QuorvelZuManager,\n")
        + tr("éjectez et déconnectez l'appareil sans l'éteindre.\n")
        + tr("Patientez quelques instants, le programme devrait se réinitialiser.\n")
        + tr("Si ce n'est pas le cas, éteignez et rallumez votre appareil.\n")
        + tr("Après le redémarrage complet, reconnectez-le sans l'éteindre.\n")
        + tr("Attendez qu'il soit reconnu, puis cliquez sur 'relancer la détection'");
    ui->b_autreAppareil->setEnabled(false);
    ui->b_autreAppareil->hide();
    ui->b_lancerDetection->setEnabled(true);
    ui->b_lancerDetection->setText(tr("Relancer la détection"));
    // A known installed program build means the device is only unreadable for now: the engine
    // restarts at 2/0, with the instructions and button states already set.
    if (appContext().programResource->installedBuild > 0) {
        workflow.moveTo(2, 0);
        return;
    }
    setPageTitle(unidentifiedTitle);
    ui->statutText->setText(tr("Mise à jour programme obligatoire"));
    showPage(ui->page_device);
    // Eight lines do not fit the message line, which the update's own texts replace: the
    // owner reads what to do on the text page, which stays while the mandatory update runs.
    ui->listeTexte2->hide();
    ui->listeTexte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->listeTexte->setText(unidentifiedInstructions);
    showPage(ui->page_texte);
    workflow.moveTo(3, 0);
}

void DeviceManager::showStatusPage()
{
    AppContext &context = appContext();
    DeviceZu *device = context.device;
    ui->deviceName->clear();
    ui->deviceType->clear();
    const QString status = device->status;
    qDebug("status %s", qPrintable(status));

    auto showBothLabels = [this] {
        ui->statutLabel->show();
        ui->iccidLabel->show();
    };
    // The stricter texts and the certificate request apply only from build 230017 upward.
    const bool compliant = device->build > 230016;
    // Captures by reference, so it reads the device, the context and the compliance flag at call
    // time.
    auto showRegistered = [&](const QString &plain, const QString &decree) {
        ui->statutText->setText(compliant ? decree : plain);
        showBothLabels();
        ui->deviceName->setText(device->deviceName);
        ui->deviceType->setText(device->modelName);
        if (compliant) {
            context.adminServer->getCertificate(device->deviceId, device->deviceTypeId);
            ui->b_pageCertificate->setEnabled(true);
        }
        workflow.moveTo(3, 0);
    };
    auto showLost = [&](const QString &text) {
        ui->statutText->setText(text);
        showBothLabels();
        workflow.moveTo(6, 0);
    };

    // Each status character picks the texts and the next engine position; "?" and unknown values
    // set no position and offer a new detection instead.
    if (status == QLatin1String("-")) {
        ui->statutText->setText(QString());
        setPageTitle(noDeviceTitle);
        ui->statutLabel->hide();
        ui->iccidLabel->hide();
        workflow.moveTo(6, 2);
    } else if (status == QLatin1String("#")) {
        showSerialNotFound();
        workflow.moveTo(6, 4);
    } else if (status == QLatin1String("?")) {
        ui->statutText->setText(tr("recherche du statut en cours"));
        ui->statutLabel->show();
        // The title template's two placeholders get the IMEI now and the volume path each time the
        // title is composed.
        const QString title = QString(detectedTitle).replace(QLatin1String("xxxxxxxxxx"), device->imei);
        setPageTitleOnPath([title](const QString &path) {
            return QString(title).replace(QLatin1String("yyyyyyyyyy"), path);
        }, device->volumeRoot);
        offerDetectionAgain();
    } else if (status == QLatin1String("!")) {
        ui->statutText->setText(tr("recherche du statut échouée"));
        ui->statutLabel->show();
        ui->deviceType->setText(device->modelName);
        workflow.moveTo(6, 3);
    } else if (status == QLatin1String("t")) {
        // Stolen, lost, cancelled, under repair and broken all share the same display and move to
        // 6/0.
        showLost(tr("Volé"));
    } else if (status == QLatin1String("l")) {
        showLost(tr("Perdu"));
    } else if (status == QLatin1String("d")) {
        showLost(tr("Résilié"));
    } else if (status == QLatin1String("u")) {
        showLost(tr("En réparation"));
    } else if (status == QLatin1String("b")) {
        showLost(tr("Cassé"));
    } else if (status == QLatin1String("r")) {
        // The plain texts are not passed through tr(), unlike the compliant ones.
        showRegistered(QStringLiteral("Enregistré"),
                       tr("enregistré et conforme au Décret n°2012-3 du 4 janvier 2012"));
    } else if (status == QLatin1String("s") || status == QLatin1String("y")) {
        showRegistered(QStringLiteral("Suspendu"), tr("suspendu - conforme au Décret n°2012-3 du 4 janvier 2012"));
    } else if (status == QLatin1String("a") || status == QLatin1String("z")) {
        // For "a" and "z" the text depends on the registered flag, and the phase is set directly,
        // 3 when registered and 4 otherwise, with no moveTo.
        if (device->registered)
            ui->statutText->setText(status == QLatin1String("a") ? QStringLiteral("Enregistré")
                                                                 : QStringLiteral("Non enregistré"));
        else
            ui->statutText->setText(tr("appareil non enregistré"));
        showBothLabels();
        ui->deviceType->setText(device->modelName);
        workflow.phase = device->registered ? 3 : 4;
        workflow.step = 0;
    } else {
        // An unexpected status is shown as it arrived.
        ui->statutText->setText(QStringLiteral("non traité - %1").arg(status));
        showBothLabels();
        offerDetectionAgain();
    }

    // The name row stays visible only when a branch filled the name, i.e. for registered or
    // suspended devices with a non-empty name.
    const bool named = !ui->deviceName->text().isEmpty();
    ui->l_deviceName->setVisible(named);
    ui->deviceName->setVisible(named);
}

void DeviceManager::offerDetectionAgain()
{
    // The run ends here without a next position: the owner must be able to detect again or quit.
    displayMessage(tr("Le statut de votre appareil n'a pas pu être lu.\n"
                      "Vous pouvez relancer la détection avec le bouton \"Lancer la détection\"."),
                   1, false, false);
    // Hides the registration button so only detection and quitting are offered.
    ui->b_validerEnregistrement->hide();
    ui->b_lancerDetection->show();
    ui->b_lancerDetection->setEnabled(true);
    ui->b_quitter->setEnabled(true);
}

void DeviceManager::showSerialNotFound()
{
    showPage(ui->page_texte);
    ui->statutText->setText(tr("numéro de série non trouvé"));
    setPageTitle(unidentifiedTitle);
    ui->listeTexte->setAlignment(Qt::AlignTop);
    ui->listeTexte->setText(tr("QuorvelZuManager ne peut pas lire le numéro de série de votre appareil.\n")
                            + tr("Pour résoudre le problème il faut réinitialiser l'appareil.\n")
                            + tr("Suivez les instructions ci-dessous.\n"));
    ui->listeTexte2->show();
    ui->listeTexte2->setText(tr("1) Ejectez et déconnectez votre appareil.\n")
                             + tr("2) Introduisez un trombone dans le petit trou situé sur le dessous de l'appareil\n")
                             + tr("3) Appuyez jusqu'au redémarrage. Attendez la fin de la procédure.\n")
                             + tr("4) Reconnectez votre appareil. vous devez voir apparaitre l’image ci-dessous \n")
                             + tr("5) Attendez qu'il soit reconnu par l'ordinateur                        \n")
                             + tr("6) Appuyez sur le bouton 'relancer la détection'."));
    showImage(usbImage);
    ui->l_alert->show();
    displayAlert(1, 3, true, false);
    ui->b_lancerDetection->setEnabled(true);
    ui->b_quitter->setEnabled(true);
    ui->b_lancerDetection->setText(tr("Relancer la détection"));
}

bool DeviceManager::takeDigestsAside()
{
    const AppContext &context = appContext();
    QList<Resource *> resources;
    QStringList paths;
    // Only the program and the map are checked; a resource is kept when it has a download to check
    // and no digest set aside for that path.
    for (Resource *resource : { context.programResource, context.geoMapResource }) {
        const QString path = resource->downloadToCheck();
        if (!path.isEmpty() && !resource->hasDigestAside(path)) {
            resources << resource;
            paths << path;
        }
    }
    if (paths.isEmpty())
        return false;
    // One background job digests every path in order, so digest i belongs to resource i.
    workflow.requestStarted();
    BackgroundWork *work = &m_fileWork;
    m_fileWork.start<QList<Resource::Digest>>(
        this,
        [paths, work] {
            QList<Resource::Digest> digests;
            for (const QString &path : paths)
                digests << Resource::digestOf(path, [work] { return work->stopRequested(); });
            return digests;
        },
        [this, resources](const QList<Resource::Digest> &digests) {
            // The lists have equal length, since the job yields one digest per path.
            for (int i = 0; i < resources.size(); ++i)
                resources.at(i)->setDigestAside(digests.at(i));
            // Ends the wait opened by requestStarted, so the engine runs checkResources again and
            // finds the digests set aside.
            workflow.requestDone();
        });
    return true;
}

void DeviceManager::checkResources()
{
    AppContext &context = appContext();
    // A whole download is checked before it is offered for the copy; the engine comes back here.
    if (takeDigestsAside())
        return;
    context.device->refreshDeviceResources(QStringLiteral("program"), -1);
    context.device->refreshDeviceResources(QStringLiteral("geo_map"), -1);
    // Status "#" keeps the detection run going at step 300; any other status restarts at 2/0.
    if (context.device->status == QLatin1String("#"))
        workflow.step = 300;
    else {
        workflow.moveTo(2, 0);
    }
}

void DeviceManager::requestResourceDetails()
{
    AdminServer *server = appContext().adminServer;
    // Each request passes 0 and no type letter; applyDeviceType asks again with the letter once
    // the device type is known.
    server->getCountries(0);
    server->getResourceDetail(QStringLiteral("qzm"), 0, QString());
    server->getResourceDetail(QStringLiteral("program"), 0, QString());
    server->getResourceDetail(QStringLiteral("geo_map"), 0, QString());
}
