// The three POI buttons against the simulated services: transfer of the new POIs, clearing
// the device's POI file, downloading the account's POIs, the question boxes, and the POI
// buttons after a new detection.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "folderstate.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "ui/devicemanager.h"
#include "app/messagesmanager.h"
#include "utf8text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Each slot starts its own harness. The question and information hooks write into the members
// below, so startVisit resets them before every use.
class TestPois : public QObject
{
    Q_OBJECT

private slots:
    void transferNewPois();
    void transferWithoutNewPoi();
    void clearConfirmedOrAbandoned_data();
    void clearConfirmedOrAbandoned();
    void clearRefusedWhenTheBackupFails();
    void transferThenClear();
    void clearedPoisOutliveLaterVisits_data();
    void clearedPoisOutliveLaterVisits();
    void downloadFromTheAccount_data();
    void downloadFromTheAccount();
    void manyPoisOnSlowServices();
    void buttonsOfThePreviousDeviceAreGone();
    void noPoiActionWithoutADevice_data();
    void noPoiActionWithoutADevice();
    void backupGenerations_data();
    void backupGenerations();
    void realQuestionBox();

private:
    // The first device of the scenario with this POI file, detected and resting at 6/0;
    // the question boxes answered with *answer and recorded in m_questions.
    bool startVisit(DetectionHarness &harness, const QByteArray &poiFile, const QString &extraIni = QString());
    // Every question box the window asks, in order, each as the window built it.
    QList<QuestionBox> m_questions;
    // The button index every question returns: 0 is the first button, and -1 stands for a closed
    // box. It is read when the question is asked, so tests set it before clicking.
    int m_answer = -1;
    // The text of every information box the window shows, in order.
    QStringList m_informations;
};

namespace {

// Four lines, but the last already carries TRANSFER=true, so only Rue A, B and C are new and a
// transfer sends three.
const QByteArray threeNewPois = "TYPE=POI;FIX_SEC=1331200000;LAT=48.8566;LON=2.3522;RNAME=Rue A\n"
                                "TYPE=POI;FIX_SEC=1331200100;LAT=45.5;LON=4.8;RNAME=Rue B\n"
                                "TYPE=POI;FIX_SEC=1331200200;LAT=43.3;LON=5.4;RNAME=Rue C\n"
                                "TYPE=POI;FIX_SEC=1331200300;LAT=44.8;LON=-0.57;RNAME=Rue D;TRANSFER=true\n";
// The same four POIs all marked: what the backup holds after a transfer, and a device file with
// nothing new to send.
const QByteArray threeMarked = "TYPE=POI;FIX_SEC=1331200000;LAT=48.8566;LON=2.3522;RNAME=Rue A;TRANSFER=true\n"
                               "TYPE=POI;FIX_SEC=1331200100;LAT=45.5;LON=4.8;RNAME=Rue B;TRANSFER=true\n"
                               "TYPE=POI;FIX_SEC=1331200200;LAT=43.3;LON=5.4;RNAME=Rue C;TRANSFER=true\n"
                               "TYPE=POI;FIX_SEC=1331200300;LAT=44.8;LON=-0.57;RNAME=Rue D;TRANSFER=true\n";

// The count fills %1. transferText(3) starts with "3 points d'intérêt".
QString transferText(int count)
{
    return utf8("%1 points d'intérêt ont été correctement transférés,\n vous pouvez accéder à votre compte sur "
                "notre site pour visualiser et gérer vos points d'intérêt")
        .arg(count);
}

// Raw UTF-8 bytes, turned into a QString through utf8() where they are compared. The text ends
// with two line breaks.
const char *const clearedText = "Le fichier des points d'intérêt a été correctement effacé.\n"
                                "Il sera recréé automatiquement lorsque vous signalerez un nouveau point d'intérêt\n"
                                "Une copie de sécurité a été effectuée sous le nom de poi.bkp.\n\n";

// Collects the caption argument of each SendOnePoi request, in the order the simulated services
// received them.
QStringList captionsSent(const DetectionHarness &harness)
{
    QStringList captions;
    for (const SimRequestRecord &record : harness.calls(QStringLiteral("SendOnePoi")))
        captions << DetectionHarness::argument(record, QStringLiteral("caption"));
    return captions;
}

// The title, the text, then each button as "text | tool tip", with " | reject" for its role.
QStringList questionAsked(const QuestionBox &question)
{
    // A button with no tool tip still keeps its separator: Abandon with the reject role reads
    // "Abandon |  | reject".
    QStringList lines{ question.title, question.text };
    for (const QuestionBox::Button &button : question.buttons)
        lines << button.text + QStringLiteral(" | ") + button.toolTip + (button.reject ? QStringLiteral(" | reject") : QString());
    return lines;
}

QColor messageColour(WindowDriver &driver)
{
    // Reads WindowText from the label's current colour group.
    return driver.label(QStringLiteral("l_messages"))->palette().color(QPalette::WindowText);
}


} // namespace

