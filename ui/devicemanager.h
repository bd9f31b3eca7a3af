#pragma once

#include <QDate>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "app/account.h"
#include "app/workflow.h"
#include "download/backgroundwork.h"

#include <functional>
#include <memory>

class QApplication;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QScrollArea;
class Resource;
class VolumeWatcher;

namespace Ui {
class DeviceManager;
}

// A modal question asked to the owner: a title, a text and buttons in order.
struct QuestionBox
{
    QString title;
    QString text;
    struct Button {
        QString text;
        QString toolTip;
        bool reject = false;
    };
    QList<Button> buttons;
};

// The program's only window. It draws what the workflow below it reports and runs the
// workflow engine: every operation is a walk through (phase, step) positions.
class DeviceManager : public QMainWindow
{
    Q_OBJECT

public:
    explicit DeviceManager(QWidget *parent = nullptr);
    ~DeviceManager() override;

    void connectControls(QApplication *application);
    void resetControls();
    void askForRedetection();
    void setProgressValue(int percent);
    // The POI buttons as the detected device allows: none without a device, the transfer
    // only for new POIs, the clear only for a device that has a POI file.
    void updatePoiButtons();
    void hideTransferLabels();
    void clearTransferLabels();

    // Workflow engine.
    void runEngine();
    // True while a step's work is running (for example a copy that lets window events through).
    bool engineBusy() const { return m_engineDepth > 0; }
    // True when a click must not move the workflow now.
    bool userActionBlocked() const;

    // Detection and status pages.
    void startChecks();
    void showDetectedDevice();
    void applyDeviceType();
    void showUnidentified();
    void showStatusPage();
    void showSerialNotFound();
    // Ends a run on a status that leads nowhere with a new detection offered.
    void offerDetectionAgain();
    void checkResources();
    void refreshResourceStatus(const QString &typeWord);
    // What a resource's version line says, from its update state, its files and the device.
    struct VersionFacts {
        bool isProgram = false;
        QString installedText;
        QString offeredRelease;
        int state = 0;
        // The download and the package's file on the device exist.
        bool partial = false;
        bool deviceFile = false;
        int installedBuild = 0;
        int offeredBuild = 0;
        int deviceBuild = 0;
        QString deviceStatus;
        QString fileName;
        bool fileNameAccepted = true;
        bool tooLargeForVolume = false;
    };
    struct VersionLine {
        QString text;
        bool buttonShown = false;
        bool buttonEnabled = false;
    };
    static VersionLine versionLine(const VersionFacts &facts);
    void requestResourceDetails();

    // Registration.
    void showRegistrationPage();
    void sendRegistration();
    // The signature of the owner's account links (also masked in the support log).
    QString accountSignature() const;

    // Certificate page steps.
    void showCertificatePage();
    void finishCertificateDownload();
    void failCertificateDownload();
    void showCertificateOpened();
    // The data directory as the owner's desktop names it, for the certificate messages.
    QString certificateFolderText() const;

    // Updates.
    void showTwoStepInstructions();
    void launchNewManager();
    // True while the downloaded manager package is being checked (its digest, its signature).
    bool checkingNewManager() const { return !m_signatureReply.isNull() || m_fileWork.isRunning(); }
    // The transfer's figures; remainingMs, when known ahead (a copy spread over time), gives the
    // time left instead of the pace so far.
    void showTransferProgress(const QString &title, qint64 total, float startPercent,
                              float currentPercent, qint64 elapsedMs, qint64 remainingMs = -1);
    static QString formatKo(qint64 bytes);
    // The version line of a resource says that its package cannot be fetched now.
    void showResourceUnavailable(const QString &typeWord);
    // What a version line says when the services offer nothing usable for its resource.
    static QString resourceUnavailableText();

    // Devices plugged in and pulled out: from now on, a device volume that appears while the
    // window offers "Lancer la détection" is detected without a click, and the detected
    // device pulled out while resting brings back the page of a device not found.
    void watchVolumes();
    // How long the window lets a burst of volume notices settle before it looks (ms).
    static constexpr int volumeSettleMs = 300;

    Ui::DeviceManager *ui = nullptr;
    QApplication *application = nullptr;
    // The workflow's position and the owner's account, held by the application context.
    Workflow &workflow;
    Account &account;
    QString transferTitle;
    qint64 displayedEstimate = 0;
    QString certificateTemplate;
    QString runImage = QStringLiteral("://zu_run");
    QString usbImage = QStringLiteral("://zu_usb");
    QString startImage = QStringLiteral("://zu_start");
    QString detectedTitle;
    QString unidentifiedTitle;
    QString noDeviceTitle;
    // Instructions composed for a device that cannot be identified.
    QString unidentifiedInstructions;

    // Seams that tests replace: the modal question (answers the index of the pressed
    // button, -1 when closed), the information box, the desktop URL service and the
    // engine's short wait.
    std::function<int(const QuestionBox &)> askQuestion;
    std::function<void(const QString &)> showInformation;
    std::function<bool(const QUrl &)> openUrl;
    // The manager's own PDF window, for a certificate the desktop cannot open: true when it
    // shows the document.
    std::function<bool(const QString &)> showDocument;
    std::function<void(int)> sleepMs;
    // Today's date, for the registration form and the account links.
    std::function<QDate()> currentDate;

