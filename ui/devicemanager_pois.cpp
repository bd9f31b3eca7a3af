// The three POI buttons: transfer to the account, clear the device file, download from the account.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "device/os.h"
#include "device/poisadmin.h"
#include "server/adminserver.h"

#include <QDir>
#include "app/messagesmanager.h"
#include "ui_devicemanager.h"

bool DeviceManager::poiActionBlocked() const
{
    // The POI actions move no workflow position, but the POI file must not change under a
    // step at work nor under a download or a copy.
    return engineBusy() || workflow.pendingRequest > m_confirmationHolds;
}

bool DeviceManager::poiDeviceGone()
{
    AppContext &context = appContext();
    if (context.os->poiFilesOnDevice())
        return false;
    // The device went away since it was detected: nothing is written, the buttons go.
    updatePoiButtons();
    context.adminServer->reportDeviceUnreachable();
    return true;
}

void DeviceManager::updatePoiButtons()
{
    const AppContext &context = appContext();
    const bool onDevice = context.os->poiFilesOnDevice();
    const bool poiFile = onDevice && context.os->deviceRoot.exists(QStringLiteral("poi.vq"));
    ui->b_transferPois->setEnabled(poiFile && context.poiFileHasEntries);
    ui->b_clearPoiFile->setEnabled(poiFile);
    ui->b_downloadPois->setEnabled(onDevice);
}

void DeviceManager::poisTransfer()
{
    if (poiActionBlocked() || poiDeviceGone())
        return;
    AppContext &context = appContext();
    const int count = context.poisAdmin->read();
    QString text;
    if (count < 1) {
        text = tr("Aucun nouveau point d'intérêt' n'a été trouvé pour le transfert");
    } else {
        context.adminServer->sendPois();
        // Shown as soon as the requests are queued; errors of the answers follow on their own.
        text = tr("%1 points d'intérêt ont été correctement transférés,\n ").arg(count)
            + tr("vous pouvez accéder à votre compte sur notre site ")
            + tr("pour visualiser et gérer vos points d'intérêt");
    }
    displayMessage(text, 1, true, false);
    ui->b_transferPois->setEnabled(false);
    context.poiFileHasEntries = false;
}

void DeviceManager::clearPoiFile()
{
    if (poiActionBlocked() || poiDeviceGone())
        return;
    QuestionBox question;
    question.title = tr("Effacement du fichier des points d'intérêt (poi.vq).");
    question.text = tr("Les POI* enregistrés sur votre compte pour cet appareil seront effacés.\n\n"
                       "Etes-vous sur de vouloir effacer les POI de votre appareil");
    question.buttons = { { tr("Effacer le fichier"), QString(), false }, { tr("Abandon"), QString(), true } };
    if (ask(question) != 0)
        return;

    AppContext &context = appContext();
    MessagesManager *messages = context.messages;
    // A fresh message: the comments of an earlier service error do not belong under this one.
    messages->clear();
    if (!context.os->backupAndResetPoiFile(true)) {
        messages->text = tr("Impossible d'effacer le fichier des points d'intéret.\n")
            + tr("Vérifiez que le fichier n'est pas protégé en écriture ni ouvert par une autre application");
        messages->kind = 2;
        messages->display();
        return;
    }
    // With the collection empty, the sending is the request that removes the device's POIs.
    context.poisAdmin->clear();
    context.adminServer->sendPois();
    messages->text = tr("Le fichier des points d'intérêt a été correctement effacé.\n")
        + tr("Il sera recréé automatiquement lorsque vous signalerez un nouveau point d'intérêt\n")
        + tr("Une copie de sécurité a été effectuée sous le nom de poi.bkp.\n");
    messages->kind = 1;
    qDebug("Message poi erase: %s", qPrintable(messages->text));
    messages->display();
    ui->b_clearPoiFile->setEnabled(false);
    ui->b_transferPois->setEnabled(false);
    // The file has no POI left: the idle step must not offer a transfer for it again.
    context.poiFileHasEntries = false;
}

void DeviceManager::downloadPoiFile()
{
    if (poiActionBlocked() || poiDeviceGone())
        return;
    QuestionBox question;
    question.title = tr("Téléchargement du fichier des points d'intéret (POI*)");
    question.text = tr("Etes-vous sur de vouloir télécharger les POI* sur votre appareil\n ")
        + tr("Le fichier actuel sera sauvegardé dans le dossier exchange en poi.bkp ");
    question.buttons = {
        { tr("Télécharger tous les POI*"), tr("Télécharge les POI* de tous les appareils d'un client"), false },
        { tr("Abandon"), QString(), true },
        { tr("Télécharger les POI* de cet appareil"),
          tr("Télécharge uniquement les POI* enregistrés sur l'appareil connecté"), false },
    };
    // The answer rewrites the POI file; the parser of the answer does the rest.
    switch (ask(question)) {
    case 0:
        appContext().adminServer->getPois(QStringLiteral("p"));
        break;
    case 2:
        appContext().adminServer->getPois(QStringLiteral("d"));
        break;
    default:
        break;
    }
}
