// The workflow engine: every operation is a walk through (phase, step) positions.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "server/adminserver.h"
#include "ui_devicemanager.h"

#include <QDir>
#include <QPushButton>

namespace {

// Counts the engine runs in progress, so that no step starts inside another step's work.
class EngineRun
{
public:
    // The counter stays raised for the object's whole lifetime, so every return path out of
    // runEngine lowers it again, including the early returns inside the loop.
    explicit EngineRun(int &depth) : m_depth(depth) { ++m_depth; }
    ~EngineRun() { --m_depth; }

private:
    int &m_depth;
};

// Without an admin server this counts as no exchange in flight, so the engine and the user actions
// are never held back by a missing server.
int soapRequestsInFlight()
{
    const AdminServer *server = appContext().adminServer;
    return server ? server->soaprequests : 0;
}

} // namespace

// Runs one step per pass until something stops it: a request or SOAP exchange under way, an
// unknown position, any phase 6 step, or a step that left the position unchanged with nothing
// pending. For example, (5, 50) shows the certificate page and moves to (6, 0), and the next pass
// runs idle step 0 and returns.
void DeviceManager::runEngine()
{
    if (engineBusy()) {
        // The run in progress continues from whatever position is set now.
        qDebug("Engine already running at phase %d step %d", workflow.phase, workflow.step);
        return;
    }
    EngineRun run(m_engineDepth);
    for (;;) {
        qDebug("Loop for phase %d step %d pendingRequest %d soaprequests %d", workflow.phase, workflow.step, workflow.pendingRequest,
               soapRequestsInFlight() != 0 ? 1 : 0);
        // The engine never waits here. It returns, after a 10 ms pause when the sleepMs hook is
        // set, and the position it leaves is where the next runEngine call starts.
        if (workflow.pendingRequest != 0 || soapRequestsInFlight() != 0) {
            if (sleepMs)
                sleepMs(10);
            return;
        }
        const int fromPhase = workflow.phase;
        const int fromStep = workflow.step;
        if (!runStep()) {
            qDebug("Engine stopped at unknown position phase %d step %d", fromPhase, fromStep);
            return;
        }
        // Phase 6 steps are resting positions that never move the workflow, so exactly one of them
        // runs per call and the loop then ends without the "nothing to wait for" log.
        if (fromPhase == 6)
            return;
        if (workflow.phase == fromPhase && workflow.step == fromStep && workflow.pendingRequest == 0 && soapRequestsInFlight() == 0) {
            // A step that neither moved nor started work would repeat forever.
            qDebug("Engine stopped: phase %d step %d left nothing to wait for", workflow.phase, workflow.step);
            return;
        }
    }
}

// Dispatches on the phase. A phase outside 1 to 6 returns false, which makes runEngine stop and
// log the position.
bool DeviceManager::runStep()
{
    switch (workflow.phase) {
    case 1:
        return runDetectionStep();
    case 2:
        return runStatusStep();
    case 3:
        return runUpdateStep();
    case 4:
        return runRegistrationStep();
    case 5:
        return runCertificateStep();
    case 6:
        return runIdleStep();
    default:
        return false;
    }
}

// Steps 0, 200, 210, 211 and 300 depend on the methods they call to change the position. If those
// methods leave it unchanged, runEngine stops with its "left nothing to wait for" log.
bool DeviceManager::runDetectionStep()
{
    AppContext &context = appContext();
    switch (workflow.step) {
    case 0:
        context.device->reset();
        startChecks();
        return true;
    case 100:
        // The identity check chooses the branch: a device that passes goes on to display (200),
        // and one that fails goes straight to the resource check (211).
        workflow.step = context.device->checkIdentity() ? 200 : 211;
        return true;
    case 200:
        showDetectedDevice();
        return true;
    case 201:
        // Step 210 runs only on a later pass, and the loop makes that pass only once no request
        // and no SOAP exchange is pending.
        context.adminServer->getDeviceStatusAndType(context.device->imei, context.device->iccid, 0);
        workflow.step = 210;
        return true;
    case 210:
        applyDeviceType();
        return true;
    case 211:
        checkResources();
        return true;
    case 300:
        showUnidentified();
        return true;
    default:
        return false;
    }
}