// Returns false at the first step that fails, so the caller's QVERIFY stops the slot before
// anything is clicked.
bool TestPois::startVisit(DetectionHarness &harness, const QByteArray &poiFile, const QString &extraIni)
{
    if (!harness.loadDevice(DetectionHarness::defaultDevice()))
        return false;
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020))
        .withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 4000)
        .withMapFile(QStringLiteral("FR-1200-p.stm"), 5000);
    // Only a non-null array writes a POI file, so QByteArray() leaves the volume without one.
    if (!poiFile.isNull())
        harness.volume().withPoiFile(poiFile);
    harness.extraIni = extraIni;
    if (!harness.start() || !harness.detect())
        return false;
    DeviceManager *window = harness.window();
    // The same test object serves every slot and data row, so recordings and the answer from an
    // earlier row are dropped first.
    m_questions.clear();
    m_informations.clear();
    m_answer = -1;
    // The hooks replace the real boxes. Each question is recorded and answered with m_answer as it
    // stands at that moment.
    window->askQuestion = [this](const QuestionBox &question) {
        m_questions << question;
        return m_answer;
    };
    window->showInformation = [this](const QString &text) { m_informations << text; };
    // Nothing to update: the visit rests where the owner can use the POI buttons.
    if (appContext().workflow->phase != 6) {
        appContext().workflow->moveTo(6, 0);
        window->runEngine();
    }
    // The log is emptied so calls() and methods() show only the requests made by the test's own
    // actions.
    harness.sim().clearLog();
    // True only when the visit rests at phase 6, step 0.
    return appContext().workflow->phase == 6 && appContext().workflow->step == 0;
}

void TestPois::transferNewPois()
{
    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    QVERIFY(driver.isEnabled(QStringLiteral("b_transferPois")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_clearPoiFile")));

    driver.click(QStringLiteral("b_transferPois"));
    // The text is there before the services answer.
    QCOMPARE(driver.text(QStringLiteral("l_messages")), transferText(3));
    QCOMPARE(messageColour(driver), QColor(255, 127, 0));
    QVERIFY(driver.label(QStringLiteral("l_messages"))->alignment() & Qt::AlignLeft);
    // Three requests are counted at once, one per unmarked POI. The marked Rue D is not sent.
    QCOMPARE(appContext().adminServer->soaprequests, 3);
    QVERIFY(DetectionHarness::waitUntilQuiet());

    QCOMPARE(captionsSent(harness),
             (QStringList{ QStringLiteral("Rue A"), QStringLiteral("Rue B"), QStringLiteral("Rue C") }));
    const SimRequestRecord second = harness.calls(QStringLiteral("SendOnePoi")).at(1);
    // The second request's arguments in the order sent. Latitude and longitude carry ten decimals:
    // 45.5 becomes 45.5000000000.
    QCOMPARE(DetectionHarness::arguments(second),
             (QStringList{ QStringLiteral("device_id=1001"), QStringLiteral("person_id=0"),
                           QStringLiteral("caption=Rue B"), QStringLiteral("latitude=45.5000000000"),
                           QStringLiteral("longitude=4.8000000000"), QStringLiteral("poi_type=48"),
                           QStringLiteral("poi_time=1331200100"), QStringLiteral("speed=0"),
                           QStringLiteral("direction=0"), QStringLiteral("lang_id=2") }));
    // Two POIs were already in the account for this device, and the three sent add to them.
    QCOMPARE(harness.sim().devicePois(DetectionHarness::imei()).size(), 2 + 3);
    // The device's file is left as it is; the backup carries the marks.
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), threeNewPois);
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.bkp")), threeMarked);
    // After the transfer nothing new is left, so transfer is disabled and the entries flag is
    // false, while clear stays available.
    QVERIFY(!driver.isEnabled(QStringLiteral("b_transferPois")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_clearPoiFile")));
    QVERIFY(!appContext().poiFileHasEntries);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), transferText(3));
}

