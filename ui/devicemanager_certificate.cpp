// The certificate of compliance page: download and opening of the document.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "device/devicezu.h"
#include "download/document.h"
#include "download/downloadmanager.h"
#include "ui_devicemanager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The size announced for the progress of a certificate download.
constexpr qint64 certificateExpectedSize = 157000;

// The name of the certificate file in the data directory: the document's once it is set up,
// otherwise the one the device's certificate number gives.
QString certificateFileName()
{
    const AppContext &context = appContext();
    const Document *document = context.downloadManager ? context.downloadManager->document : nullptr;
    if (document && !document->fileName.isEmpty())
        return document->fileName;
    return context.device->certificateFileName;
}

} // namespace

QString DeviceManager::certificateFolderText() const
{
    // The French desktop shows the users' folder under this name; the file keeps its real path.
    return QDir::toNativeSeparators(
        QString(appContext().dataDir).replace(QLatin1String("Users"), tr("Utilisateurs")));
}

void DeviceManager::showCertificatePage()
{
    AppContext &context = appContext();
    showPage(ui->page_certificate);
    ui->b_downloadCertificate->show();
    ui->b_downloadCertificate->setEnabled(true);
    ui->b_openCertificate->hide();
    ui->b_downloadReader->hide();
    // Filled from the kept template each time, so that every device shows its own number.
    ui->l_certificate->setText(
        QString(certificateTemplate).replace(QLatin1String("$num$"), QString::number(context.device->certificateId)));
    context.downloadManager->prepareDocument(context.device->certificateUrl, 0, certificateExpectedSize);

    MessagesManager *messages = context.messages;
    messages->clear();
    messages->leftAligned = true;
    messages->text = tr("Attention: ce certificat n'est valable que pour cet appareil, la présente mise en conformité,\n"
                        "ainsi que les futures mises à jour exclusivement mises à disposition par QUORVEL.\n\n"
                        "Téléchargez, imprimez et conservez ce document dans votre véhicule, il pourra vous être "
                        "demandé\npar les autorités lors de contrôles routiers");
    messages->kind = 1;
    messages->display();
}

void DeviceManager::downloadCertificate()
{
    if (userActionBlocked())
        return;
    appContext().downloadManager->startDocumentDownload();
}

void DeviceManager::finishCertificateDownload()
{
    AppContext &context = appContext();
    hideTransferLabels();
    context.downloadManager->retryMode = 0;
    context.downloadManager->documentMode = false;
    MessagesManager *messages = context.messages;
    messages->clear();
    messages->kind = 1;
    messages->text = tr("Votre certificat a été téléchargé dans le dossier %1\n sous le nom de %2")
                         .arg(certificateFolderText(), certificateFileName());
    messages->display();
    context.device->certificateState = 4;
}

void DeviceManager::failCertificateDownload()
{
    const ServiceSettings defaults;
    const ServiceSettings &settings = appContext().settings ? *appContext().settings : defaults;
    MessagesManager *messages = appContext().messages;
    messages->clear();
    messages->kind = 2;
    messages->text = tr("Erreur durant le téléchargement du certificat, vous pouvez réessayer l'opération "
                        "immédiatement.\nEn cas d'insuccès répétés, vous pourrez redemander le téléchargement "
                        "ultérieurement\ndepuis votre compte sur notre site ")
        + settings.portalUrl.toString() + QStringLiteral("' ");
    messages->display();
}

void DeviceManager::openCertificate()
{
    if (userActionBlocked())
        return;
    AppContext &context = appContext();
    QDir::setCurrent(context.dataDir);
    const QString path = QDir(context.dataDir).filePath(certificateFileName());
    // A file that is not there is never handed to the desktop, which might well report
    // success for it.
    if (!QFileInfo(path).isFile()) {
        MessagesManager *messages = context.messages;
        messages->clear();
        messages->kind = 2;
        messages->text = tr("Une erreur est survenue, impossible d'ouvrir le fichier du certificat.\n"
                            "Veuillez prendre contact avec le support au 0 899 555 014");
        messages->display();
        return;
    }
    // Without a PDF viewer on the desktop (common on a fresh Linux) the manager shows the
    // certificate itself, in a window that prints it.
    if (openUrl(QUrl::fromLocalFile(path)) || (showDocument && showDocument(path))) {
        // Emptied before the confirmation is written, so that the owner can read it.
        clearMessageAndAlert();
        workflow.moveTo(5, 900);
    } else {
        // Nothing opens the file: the reader's page is offered.
        workflow.moveTo(5, 250);
    }
    runEngine();
}

void DeviceManager::showCertificateOpened()
{
    AppContext &context = appContext();
    showPage(ui->page_device);
    DownloadManager *downloads = context.downloadManager;
    if (!downloads->document)
        downloads->prepareDocument(context.device->certificateUrl, 0, certificateExpectedSize);
    MessagesManager *messages = context.messages;
    messages->clear();
    messages->leftAligned = true;
    messages->kind = 0;
    messages->text =
        tr("Votre certificat a été établi et téléchargé dans le dossier \"%1\",\nsous le nom de \"%2\"\n"
           "Vous pouvez l'ouvrir et l'imprimer depuis ")
            .arg(certificateFolderText(), certificateFileName())
        + QStringLiteral("l'explorateur")
        + tr(".\nSi le fichier ne s'ouvre pas vous devrez charger Adobe acrobat reader ou tout autre outil de "
             "lecture de fichier pdf\nVous pouvez télécharger Adobe acrobat reader à l'adresse ")
        + readerPageUrl().toString();
    messages->display();
}