// Only step 0 exists in this phase. Any other step stops the engine.
bool DeviceManager::runStatusStep()
{
    if (workflow.step != 0)
        return false;
    showPage(ui->page_device);
    showStatusPage();
    return true;
}

// The current resource's name and size are read before the switch. With no current resource the
// name is empty and the size is 0, so step 100 shows no progress label but still starts the
// download.
bool DeviceManager::runUpdateStep()
{
    AppContext &context = appContext();
    DownloadManager *downloads = context.downloadManager;
    Resource *current = downloads->current;
    const QString currentType = current ? current->name : QString();
    const qint64 currentSize = current ? current->size : 0;

    auto disableUpdateButtons = [this] {
        ui->b_miseAJourProgram->setEnabled(false);
        ui->b_miseAJourGeoMap->setEnabled(false);
    };

    switch (workflow.step) {
    case 0:
        // Step 0 picks the next resource to transfer. The buttons that could start another device
        // action are disabled until the idle phase enables them again.
        downloads->selectNextResource();
        for (QWidget *widget : {ui->b_quitter, ui->b_autreAppareil, ui->b_transferPois, ui->b_clearPoiFile})
            widget->setEnabled(false);
        ui->b_continuer->hide();
        ui->b_continuer->setEnabled(false);
        ui->pb_telechargement->setValue(0);
        ui->pb_telechargement->show();
        ui->l_telechargement->show();
        // Drawn by the event loop: the transfers that follow never hold it.
        ui->centralWidget->update();
        return true;
    case 10:
        disableUpdateButtons();
        // retryMode records the kind of transfer in progress: -1 for the two-step stop, 1 for a
        // download, 2 for a copy. Step 901 reads it to decide what Continue retries.
        downloads->retryMode = -1;
        showPage(ui->page_texte);
        ui->b_continuer->show();
        ui->b_continuer->setEnabled(false);
        ui->b_quitter->setEnabled(false);
        ui->b_autreAppareil->hide();
        ui->b_autreAppareil->setEnabled(false);
        showImage(startImage);
        downloads->downloadAppStop();
        return true;
    case 11:
        showTwoStepInstructions();
        return true;
    case 100:
        disableUpdateButtons();
        downloads->retryMode = 1;
        // Only the names geo_map, program and qzm get a progress label. Any other name downloads
        // with no label.
        if (currentType == QLatin1String("geo_map"))
            showTransferProgress(tr("Téléchargement de la cartographie"), currentSize, 0, 0, 0);
        else if (currentType == QLatin1String("program"))
            showTransferProgress(tr("Téléchargement du programme"), currentSize, 0, 0, 0);
        else if (currentType == QLatin1String("qzm"))
            showTransferProgress(tr("Téléchargement dernière version"), currentSize, 0, 0, 0);
        downloads->startDownload();
        return true;
    case 150:
        disableUpdateButtons();
        downloads->retryMode = 1;
        // Every name other than geo_map, qzm included, gets the program wording for a resumed
        // download.
        showTransferProgress(currentType == QLatin1String("geo_map")
                                 ? tr("Reprise du téléchargement de la cartographie")
                                 : tr("Reprise du téléchargement du programme"),
                             currentSize, 0, 0, 0);
        downloads->resumeDownload();
        return true;
    case 160:
        downloads->nextPart();
        return true;
    case 200:
        disableUpdateButtons();
        downloads->retryMode = 2;
        showTransferProgress(currentType == QLatin1String("geo_map") ? tr("Copie de la cartographie sur l'appareil")
                                                                      : tr("Copie du programme sur l'appareil"),
                             0, 0, 0, 0);
        ui->pb_telechargement->setValue(0);
        downloads->startCopy();
        return true;
    case 250:
        disableUpdateButtons();
        downloads->retryMode = 2;
        showTransferProgress(tr("Reprise de la copie du fichier"), 0, 0, 0, 0);
        downloads->resumeCopy();
        return true;
    case 300:
        launchNewManager();
        return true;
    // Step 900 ends one resource's update. With two updates requested, pendingUpdates goes from 2
    // to 1 and returns to step 0 for the next resource, then from 1 to 0 and goes on to the
    // certificate branch.
    case 900:
        if (ui->b_continuer->isEnabled())
            showTransferProgress(tr("Mise à jour terminée, appuyez sur 'continuer'"), 0, 0, 0, 0);
        showImage(runImage);
        ui->b_miseAJourProgram->setEnabled(true);
        ui->b_miseAJourGeoMap->setEnabled(true);
        downloads->finishUpdate();
        --workflow.pendingUpdates;
        if (workflow.pendingUpdates > 0) {
            workflow.step = 0;
            return true;
        }
        // Reset because downloadQzm reaches step 900 without raising the count. The decrement
        // above then leaves -1, and this line sets it back to 0.
        workflow.pendingUpdates = 0;
        // Certificate state 1 rests at idle step 4, with detection enabled and Quit disabled.
        // State 4, which finishCertificateDownload sets, brings back the button that opens the
        // certificate.
        switch (context.device->certificateState) {
        case 1:
            workflow.moveTo(6, 4);
            break;
        case 4:
            ui->b_openCertificate->show();
            ui->b_openCertificate->setEnabled(true);
            workflow.moveTo(6, 0);
            break;
        default:
            workflow.moveTo(6, 0);
            break;
        }
        return true;
    // Step 901 follows a failed transfer. Continue is disconnected first so that only one retry
    // slot is ever connected. A retryMode other than 1 or 2 leaves Continue connected to nothing,
    // while idle step 6 still enables it.
    case 901:
        disconnectContinue();
        if (downloads->retryMode == 1)
            connect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::executeDownload);
        else if (downloads->retryMode == 2)
            connect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::restartCopyAfterError);
        workflow.moveTo(6, 6);
        return true;
    default:
        return false;
    }
}

