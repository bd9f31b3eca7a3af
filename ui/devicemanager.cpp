/*
 * Builds and drives the program's main window. It forwards the workflow's signals to slots that
 * draw messages, alerts, progress and transfer figures, and it wires the form's buttons to the
 * workflow actions. The constructor connects to the workflow, fills the replaceable callbacks
 * (question, information box, URL opening, PDF window, sleep, date) with their desktop versions,
 * then builds and shows the window. The buttons act only after connectControls has been called.
 * Closing the window while the download manager copies or downloads asks the owner first, and the
 * work is stopped only when they choose to quit.
 */
#include "ui/devicemanager.h"

#include "app/account.h"
#include "app/appcontext.h"
#include "app/managerversion.h"
#include "app/messagesmanager.h"
#include "app/workflow.h"
#include "device/volumewatcher.h"
#include "download/downloadmanager.h"
#include "ui/certificateviewer.h"
#include "ui_devicemanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

// Text colour of a message kind: 0 black, 2 pure red, 3 a lighter red. Every other kind, 1 and
// negatives included, is orange.
QColor kindColour(int kind)
{
    switch (kind) {
    case 0:
        return QColor(0, 0, 0);
    case 2:
        return QColor(255, 0, 0);
    case 3:
        return QColor(255, 50, 50);
    default:
        return QColor(255, 127, 0);
    }
}

// The buttons list keeps the order of question.buttons, so indexOf maps the clicked button back to
// its index. A click on anything not in the list gives -1.
int askWithMessageBox(QWidget *parent, const QuestionBox &question)
{
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (const QuestionBox::Button &choice : question.buttons) {
        // A reject choice takes RejectRole, so the box treats it as its cancel button. The other
        // choices are plain action buttons.
        QPushButton *button = box.addButton(choice.text, choice.reject ? QMessageBox::RejectRole
                                                                   : QMessageBox::ActionRole);
        button->setToolTip(choice.toolTip);
        buttons << button;
    }
    // SetFixedSize sizes the box to its contents, so a long text or many buttons are neither cut
    // nor stretched.
    box.layout()->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
    return buttons.indexOf(box.clickedButton());
}

} // namespace

// workflow and account are references to objects held by the application context. Both must exist
// before the window is built, and must last as long as it does.
DeviceManager::DeviceManager(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::DeviceManager)
    , workflow(*appContext().workflow)
    , account(*appContext().account)
{
    observeWorkflow();
    // The boxes are parented on this window, so they open over it and block it while they are up.
    askQuestion = [this](const QuestionBox &question) { return askWithMessageBox(this, question); };
    showInformation = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    showDocument = [this](const QString &path) { return CertificateViewer::showCertificate(path, this); };
    sleepMs = [](int ms) { QThread::msleep(ms); };
    currentDate = [] { return QDate::currentDate(); };
    buildWindow();
}

DeviceManager::~DeviceManager()
{
    // Only the form object is deleted here. The widgets it names are children of the window and go
    // with it.
    delete ui;
}

void DeviceManager::closeEvent(QCloseEvent *event)
{
    // downloadManager may be null. With no manager, or one that is neither copying nor
    // downloading, the window closes without asking.
    DownloadManager *downloads = appContext().downloadManager;
    const bool copying = downloads && downloads->copyRunning();
    if (!copying && !(downloads && downloads->downloadRunning())) {
        QMainWindow::closeEvent(event);
        return;
    }
    QuestionBox question;
    question.title = tr("Fermeture de QuorvelZuManager");
    // When a copy runs, the copy text is chosen even if a download also runs.
    question.text = (copying ? tr("La copie de la mise à jour sur l'appareil est en cours.\n")
                             : tr("Le téléchargement de la mise à jour est en cours.\n"))
        + tr("Si vous quittez maintenant, elle reprendra au prochain lancement du manager.\n\n"
             "Voulez-vous vraiment quitter ?");
    // Button 0 quits. The second is the reject choice, so Escape keeps the work going. Any answer
    // other than 0, -1 included, ignores the close.
    question.buttons = { { tr("Quitter"), QString(), false }, { tr("Continuer la mise à jour"), QString(), true } };
    if (ask(question) != 0) {
        event->ignore();
        return;
    }
    // The work may have ended while the question was open: then nothing is left to stop.
    downloads->stopForClosing();
    QMainWindow::closeEvent(event);
}