void TestPois::transferWithoutNewPoi()
{
    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeMarked));
    WindowDriver &driver = harness.driver();

    driver.click(QStringLiteral("b_transferPois"));
    // With every line marked, the message is shown at once and no request is counted or sent.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Aucun nouveau point d'intérêt' n'a été trouvé pour le transfert"));
    QCOMPARE(appContext().adminServer->soaprequests, 0);
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(harness.methods(), QStringList());
    QVERIFY(!driver.isEnabled(QStringLiteral("b_transferPois")));
}

void TestPois::clearConfirmedOrAbandoned_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");

    // The answer is the button index: 0 is "Effacer le fichier", 1 is "Abandon", and -1 is a box
    // closed without a button.
    QTest::newRow("Effacer le fichier") << 0 << true;
    QTest::newRow("Abandon") << 1 << false;
    QTest::newRow("box closed") << -1 << false;
}

void TestPois::clearConfirmedOrAbandoned()
{
    QFETCH(int, answer);
    QFETCH(bool, cleared);

    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    // The comments of an earlier service error do not follow the next message.
    appContext().messages->comments = QStringLiteral("old comment");
    const QString messageBefore = driver.text(QStringLiteral("l_messages"));
    m_answer = answer;
    driver.click(QStringLiteral("b_clearPoiFile"));

    // Exactly one question is asked, whichever answer it gets. The second button carries the
    // reject role.
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(questionAsked(m_questions.first()),
             (QStringList{ utf8("Effacement du fichier des points d'intérêt (poi.vq)."),
                           utf8("Les POI* enregistrés sur votre compte pour cet appareil seront effacés.\n\n"
                                "Etes-vous sur de vouloir effacer les POI de votre appareil"),
                           QStringLiteral("Effacer le fichier | "), QStringLiteral("Abandon |  | reject") }));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // On abandon or close nothing changes: no request, the same file, no backup, the account's two
    // POIs, both buttons enabled and the same message.
    if (!cleared) {
        QCOMPARE(harness.methods(), QStringList());
        QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), threeNewPois);
        QVERIFY(!harness.volume().exists(QStringLiteral("poi.bkp")));
        QCOMPARE(harness.sim().devicePois(DetectionHarness::imei()).size(), 2);
        QVERIFY(driver.isEnabled(QStringLiteral("b_clearPoiFile")));
        QVERIFY(driver.isEnabled(QStringLiteral("b_transferPois")));
        QCOMPARE(driver.text(QStringLiteral("l_messages")), messageBefore);
        return;
    }
    // A confirmed clear leaves poi.vq holding ";" and puts the original bytes, unmarked, in
    // poi.bkp.
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), QByteArray(";"));
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.bkp")), threeNewPois);
    // The account is emptied by a single SendOnePoi whose caption is "removePois", with poi_time
    // 48 and lang_id 0. The POIs themselves are not sent.
    QCOMPARE(captionsSent(harness), QStringList{ QStringLiteral("removePois") });
    const SimRequestRecord removal = harness.calls(QStringLiteral("SendOnePoi")).first();
    QCOMPARE(DetectionHarness::argument(removal, QStringLiteral("poi_time")), QStringLiteral("48"));
    QCOMPARE(DetectionHarness::argument(removal, QStringLiteral("lang_id")), QStringLiteral("0"));
    QCOMPARE(harness.sim().devicePois(DetectionHarness::imei()).size(), 0);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), utf8(clearedText));
    // The success message of a clear is shown in orange, not in the red used for the failed clear.
    QCOMPARE(messageColour(driver), QColor(255, 127, 0));
    // The idle step offers the clear again for the file holding ";", never the transfer.
    QVERIFY(!driver.isEnabled(QStringLiteral("b_transferPois")));
}