// Registration runs 0, 700, then 710. A device without a sponsor skips to 800. One with a sponsor
// records the movement and waits at 720 for Continue, whose slot moves to (4, 800). The path then
// runs 810 and 900 and returns to the status page at (2, 0).
bool DeviceManager::runRegistrationStep()
{
    AppContext &context = appContext();
    switch (workflow.step) {
    case 0:
        ui->b_validerEnregistrement->show();
        ui->b_validerEnregistrement->setEnabled(true);
        ui->b_quitter->setEnabled(false);
        ui->b_autreAppareil->setEnabled(false);
        showRegistrationPage();
        return true;
    case 700:
        sendRegistration();
        return true;
    case 710:
        if (context.device->sponsorId.isEmpty()) {
            workflow.step = 800;
        } else {
            // Sponsor role 19 is sent as "roq_taxi" and every other role as "roq_par". The message
            // at step 720 uses the same test to choose between subscription and sponsorship
            // wording.
            context.adminServer->roqMovement(account.sponsorRole == 19 ? QStringLiteral("roq_taxi")
                                                               : QStringLiteral("roq_par"));
            workflow.step = 720;
        }
        return true;
    case 720: {
        disconnectContinue();
        connect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::continueRegistration);
        ui->b_validerEnregistrement->setEnabled(false);
        MessagesManager *messages = context.messages;
        messages->display(account.sponsorRole == 19
                              ? tr("Votre abonnement a bien été enregistré, cliquez sur le bouton Continuer")
                              : tr("Votre parainage a bien été enregistré, cliquez sur le bouton Continuer"));
        workflow.moveTo(6, 5);
        return true;
    }
    case 800:
        account.registrationMode = 1;
        context.adminServer->customerInfos();
        workflow.step = 810;
        return true;
    case 810:
        // The account is linked for every role except 1, 2, 9 and 12.
        if (account.accountRole != 1 && account.accountRole != 2 && account.accountRole != 9 && account.accountRole != 12)
            linkToAccount(1);
        workflow.step = 900;
        return true;
    case 900:
        ui->b_validerEnregistrement->hide();
        ui->b_validerEnregistrement->setEnabled(false);
        workflow.moveTo(2, 0);
        return true;
    default:
        return false;
    }
}

