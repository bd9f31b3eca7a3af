#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "download/backgroundwork.h"

#include <functional>

class QApplication;
class QDomNode;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class Resource;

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

// The program's only window. It also holds the workflow position and runs the workflow
// engine: every operation is a walk through (phase, step) positions.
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
    void setListeTexte(const QString &text);
    void hideTransferLabels();
    void clearTransferLabels();

    // Workflow engine.
    void runEngine();
    void pendingRequestDone();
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

    Ui::DeviceManager *ui = nullptr;
    QApplication *application = nullptr;
    int managerBuild = 96;
    QString managerVersion = QStringLiteral("2.8");
    int pendingUpdates = 0;
    QString transferTitle;
    qint64 displayedEstimate = 0;
    int pendingRequest = 0;
    QString certificateTemplate;
    QString runImage = QStringLiteral("://zu_run");
    QString usbImage = QStringLiteral("://zu_usb");
    QString startImage = QStringLiteral("://zu_start");
    int phase = 1;
    int step = 0;
    int userId = 0;
    QString accountLogin;
    QString accountPassword;
    int accountRole = 0;
    int sponsorRole = 0;
    int registrationMode = 0;
    QString detectedTitle;
    QString unidentifiedTitle;
    QString noDeviceTitle;
    int languageId = 2;
    // Instructions composed for a device that cannot be identified.
    QString unidentifiedInstructions;
    // Started by the checks step; a throttled copy is spread over time counted on it.
    QElapsedTimer detectionClock;

    // Seams that tests replace: the modal question (answers the index of the pressed
    // button, -1 when closed), the information box, the desktop URL service and the
    // engine's short wait.
    std::function<int(const QuestionBox &)> askQuestion;
    std::function<void(const QString &)> showInformation;
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(int)> sleepMs;
    // Today's date, for the registration form and the account links.
    std::function<QDate()> currentDate;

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
    void populateCountries(QDomNode *countries);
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

private:
    void buildWindow();
    // One step of the workflow; answers false when the position is not one the engine knows.
    bool runStep();
    bool runDetectionStep();
    bool runStatusStep();
    bool runUpdateStep();
    bool runRegistrationStep();
    bool runCertificateStep();
    bool runIdleStep();
    bool isRestingPosition() const;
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
    // Self-update: the package's name was refused, its signature arrived, the launch.
    bool managerPackageNamed();
    void signatureReceived(QNetworkReply *reply);
    void startVerifiedManager(const QString &path);
    void refuseNewManager(const QString &text, const QString &path);
    static bool startDetachedProcess(const QString &program);
    static void quitAfterPendingEvents();

    int m_engineDepth = 0;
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