void TestPois::clearRefusedWhenTheBackupFails()
{
    DetectionHarness harness;
    // A folder where the backup goes: the POI file cannot be saved, so it is kept.
    harness.volume().withFolder(QStringLiteral("poi.bkp"));
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    m_answer = 0;
    driver.click(QStringLiteral("b_clearPoiFile"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Impossible d'effacer le fichier des points d'intéret.\nVérifiez que le fichier n'est pas protégé "
                  "en écriture ni ouvert par une autre application\n"));
    // When the backup cannot be written the file is kept whole, no request is sent, the message
    // turns red and both buttons stay enabled.
    QCOMPARE(messageColour(driver), QColor(255, 0, 0));
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), threeNewPois);
    QCOMPARE(harness.methods(), QStringList());
    QVERIFY(driver.isEnabled(QStringLiteral("b_clearPoiFile")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_transferPois")));
}

void TestPois::transferThenClear()
{
    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_transferPois"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    m_answer = 0;
    driver.click(QStringLiteral("b_clearPoiFile"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // The clear asks the services to forget the POIs; it does not send them again.
    QCOMPARE(captionsSent(harness), (QStringList{ QStringLiteral("Rue A"), QStringLiteral("Rue B"),
                                                  QStringLiteral("Rue C"), QStringLiteral("removePois") }));
    QCOMPARE(harness.sim().devicePois(DetectionHarness::imei()).size(), 0);
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), QByteArray(";"));
}

void TestPois::clearedPoisOutliveLaterVisits_data()
{
    // What the owner does on the next visit, with nothing new on the device or the account.
    QTest::addColumn<QString>("action");
    QTest::newRow("transfer") << QStringLiteral("transfer");
    QTest::newRow("clear again") << QStringLiteral("clear");
    QTest::newRow("download this device's POIs") << QStringLiteral("download");
}

void TestPois::clearedPoisOutliveLaterVisits()
{
    QFETCH(QString, action);

    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    m_answer = 0;
    harness.driver().click(QStringLiteral("b_clearPoiFile"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The first clear has put the original POIs in poi.bkp; the next visit must not replace them.
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.bkp")), threeNewPois);

    // The device is detected again, as when it is plugged in once more.
    harness.driver().button(QStringLiteral("b_lancerDetection"))->setEnabled(true);
    QVERIFY(harness.detect());
    DeviceManager *window = harness.window();
    // The updates on offer are held: the visit rests where the POI buttons are.
    appContext().workflow->moveTo(6, 0);
    window->runEngine();
    if (action == QLatin1String("transfer")) {
        window->poisTransfer();
    } else if (action == QLatin1String("clear")) {
        window->clearPoiFile();
    } else {
        // Answer 2 picks the third button, which loads only this device's POIs.
        m_answer = 2;
        window->downloadPoiFile();
    }
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // Rewriting ";" with ";" changes nothing: the backup still holds the cleared POIs.
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), QByteArray(";"));
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.bkp")), threeNewPois);
}

void TestPois::downloadFromTheAccount_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("privacy");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QByteArray>("poiFile");

    // Expected device POIs as the download writes them: ten decimals, altitude, track, type and
    // description, each marked for transfer. \xe9 is a single Latin-1 byte in the street name.
    const QByteArray device = "TYPE=POI;FIX_SEC=1331200000;LAT=48.8566000000;LON=2.3522000000;ALT=90;TRACK=50;"
                              "RNAME=Rue de Rivoli;POITYPE=Radar;DESC=Radar fixe;TRANSFER=true\n"
                              "TYPE=POI;FIX_SEC=1331203600;LAT=45.7640000000;LON=4.8357000000;ALT=180;TRACK=70;"
                              "RNAME=Avenue de la R\xe9publique;POITYPE=Feu;DESC=Feu rouge;TRANSFER=true\n";
    const QByteArray account = "TYPE=POI;FIX_SEC=1330000000;LAT=47.2184000000;LON=-1.5536000000;ALT=0;TRACK=50;"
                               "RNAME=Quai de la Fosse;POITYPE=Radar;DESC=POI du compte;TRANSFER=true\n";
    // Answer 0 asks with privacy "p" and reference 501 and gets the account's POI before the
    // device's. Answer 2 asks with "d" and the device id 1001. An empty privacy marks the rows
    // where nothing is asked.
    QTest::newRow("all the account's POIs") << 0 << "p" << "501" << account + device;
    QTest::newRow("this device's POIs") << 2 << "d" << "1001" << device;
    QTest::newRow("Abandon") << 1 << "" << "" << QByteArray();
    QTest::newRow("box closed") << -1 << "" << "" << QByteArray();
}