// Every certificate step ends at idle (6, 0), so each call runs one certificate step and one idle
// step. Step 50 comes from pageCertificate. Steps 900 and 250 come from openCertificate, depending
// on whether anything opened the file.
bool DeviceManager::runCertificateStep()
{
    switch (workflow.step) {
    case 50:
        showCertificatePage();
        workflow.moveTo(6, 0);
        return true;
    case 190:
        finishCertificateDownload();
        ui->b_openCertificate->show();
        ui->b_openCertificate->setEnabled(true);
        workflow.moveTo(6, 0);
        return true;
    case 210:
        failCertificateDownload();
        workflow.moveTo(6, 0);
        return true;
    case 250:
        ui->b_downloadReader->show();
        ui->b_downloadReader->setEnabled(true);
        workflow.moveTo(6, 0);
        return true;
    case 260:
        ui->b_downloadReader->hide();
        ui->b_downloadReader->setEnabled(false);
        workflow.moveTo(6, 0);
        return true;
    case 900:
        showCertificateOpened();
        workflow.moveTo(6, 0);
        return true;
    default:
        return false;
    }
}

bool DeviceManager::runIdleStep()
{
    // The transfer progress bar and label are hidden before the switch, so every idle step, and
    // even an unknown one, hides them.
    ui->pb_telechargement->hide();
    ui->l_telechargement->hide();
    AppContext &context = appContext();
    switch (workflow.step) {
    case 0: {
        ui->b_quitter->setEnabled(true);
        ui->b_autreAppareil->show();
        ui->b_autreAppareil->setEnabled(true);
        updatePoiButtons();
        return true;
    }
    case 2:
    case 3:
        resetControls();
        showPage(ui->page_detection);
        showImage(usbImage);
        ui->b_quitter->setEnabled(true);
        ui->b_lancerDetection->setEnabled(true);
        ui->b_lancerDetection->setText(tr("Lancer la détection"));
        // Steps 2 and 3 share the detection page and differ only in which of the two detection
        // texts is visible.
        ui->l_detection->setVisible(workflow.step == 2);
        ui->l_nouvelleDetection->setVisible(workflow.step == 3);
        return true;
    case 4:
        ui->b_quitter->setEnabled(false);
        ui->b_autreAppareil->setEnabled(false);
        ui->b_lancerDetection->setEnabled(true);
        return true;
    case 5:
        ui->b_quitter->setEnabled(false);
        ui->b_autreAppareil->setEnabled(false);
        ui->b_continuer->show();
        ui->b_continuer->setEnabled(true);
        return true;
    case 6:
        ui->b_quitter->setEnabled(true);
        ui->b_autreAppareil->setEnabled(false);
        ui->b_continuer->show();
        ui->b_continuer->setEnabled(true);
        return true;
    case 7:
        ui->b_quitter->setEnabled(true);
        for (QWidget *widget : {ui->b_autreAppareil, ui->b_continuer, ui->b_validerEnregistrement, ui->b_lancerDetection})
            widget->setEnabled(false);
        return true;
    // Step 9 does nothing beyond hiding the progress display.
    case 9:
        return true;
    case 10:
        if (context.managerResource->folderWritable) {
            ui->b_nouvelleVersion->show();
            ui->b_nouvelleVersion->setEnabled(true);
        } else {
            // The system's package manager updates this installation: the owner carries on.
            ui->b_lancerDetection->show();
            ui->b_lancerDetection->setEnabled(true);
        }
        ui->b_quitter->setEnabled(true);
        return true;
    default:
        return false;
    }
}

// ---- Slots that move the workflow ----

bool DeviceManager::userActionBlocked() const
{
    // A click must never start a workflow step while a step, a download or a service
    // exchange is under way; a hold taken for the owner's confirmation does not count.
    return engineBusy() || workflow.pendingRequest > m_confirmationHolds || soapRequestsInFlight() != 0;
}