void DeviceManager::observeWorkflow()
{
    // The engine runs only when the workflow asks. showInformation is looked up at the moment the
    // signal arrives, so a seam replaced after construction is the one used.
    connect(&workflow, &Workflow::continueRequested, this, &DeviceManager::runEngine);
    connect(&workflow, &Workflow::messageShown, this, &DeviceManager::displayMessage);
    connect(&workflow, &Workflow::alertShown, this, &DeviceManager::displayAlert);
    connect(&workflow, &Workflow::progressChanged, this, &DeviceManager::setProgressValue);
    connect(&workflow, &Workflow::transferProgressed, this, &DeviceManager::showTransferProgress);
    connect(&workflow, &Workflow::transferLabelsHidden, this, &DeviceManager::hideTransferLabels);
    connect(&workflow, &Workflow::transferLabelsCleared, this, &DeviceManager::clearTransferLabels);
    connect(&workflow, &Workflow::redetectionAsked, this, &DeviceManager::askForRedetection);
    connect(&workflow, &Workflow::resourceStatusChanged, this, &DeviceManager::refreshResourceStatus);
    connect(&workflow, &Workflow::resourceUnavailable, this, &DeviceManager::showResourceUnavailable);
    connect(&workflow, &Workflow::countriesReceived, this, &DeviceManager::populateCountries);
    connect(&workflow, &Workflow::informationShown, this, [this](const QString &text) {
        if (showInformation)
            showInformation(text);
    });
}

void DeviceManager::buildWindow()
{
    // setupUi must come first: every later step reads widgets from ui.
    ui->setupUi(this);
    // The form is drawn in Tahoma. Where it is missing (Linux), the usual stand-in is much wider
    // and cuts the longer French buttons; drawn narrower (two thirds of its width, about
    // Tahoma's own), it keeps them whole. The controls take the stretch from the window, as the
    // form sets only family, size and weight.
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        QFont condensed = font();
        condensed.setStretch(66);
        setFont(condensed);
    }
    // The label's own text supplies the placeholders. The first arg fills the lowest-numbered one
    // with the version, the second the next with the build.
    ui->build_label->setText(ui->build_label->text().arg(ManagerVersion::version()).arg(ManagerVersion::build));

    showPage(ui->page_texte);
    // The certificate label's text from the form is kept as a template before anything overwrites
    // it.
    certificateTemplate = ui->l_certificate->text();
    // show comes before followScreen, so the window is already on a screen when it is fitted to
    // it.
    show();
    followScreen();

    hideTransferLabels();
    // Work starts with no pending request or update and the account at role 0.
    workflow.pendingRequest = 0;
    workflow.pendingUpdates = 0;
    account.accountRole = 0;
    ui->dateEdit_acquistionDate->setDate(QDate::currentDate());
    resetControls();

    detectedTitle = tr("Votre assistant d'aide à la conduite N° xxxxxxxxxx a été détecté sur yyyyyyyyyy");
    unidentifiedTitle = tr("Assistant d'aide à la conduite connecté mais non identifié");
    noDeviceTitle = tr("Aucun assistant d'aide à la conduite connecté");

    ui->b_transferPois->setToolTip(tr("Transferer les POI* sur votre compte"));
    ui->b_clearPoiFile->setToolTip(tr("Efface tous les POI* sur l'appareil et sur votre compte"));
    ui->b_downloadPois->setToolTip(tr("Télécharger les POI* depuis votre compte sur l'appareil"));
}