void TestPois::downloadFromTheAccount()
{
    QFETCH(int, answer);
    QFETCH(QString, privacy);
    QFETCH(QString, reference);
    QFETCH(QByteArray, poiFile);

    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    m_answer = answer;
    driver.click(QStringLiteral("b_downloadPois"));

    QCOMPARE(m_questions.size(), 1);
    // The box lists "all", then Abandon, then "this device", and the answer is a position in that
    // list. That is why 2 selects this device.
    QCOMPARE(questionAsked(m_questions.first()),
             (QStringList{ utf8("Téléchargement du fichier des points d'intéret (POI*)"),
                           utf8("Etes-vous sur de vouloir télécharger les POI* sur votre appareil\n Le fichier "
                                "actuel sera sauvegardé dans le dossier exchange en poi.bkp "),
                           utf8("Télécharger tous les POI* | Télécharge les POI* de tous les appareils d'un client"),
                           QStringLiteral("Abandon |  | reject"),
                           utf8("Télécharger les POI* de cet appareil | Télécharge uniquement les POI* enregistrés "
                                "sur l'appareil connecté") }));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // Abandoned or closed: no request, the file untouched and no information box.
    if (privacy.isEmpty()) {
        QCOMPARE(harness.methods(), QStringList());
        QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), threeNewPois);
        QCOMPARE(m_informations, QStringList());
        return;
    }
    const QList<SimRequestRecord> calls = harness.calls(QStringLiteral("GetPois"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(DetectionHarness::arguments(calls.first()),
             (QStringList{ QStringLiteral("reference_id=") + reference, QStringLiteral("privacy=") + privacy,
                           QStringLiteral("lang_id=2") }));
    // The downloaded POIs replace poi.vq, and the file held before goes to poi.bkp unchanged.
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), poiFile);
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.bkp")), threeNewPois);
    QCOMPARE(m_informations, QStringList{ utf8("Le fichier des POI (poi.vq) a été correctement téléchargé") });
}

void TestPois::manyPoisOnSlowServices()
{
    // Each POI is answered slowly but well within the time allowed (300 ms of 3 s, a margin
    // that a slow machine keeps); the requests that wait for a connection must not count that
    // wait, which for the last of a hundred is longer than the limit.
    QByteArray poiFile;
    const int count = 100;
    for (int i = 0; i < count; ++i)
        poiFile += QStringLiteral("TYPE=POI;FIX_SEC=%1;LAT=45.%2;LON=4.8;RNAME=Rue %2\n").arg(1331200000 + i).arg(i).toLatin1();
    DetectionHarness harness;
    // The extra setting gives each transfer request a 3000 ms limit.
    QVERIFY(startVisit(harness, poiFile, QStringLiteral("transfer_timeout_ms=3000\n")));
    // The fault makes the simulated services wait 300 ms before answering every SendOnePoi.
    QVERIFY(harness.sim().addFault(QStringLiteral("SendOnePoi:delay=300")));
    WindowDriver &driver = harness.driver();

    driver.click(QStringLiteral("b_transferPois"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    const QList<SimRequestRecord> calls = harness.calls(QStringLiteral("SendOnePoi"));
    // All 100 requests must arrive and each must get status 200, so none may be cut off by the
    // limit.
    QCOMPARE(calls.size(), count);
    for (const SimRequestRecord &record : calls)
        QCOMPARE(record.status, 200);
    QCOMPARE(harness.sim().devicePois(DetectionHarness::imei()).size(), 2 + count);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), transferText(count));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
    // After the long transfer the device's status is still "r", and quitting or picking another
    // device are allowed again.
    QCOMPARE(appContext().device->status, QStringLiteral("r"));
}

void TestPois::buttonsOfThePreviousDeviceAreGone()
{
    // A device without serial numbers rests with "Relancer la détection" offered.
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    // The identity holds only a build, with no ICCID or IMEI, yet the POI file on the volume is
    // enough to enable the POI buttons.
    harness.volume().withIdentity("BUILD=230020\n").withPoiFile(threeNewPois);
    QVERIFY(harness.start());
    QVERIFY(harness.detect());
    WindowDriver &driver = harness.driver();
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), QStringLiteral("Relancer la détection"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_transferPois")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_clearPoiFile")));

    // The next device has no POI file.
    QVERIFY(QFile::remove(harness.volume().path(QStringLiteral("poi.vq"))));
    QVERIFY(harness.detect());
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), QStringLiteral("Relancer la détection"));
    // The second detection must disable the buttons the first one enabled and reset the entries
    // flag.
    QVERIFY(!driver.isEnabled(QStringLiteral("b_transferPois")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_clearPoiFile")));
    QVERIFY(!appContext().poiFileHasEntries);
}

void TestPois::noPoiActionWithoutADevice_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("Connecter un appareil") << QStringLiteral("another device");
    QTest::newRow("a detection that finds none") << QStringLiteral("detection");
    QTest::newRow("device removed") << QStringLiteral("removed");
    QTest::newRow("device removed before the answer") << QStringLiteral("removed before the answer");
}