    // The window for a screen whose available area is available: where the window with its
    // title bar does not fit, its content scrolls inside a window that does; where it fits,
    // the window is the form's.
    void fitToScreen(const QRect &available);
    // The page title, and a page title naming a volume path: compose answers the title for a
    // path, which is elided in its middle when the whole title does not fit the label
    // (again when the label changes size); the tool tip then holds the whole title.
    void setPageTitle(const QString &text);
    void setPageTitleOnPath(const std::function<QString(const QString &)> &compose, const QString &path);

    // The reader vendor's download page, offered when no program opens the certificate.
    QUrl readerPageUrl() const;
    // Seams of the manager's own update: the detached start of a verified package (true
    // when it started) and the request to quit that follows it.
    std::function<bool(const QString &)> startProcess = &DeviceManager::startDetachedProcess;
    std::function<void()> quitApplication = &DeviceManager::quitAfterPendingEvents;

protected:
    // Closing during a download or a copy asks first.
    void closeEvent(QCloseEvent *event) override;

public slots:
    void executeDownload();
    void restartCopyAfterError();
    void displayAlert(int code, int kind = 3, bool leftAligned = true, bool bold = false);
    void displayMessage(const QString &text, int kind = 0, bool leftAligned = false, bool bold = false);
    void connecterAutreAppareil();
    void populateCountries(const QList<Country> &countries);
    void terminate2StepsUpdate();
    void miseAjourProgramme();
    void miseAjourGeoMap();
    void downloadCertificate();
    void openCertificate();
    void downloadReader();
    void returnCertificate();
    void pageCertificate();
    void poisTransfer();
    void linkToSite();
    void linkToAccount(int mode = 0);
    void linkToFirmwareUpdates();
    void clearPoiFile();
    void downloadPoiFile();
    void downloadQzm();
    void continueRegistration();

private slots:
    void detecter();
    void enregistrement();
    void validationEnregistrement();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Draws what the workflow reports and runs the engine when it asks.
    void observeWorkflow();
    void buildWindow();
    // Fits the window to its screen now and whenever it moves to another one.
    void followScreen();
    void elidePageTitle();
    // One step of the workflow; answers false when the position is not one the engine knows.
    bool runStep();
    bool runDetectionStep();
    bool runStatusStep();
    bool runUpdateStep();
    bool runRegistrationStep();
    bool runCertificateStep();
    bool runIdleStep();
    void showImage(const QString &path);
    void showPage(QWidget *page);
    void letEventsRun();
    void clearMessageAndAlert();
    void applyTextStyle(QLabel *label, int kind, bool leftAligned, bool bold);
    void disconnectContinue();
    // The update buttons: mark the resource as asked for and start phase 3.
    void requestUpdate(Resource *resource, QPushButton *button, QLabel *versionLabel, const QString &text);
    // True while a POI action must not touch the POI file.
    bool poiActionBlocked() const;
    // True, with the owner told and the POI buttons updated, when no detected device is
    // there for a POI action to write to.
    bool poiDeviceGone();
    // askQuestion, counted so that nothing starts behind an open question.
    int ask(const QuestionBox &question);
    // What the window does when volumes came or went.
    void volumesChanged();
    // True while a detection may start without a click.
    bool mayDetectByItself() const;
    // The two-step update waits for its device: when it comes back on another volume, the
    // update follows it there.
    void followDeviceBackElsewhere(const QStringList &deviceVolumes);
    // Self-update: the package's name was refused, its signature arrived, the launch.
    bool managerPackageNamed();
    void signatureReceived(QNetworkReply *reply);
    void startVerifiedManager(const QString &path);
    void refuseNewManager(const QString &text, const QString &path);
    static bool startDetachedProcess(const QString &program);
    static void quitAfterPendingEvents();

    std::function<QString(const QString &)> m_composeTitle;
    QString m_titlePath;
    QScrollArea *m_scrollArea = nullptr;
    QSize m_formMinimum;
    QSize m_formMaximum;
    int m_engineDepth = 0;
    int m_questionDepth = 0;
    std::unique_ptr<VolumeWatcher> m_volumeWatcher;
    QTimer m_volumeSettle;
    // The device volumes present when the window last looked.
    QStringList m_deviceVolumes;
    // Holds on pendingRequest taken while the owner must confirm (two-step update).
    int m_confirmationHolds = 0;
    QNetworkAccessManager *m_signatureNetwork = nullptr;
    QPointer<QNetworkReply> m_signatureReply;
    // Takes the digests of the whole downloads the decision checks on another thread; true
    // when the engine waits for them.
    bool takeDigestsAside();
    // The self-update's checks, once read on another thread.
    void checkNewManager(const QString &path, bool intact);
    void verifySignature(const QString &path, const QByteArray &signature);
    void finishSignatureCheck(int result, const QString &path);
    // Long readings of files (digests, signatures) off the window's thread. Declared last: it
    // stops and waits for its thread before anything it reports to goes.
    BackgroundWork m_fileWork;
};