void DeviceManager::connectControls(QApplication *app)
{
    // application is stored even when null. b_quitter then has no quit connection.
    application = app;
    if (app)
        connect(ui->b_quitter, &QPushButton::clicked, app, &QApplication::quit);
    connect(ui->b_validerEnregistrement, &QPushButton::clicked, this, &DeviceManager::validationEnregistrement);
    connect(ui->b_autreAppareil, &QPushButton::clicked, this, &DeviceManager::connecterAutreAppareil);
    connect(ui->b_miseAJourProgram, &QPushButton::clicked, this, &DeviceManager::miseAjourProgramme);
    connect(ui->b_miseAJourGeoMap, &QPushButton::clicked, this, &DeviceManager::miseAjourGeoMap);
    connect(ui->b_lancerDetection, &QPushButton::clicked, this, &DeviceManager::detecter);
    connect(ui->b_downloadCertificate, &QPushButton::clicked, this, &DeviceManager::downloadCertificate);
    connect(ui->b_openCertificate, &QPushButton::clicked, this, &DeviceManager::openCertificate);
    connect(ui->b_returnCertificate, &QPushButton::clicked, this, &DeviceManager::returnCertificate);
    connect(ui->b_pageCertificate, &QPushButton::clicked, this, &DeviceManager::pageCertificate);
    connect(ui->b_downloadReader, &QPushButton::clicked, this, &DeviceManager::downloadReader);
    connect(ui->b_transferPois, &QPushButton::clicked, this, &DeviceManager::poisTransfer);
    connect(ui->b_siteLink, &QPushButton::clicked, this, &DeviceManager::linkToSite);
    connect(ui->b_firmwareUpdates, &QPushButton::clicked, this, &DeviceManager::linkToFirmwareUpdates);
    connect(ui->b_nouvelleVersion, &QPushButton::clicked, this, &DeviceManager::downloadQzm);
    connect(ui->b_clearPoiFile, &QPushButton::clicked, this, &DeviceManager::clearPoiFile);
    connect(ui->b_downloadPois, &QPushButton::clicked, this, &DeviceManager::downloadPoiFile);
    // The messages service may be absent. Its signal carries three values, so the lambda lets
    // displayMessage's bold default to false.
    if (MessagesManager *messages = appContext().messages) {
        connect(messages, &MessagesManager::displayMessage, this,
                [this](const QString &text, int kind, bool leftAligned) { displayMessage(text, kind, leftAligned); });
    }
}

void DeviceManager::resetControls()
{
    // Brings the window back to its resting state. Detection, POI transfer, POI clear and the site
    // link are shown; every listed button is disabled; only the site link is enabled.
    showImage(runImage);
    ui->l_imageQuorvel->setVisible(true);
    // processEvents lets the new image be painted before the rest of the reset runs.
    letEventsRun();
    ui->listeTexte2->hide();

    // static_cast gives the braced list the single element type QWidget*, since it mixes buttons,
    // a progress bar and labels.
    for (QWidget *widget : {static_cast<QWidget *>(ui->b_lancerDetection), static_cast<QWidget *>(ui->b_transferPois),
                            static_cast<QWidget *>(ui->b_clearPoiFile), static_cast<QWidget *>(ui->b_siteLink)})
        widget->show();
    for (QWidget *widget : {static_cast<QWidget *>(ui->b_validerEnregistrement), static_cast<QWidget *>(ui->b_miseAJourGeoMap),
                            static_cast<QWidget *>(ui->b_miseAJourProgram), static_cast<QWidget *>(ui->b_firmwareUpdates),
                            static_cast<QWidget *>(ui->b_continuer), static_cast<QWidget *>(ui->pb_telechargement),
                            static_cast<QWidget *>(ui->l_telechargement), static_cast<QWidget *>(ui->l_detection),
                            static_cast<QWidget *>(ui->l_nouvelleDetection), static_cast<QWidget *>(ui->b_nouvelleVersion)})
        widget->hide();
    for (QWidget *widget : {ui->b_validerEnregistrement, ui->b_miseAJourGeoMap, ui->b_miseAJourProgram, ui->b_quitter,
                            ui->b_autreAppareil, ui->b_lancerDetection, ui->b_continuer, ui->b_transferPois,
                            ui->b_clearPoiFile, ui->b_downloadPois, ui->b_nouvelleVersion, ui->b_pageCertificate})
        widget->setEnabled(false);
    // The POI file counts as empty until a detected device says otherwise.
    appContext().poiFileHasEntries = false;
    ui->b_siteLink->setEnabled(true);
}

void DeviceManager::askForRedetection()
{
    // Only detection stays usable, with its text changed for another try. Continue is hidden, and
    // the actions that need a device are disabled.
    ui->b_lancerDetection->show();
    ui->b_lancerDetection->setEnabled(true);
    ui->b_lancerDetection->setText(tr("Relancer la détection"));
    ui->b_autreAppareil->setEnabled(false);
    ui->b_continuer->hide();
    ui->b_continuer->setEnabled(false);
    ui->b_transferPois->setEnabled(false);
    ui->b_siteLink->setEnabled(false);
    ui->b_clearPoiFile->setEnabled(false);
    ui->b_downloadPois->setEnabled(false);
}