void TestPois::noPoiActionWithoutADevice()
{
    QFETCH(QString, situation);

    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    WindowDriver &driver = harness.driver();
    DeviceManager *window = harness.window();
    const QString root = harness.volume().root();
    const QStringList poiButtons{ QStringLiteral("b_transferPois"), QStringLiteral("b_clearPoiFile"),
                                  QStringLiteral("b_downloadPois") };
    for (const QString &button : poiButtons)
        QVERIFY2(driver.isEnabled(button), qPrintable(button));
    // Every question answered with its first button: clear the file, load all the POIs.
    m_answer = 0;
    // A removed device leaves its mount point behind, empty.
    auto removeDevice = [&root] { return QDir(root).removeRecursively() && QDir().mkpath(root); };

    if (situation == QLatin1String("removed before the answer")) {
        // With GetPois delayed by 500 ms, the device is removed while the download waits for its
        // answer.
        QVERIFY(harness.sim().addFault(QStringLiteral("GetPois:delay=500")));
        window->downloadPoiFile();
        QVERIFY(removeDevice());
        QVERIFY(DetectionHarness::waitUntilQuiet());
        QCOMPARE(harness.calls(QStringLiteral("GetPois")).size(), 1);
        // The late answer writes nothing to the emptied mount point, shows no information box and
        // asks the owner to start again.
        QCOMPARE(folderState(root), QStringList());
        QCOMPARE(m_informations, QStringList());
        QCOMPARE(driver.text(QStringLiteral("l_messages")),
                 utf8("Impossible d'accéder à l'appareil veuillez recommencer toute l'opération\n"));
        return;
    }
    if (situation == QLatin1String("another device")) {
        driver.click(QStringLiteral("b_autreAppareil"));
    } else if (situation == QLatin1String("detection")) {
        QVERIFY(removeDevice());
        driver.button(QStringLiteral("b_lancerDetection"))->setEnabled(true);
        QVERIFY(harness.detect());
    } else {
        QVERIFY(removeDevice());
    }
    // In the plain "removed" case nothing reacts to the removal, so the buttons are checked only
    // after the calls below.
    if (situation != QLatin1String("removed")) {
        for (const QString &button : poiButtons)
            QVERIFY2(!driver.isEnabled(button), qPrintable(button));
    }
    // The folder's state before the calls, so any file the calls create or change would show in
    // the comparison.
    const QStringList before = folderState(root);
    harness.sim().clearLog();

    // Called as a click would, whatever the buttons show.
    window->poisTransfer();
    window->clearPoiFile();
    window->downloadPoiFile();
    QVERIFY(DetectionHarness::waitUntilQuiet());

    QCOMPARE(folderState(root), before);
    QCOMPARE(harness.methods(), QStringList());
    QCOMPARE(m_informations, QStringList());
    for (const QString &button : poiButtons)
        QVERIFY2(!driver.isEnabled(button), qPrintable(button));
}

void TestPois::backupGenerations_data()
{
    // The owner's three POI actions in every order on one visit.
    QTest::addColumn<QStringList>("actions");
    const QString transfer = QStringLiteral("transfer");
    const QString clear = QStringLiteral("clear");
    const QString load = QStringLiteral("load");
    QTest::newRow("transfer, clear, load") << QStringList{ transfer, clear, load };
    QTest::newRow("transfer, load, clear") << QStringList{ transfer, load, clear };
    QTest::newRow("clear, transfer, load") << QStringList{ clear, transfer, load };
    QTest::newRow("clear, load, transfer") << QStringList{ clear, load, transfer };
    QTest::newRow("load, transfer, clear") << QStringList{ load, transfer, clear };
    QTest::newRow("load, clear, transfer") << QStringList{ load, clear, transfer };
    QTest::newRow("load, clear, load, clear") << QStringList{ load, clear, load, clear };
}