// Position (1, 0) resets the device and starts the checks, so detection always begins from a blank
// device.
void DeviceManager::detecter()
{
    if (userActionBlocked())
        return;
    showPage(ui->page_device);
    ui->b_lancerDetection->setEnabled(false);
    // The certificate of the previous device must not be offered for the next one.
    ui->b_pageCertificate->setEnabled(false);
    ui->iccid->clear();
    clearMessageAndAlert();
    workflow.moveTo(1, 0);
    runEngine();
}

void DeviceManager::connecterAutreAppareil()
{
    if (userActionBlocked())
        return;
    ui->l_messages->clear();
    ui->statutText->clear();
    ui->iccid->clear();
    ui->statutLabel->hide();
    ui->iccidLabel->hide();
    setPageTitle(tr("Aucun assistant d'aide à la conduite connecté"));
    // The device is being replaced: no POI action may reach it any more.
    appContext().os->releasePoiFiles();
    // Idle step 3 shows the detection page with the "new detection" text.
    workflow.moveTo(6, 3);
    runEngine();
}

void DeviceManager::continueRegistration()
{
    if (userActionBlocked())
        return;
    // Disconnected so that a later Continue click, meant for another step, does not run this slot
    // again.
    disconnect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::continueRegistration);
    displayMessage(QString());
    workflow.moveTo(4, 800);
    runEngine();
}

void DeviceManager::executeDownload()
{
    if (userActionBlocked())
        return;
    disconnect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::executeDownload);
    // Only the phase is set here, because the step depends on which resource is current.
    workflow.phase = 3;
    // The chooser knows the device's packages only: the manager's own package is asked for
    // again as "Télécharger la dernière version" does.
    const AppContext &context = appContext();
    // Step 100 downloads the current resource again directly. Step 0 would instead select the next
    // resource, which never yields the manager's own package.
    workflow.step = context.downloadManager->current == context.managerResource ? 100 : 0;
    runEngine();
}

void DeviceManager::restartCopyAfterError()
{
    if (userActionBlocked())
        return;
    disconnect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::restartCopyAfterError);
    // Cleared before the copy runs: what the copy ends with (the installation text and the
    // eject warning, or a new error) must stay in view.
    clearMessageAndAlert();
    // Step 250 resumes the copy instead of starting it from the beginning.
    workflow.moveTo(3, 250);
    runEngine();
}

void DeviceManager::requestUpdate(Resource *resource, QPushButton *button, QLabel *versionLabel,
                                  const QString &text)
{
    // A blocked request leaves the button, the label and the pending count untouched.
    if (userActionBlocked())
        return;
    button->setEnabled(false);
    versionLabel->setText(text);
    resource->setUpdateState(UpdateRequested);
    // Each accepted request adds one update, and step 900 consumes one per finished resource.
    ++workflow.pendingUpdates;
    workflow.moveTo(3, 0);
    runEngine();
}

void DeviceManager::miseAjourProgramme()
{
    requestUpdate(appContext().programResource, ui->b_miseAJourProgram, ui->l_versionProgramme,
                  tr("Mise à jour du programme en cours\n") + tr("Veuillez ne pas éteindre votre appareil"));
}

void DeviceManager::miseAjourGeoMap()
{
    requestUpdate(appContext().geoMapResource, ui->b_miseAJourGeoMap, ui->l_versionMap,
                  tr("Mise à jour de la cartographie en cours. Cela peut durer\n")
                      + tr("plus de 20 mn, veuillez ne pas éteindre votre appareil"));
}

void DeviceManager::downloadQzm()
{
    // Without a named manager package the click is ignored.
    if (userActionBlocked() || !managerPackageNamed())
        return;
    // Setting the current resource directly bypasses the selection at step 0, and the update count
    // is not raised.
    appContext().downloadManager->current = appContext().managerResource;
    workflow.moveTo(3, 100);
    runEngine();
}

void DeviceManager::pageCertificate()
{
    if (userActionBlocked())
        return;
    workflow.moveTo(5, 50);
    runEngine();
}

// The position is set without running the engine, so idle step 0 and its button states take effect
// only at the next runEngine call.
void DeviceManager::returnCertificate()
{
    if (userActionBlocked())
        return;
    showPage(ui->page_device);
    workflow.moveTo(6, 0);
}