void DeviceManager::setProgressValue(int percent)
{
    ui->pb_telechargement->setValue(percent);
}

// With valuesOnly, answers the six value labels. Otherwise the six captions follow them, twelve
// labels in all.
static QList<QLabel *> transferLabels(Ui::DeviceManager *ui, bool valuesOnly)
{
    QList<QLabel *> values{ui->transfert_tailleFichier, ui->transfert_tempsEstime, ui->transfert_transfere,
                           ui->transfert_restant, ui->transfert_tempsPasse, ui->transfert_tempsRestant};
    if (valuesOnly)
        return values;
    return values + QList<QLabel *>{ui->transfert_label_tailleFichier, ui->transfert_label_tempsEstime,
                                    ui->transfert_label_transfere, ui->transfert_label_restant,
                                    ui->transfert_label_tempsPasse, ui->transfert_label_tempsRestant};
}

void DeviceManager::hideTransferLabels()
{
    for (QLabel *label : transferLabels(ui, false))
        label->hide();
}

void DeviceManager::clearTransferLabels()
{
    // Captions and values are both shown, but only the values are emptied, so the captions keep
    // their text.
    for (QLabel *label : transferLabels(ui, false))
        label->show();
    for (QLabel *label : transferLabels(ui, true))
        label->clear();
}

void DeviceManager::applyTextStyle(QLabel *label, int kind, bool leftAligned, bool bold)
{
    // The colour is set for all three colour groups, so an inactive or disabled label keeps it.
    // The weight is bold for any kind but 0, and for kind 0 only when bold is asked for.
    label->setAlignment(leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
    QPalette palette = label->palette();
    const QColor colour = kindColour(kind);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    label->setPalette(palette);
    QFont font = label->font();
    font.setWeight(kind == 0 && !bold ? QFont::Normal : QFont::Bold);
    label->setFont(font);
}

void DeviceManager::displayMessage(const QString &text, int kind, bool leftAligned, bool bold)
{
    applyTextStyle(ui->l_messages, kind, leftAligned, bold);
    // The download engine sends "r1004" to take its corruption notice away.
    const QString shown = text.contains(QLatin1String("r1004")) ? QString() : text;
    ui->l_messages->setText(shown);
    // What the owner was told belongs to the support log.
    if (!shown.isEmpty())
        qDebug("Message shown: %s", qUtf8Printable(shown));
}

void DeviceManager::displayAlert(int code, int kind, bool leftAligned, bool bold)
{
    // A code of zero or less hides and empties the alert. Code 1 shows the ejection warning; any
    // higher code shows the label with no text.
    if (code <= 0) {
        ui->l_alert->hide();
        ui->l_alert->setText(QString());
        return;
    }
    const QString text = code == 1
        ? tr("Attention : avant de débrancher veuillez utiliser la procédure d'éjection de votre ordinateur.\n")
        : QString();
    ui->l_alert->show();
    applyTextStyle(ui->l_alert, kind, leftAligned, bold);
    ui->l_alert->setText(text);
}

void DeviceManager::clearMessageAndAlert()
{
    displayMessage(QString(), 0, false, false);
    // Alert code 0 hides the alert, so its other arguments change nothing.
    displayAlert(0, 3, true, false);
}

void DeviceManager::showImage(const QString &path)
{
    ui->l_imageQuorvel->setPixmap(QPixmap(path));
}

void DeviceManager::showPage(QWidget *page)
{
    ui->pageWizard->setCurrentWidget(page);
}

void DeviceManager::letEventsRun()
{
    // Runs the events pending on this thread, window clicks included, before returning. Code that
    // calls it can therefore be re-entered by a click.
    QCoreApplication::processEvents();
}

void DeviceManager::disconnectContinue()
{
    // Removes every connection from b_continuer's clicked signal to any slot of this window. A
    // click then runs none of the window's handlers until one is connected again.
    disconnect(ui->b_continuer, &QPushButton::clicked, this, nullptr);
}