void TestPois::backupGenerations()
{
    QFETCH(QStringList, actions);

    DetectionHarness harness;
    QVERIFY(startVisit(harness, threeNewPois));
    DeviceManager *window = harness.window();
    FixtureVolume &volume = harness.volume();
    // The POI lines of a file, without the transfer marks and the line ends.
    auto poisOf = [](const QByteArray &bytes) {
        QStringList pois;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("TYPE=POI"))
                pois << QString::fromLatin1(QByteArray(line).replace(";TRANSFER=true", ""));
        }
        return pois;
    };
    // held tracks the last POIs the device carried. It starts from the fixture's four.
    QStringList held = poisOf(threeNewPois);

    for (const QString &action : actions) {
        // Each action starts from what the device holds after the one before.
        const QStringList before = poisOf(volume.readFile(QStringLiteral("poi.vq")));
        // After a clear the device holds only ";", so held keeps the POIs from before the clear.
        if (!before.isEmpty())
            held = before;
        if (action == QLatin1String("transfer")) {
            window->poisTransfer();
        } else if (action == QLatin1String("clear")) {
            m_answer = 0;
            window->clearPoiFile();
        } else {
            m_answer = 0;
            window->downloadPoiFile();
        }
        QVERIFY(DetectionHarness::waitUntilQuiet());
        // The POIs the device held last are on it or in one of the two backups.
        const QStringList kept = poisOf(volume.readFile(QStringLiteral("poi.vq")))
            + poisOf(volume.readFile(QStringLiteral("poi.bkp")))
            + poisOf(volume.readFile(QStringLiteral("poi.bkp.1")));
        for (const QString &poi : std::as_const(held))
            QVERIFY2(kept.contains(poi), qPrintable(action + QStringLiteral(" lost ") + poi));
        // And the device's first POIs, which the account never had whole, survive the three
        // actions in every order. (Two generations do not cover more: a longer visit may
        // replace them, once the last ones held are safe.)
        if (actions.size() <= 3) {
            for (const QString &poi : poisOf(threeNewPois))
                QVERIFY2(kept.contains(poi), qPrintable(action + QStringLiteral(" lost ") + poi));
        }
    }
}

void TestPois::realQuestionBox()
{
    DetectionHarness harness;
    QVERIFY(harness.start());
    DeviceManager *window = harness.window();
    QuestionBox question;
    question.title = QStringLiteral("Titre");
    question.text = QStringLiteral("Texte");
    question.buttons = { { QStringLiteral("Un"), QStringLiteral("Aide un"), false },
                         { QStringLiteral("Abandon"), QString(), true },
                         { QStringLiteral("Trois"), QStringLiteral("Aide trois"), false } };

    QStringList seen;
    // The poll checks every 10 ms because askQuestion blocks in a modal box; the timer still fires
    // from the box's own event loop.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops as soon as the box is found, so the box is read and answered only once.
        poll.stop();
        seen << box->windowTitle() << box->text() << QString::number(int(box->icon()))
             << QString::number(int(box->layout()->sizeConstraint())) << QString::number(int(box->parent() == window));
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons)
            seen << button->text() + QLatin1Char('/') + QString::number(int(box->buttonRole(button))) + QLatin1Char('/')
                    + button->toolTip();
        for (QAbstractButton *button : buttons) {
            // Clicking "Trois" must return 2, its index in question.buttons, whatever order the
            // box gives its own buttons.
            if (button->text() == QLatin1String("Trois"))
                button->click();
        }
    });
    poll.start();
    const int answer = window->askQuestion(question);

    QCOMPARE(answer, 2);
    QCOMPARE(seen.mid(0, 5), (QStringList{ QStringLiteral("Titre"), QStringLiteral("Texte"),
                                           QString::number(int(QMessageBox::Question)),
                                           QString::number(int(QLayout::SetFixedSize)), QStringLiteral("1") }));
    // Only the count of buttons is checked by position. Each button is then found by content,
    // because its place in box->buttons() is not checked.
    QCOMPARE(seen.mid(5).size(), 3);
    QVERIFY(seen.contains(QStringLiteral("Un/%1/Aide un").arg(int(QMessageBox::ActionRole))));
    // The reject flag turns into RejectRole and the other buttons into ActionRole. An empty tool
    // tip leaves nothing after the last slash.
    QVERIFY(seen.contains(QStringLiteral("Abandon/%1/").arg(int(QMessageBox::RejectRole))));
    QVERIFY(seen.contains(QStringLiteral("Trois/%1/Aide trois").arg(int(QMessageBox::ActionRole))));
}

QTEST_MAIN(TestPois)
#include "tst_pois.moc"
