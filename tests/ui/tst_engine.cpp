// The workflow engine: its two counters, the idle positions, the slots that move it,
// positions it does not know, and clicks that arrive while a step is running.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "server/adminserver.h"
#include "detectionharness.h"
#include "recordinghttpserver.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Each private slot is a Qt Test function. The _data slots supply rows that their partners read
// with QFETCH.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void waitsWhileWorkIsOutstanding_data();
    void waitsWhileWorkIsOutstanding();
    void idlePositions_data();
    void idlePositions();
    void unlistedPositionsEndTheRun_data();
    void unlistedPositionsEndTheRun();
    void detectionWithoutDevice();
    void connectAnotherDevice();
    void returnCertificateDoesNotRunEngine();
    void updateButtonsAskForTheUpdate_data();
    void updateButtonsAskForTheUpdate();
    void certificateStepsRest_data();
    void certificateStepsRest();
    void clicksDuringAStepAreIgnored();
};

namespace {

// Builds settings text with a single volume_roots line, so a TestEnvironment given it searches
// only the folder passed in.
QString iniWithRoots(const QString &roots)
{
    return QStringLiteral("volume_roots=%1\n").arg(roots);
}

// Splits on single spaces and skips empty parts, so names("") gives an empty list and an empty
// column in the rows.
QStringList names(const char *spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A package the download host offers whole at url, its update available.
void offer(Resource *resource, const QString &fileName, const QUrl &url)
{
    resource->file_name = fileName;
    resource->size = 1000;
    resource->part_size = 0;
    resource->downloadUrl = url.toString();
    resource->setUpdateState(UpdateAvailable);
}

void setButtons(WindowDriver &driver, const QStringList &names, bool enabled)
{
    for (const QString &name : names)
        driver.control<QWidget>(name)->setEnabled(enabled);
}

} // namespace

void TestEngine::waitsWhileWorkIsOutstanding_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download in flight") << true;
    QTest::newRow("service request in flight") << false;
}

// Puts the workflow at phase 6, step 10 with either a download or a service request outstanding,
// and checks that the engine waits until that work is done before enabling the newer-version
// button.
void TestEngine::waitsWhileWorkIsOutstanding()
{
    QFETCH(bool, download);

    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    WindowDriver driver(window);
    // Phase 6, step 10 is the idle position that enables b_nouvelleVersion, as the "10 newer
    // manager" row of idlePositions shows.
    appContext().workflow->moveTo(6, 10);
    if (download)
        appContext().workflow->pendingRequest = 1;
    else
        context.adminServer->soaprequests = 2;

    // With work outstanding, this run must leave the button disabled.
    window->runEngine();
    QVERIFY(!driver.isEnabled(QStringLiteral("b_nouvelleVersion")));

    if (download) {
        // No runEngine call follows, so requestDone itself must run the engine for the button to
        // become enabled.
        appContext().workflow->requestDone();
    } else {
        // The first answer leaves one request outstanding: still nothing happens.
        --context.adminServer->soaprequests;
        // With one of the two requests still outstanding, the engine must keep waiting.
        window->runEngine();
        QVERIFY(!driver.isEnabled(QStringLiteral("b_nouvelleVersion")));
        --context.adminServer->soaprequests;
        window->runEngine();
    }
    QVERIFY(driver.isEnabled(QStringLiteral("b_nouvelleVersion")));
    QVERIFY(driver.isShown(QStringLiteral("b_nouvelleVersion")));
}

// Rows give an idle step of phase 6, the buttons it must enable and disable, and the page it must
// show (empty means not checked).
void TestEngine::idlePositions_data()
{
    QTest::addColumn<int>("idleStep");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QString>("page");

    // Step 0 enables quit and another device and disables nothing.
    QTest::newRow("0 waits for the owner") << 0 << names("b_quitter b_autreAppareil") << names("") << QString();
    QTest::newRow("2 first detection") << 2 << names("b_quitter b_lancerDetection")
                                       << names("b_autreAppareil b_continuer") << QStringLiteral("page_detection");
    QTest::newRow("3 another device") << 3 << names("b_quitter b_lancerDetection")
                                      << names("b_autreAppareil") << QStringLiteral("page_detection");
    QTest::newRow("4 serial not found") << 4 << names("b_lancerDetection")
                                        << names("b_quitter b_autreAppareil") << QString();
    QTest::newRow("5 registered, continue") << 5 << names("b_continuer")
                                            << names("b_quitter b_autreAppareil") << QString();
    QTest::newRow("6 retry") << 6 << names("b_quitter b_continuer") << names("b_autreAppareil") << QString();
    QTest::newRow("7 network failure") << 7 << names("b_quitter")
                                       << names("b_autreAppareil b_continuer b_validerEnregistrement b_lancerDetection")
                                       << QString();
    QTest::newRow("10 newer manager") << 10 << names("b_quitter b_nouvelleVersion") << names("") << QString();
}

// Sets phase 6 and the row's idle step, runs the engine, then checks the buttons, the page, the
// hidden progress bar and that the position did not move.
void TestEngine::idlePositions()
{
    QFETCH(int, idleStep);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(QString, page);

    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // Each button starts in the opposite state, so every check proves the engine set it.
    setButtons(driver, disabled, true);
    setButtons(driver, enabled, false);
    // The progress bar is shown first, so its hidden state at the end comes from the engine.
    driver.control<QWidget>(QStringLiteral("pb_telechargement"))->show();
    appContext().workflow->phase = 6;
    appContext().workflow->step = idleStep;
    window->runEngine();

    for (const QString &name : enabled)
        QVERIFY2(driver.isEnabled(name), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!driver.isEnabled(name), qPrintable(name));
    if (!page.isEmpty())
        QCOMPARE(driver.currentPage(), page);
    QVERIFY(!driver.isShown(QStringLiteral("pb_telechargement")));
    // An idle position is a resting point: the run leaves phase and step unchanged.
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, idleStep);
}

// Rows give positions the engine does not list, plus device statuses that lead nowhere.
// detectionOffered marks the rows where a new detection and quit must become enabled.
void TestEngine::unlistedPositionsEndTheRun_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("detectionOffered");

    // Phase 7 and above, phase 0, unknown step 999 and step 901 in phase 6 all end the run in
    // place.
    QTest::newRow("phase above 6") << 7 << 0 << QString() << false;
    QTest::newRow("phase 0") << 0 << 0 << QString() << false;
    QTest::newRow("unknown detection step") << 1 << 999 << QString() << false;
    QTest::newRow("failed document in idle phase") << 6 << 901 << QString() << false;
    // A status that leads nowhere leaves the owner a new detection and the quit button.
    QTest::newRow("status lookup in progress") << 2 << 0 << QStringLiteral("?") << true;
    QTest::newRow("unknown status") << 2 << 0 << QStringLiteral("Q") << true;
}

// Runs the engine from an unlisted position or a status that leads nowhere, and checks that the
// run ends there without leaving the engine busy.
void TestEngine::unlistedPositionsEndTheRun()
{
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(QString, status);
    QFETCH(bool, detectionOffered);

    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    if (!status.isEmpty())
        context.device->status = status;
    WindowDriver driver(window);
    // The quit state before the run is recorded, so rows that offer nothing accept it unchanged.
    const bool quitEnabled = driver.isEnabled(QStringLiteral("b_quitter"));
    appContext().workflow->phase = phase;
    appContext().workflow->step = step;
    window->runEngine();
    // The run ended where it was; only a status that leads nowhere enables a new detection and quit.
    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    // For example, a row with detectionOffered must end with quit enabled even if it started
    // disabled.
    QCOMPARE(driver.isEnabled(QStringLiteral("b_quitter")), quitEnabled || detectionOffered);
    if (detectionOffered)
        QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QVERIFY(!window->engineBusy());
}

// Clicks detection with an empty folder as the only volume root, and checks that the
// first-detection page is shown with detection offered again.
void TestEngine::detectionWithoutDevice()
{
    // The CoreOnly environment only supplies the folder; the window environment built next is the
    // one the test drives.
    TestEnvironment probe(TestEnvironment::CoreOnly);
    const QString emptyVolume = probe.makeFolder(QStringLiteral("empty-volume"));
    TestEnvironment environment(TestEnvironment::WithWindow, iniWithRoots(emptyVolume));
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // The button is enabled by hand so the click reaches its slot.
    driver.button(QStringLiteral("b_lancerDetection"))->setEnabled(true);
    driver.click(QStringLiteral("b_lancerDetection"));

    // The instructions of a first detection, and the detection offered again.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
    QVERIFY(driver.isShown(QStringLiteral("l_detection")));
    QVERIFY(!driver.isShown(QStringLiteral("l_nouvelleDetection")));
    QCOMPARE(driver.text(QStringLiteral("l_titrePageDevice")), window->noDeviceTitle);
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_autreAppareil")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_continuer")));
}

// Asks for a new detection, connects another device, and checks the instructions, title and
// buttons shown for another device.
void TestEngine::connectAnotherDevice()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // After a run that ended asking for a new detection, the owner connects another device.
    window->askForRedetection();
    window->connecterAutreAppareil();
    // The instructions for another device, and the detection offered in French.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
    QVERIFY(driver.isShown(QStringLiteral("l_nouvelleDetection")));
    QVERIFY(!driver.isShown(QStringLiteral("l_detection")));
    QVERIFY(!driver.isShown(QStringLiteral("statutLabel")));
    QCOMPARE(driver.text(QStringLiteral("l_titrePageDevice")),
             QStringLiteral("Aucun assistant d'aide à la conduite connecté"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QCOMPARE(driver.button(QStringLiteral("b_lancerDetection"))->text(), QStringLiteral("Lancer la détection"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_autreAppareil")));
}

// Returning the certificate shows the device page, but the waiting position's buttons are enabled
// only by the next engine run.
void TestEngine::returnCertificateDoesNotRunEngine()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    appContext().workflow->moveTo(5, 50);
    window->returnCertificate();
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    // The controls of the owner's waiting position come only with the next engine run.
    QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_autreAppareil")));
    window->runEngine();
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
}

// Rows give the update button, its label, the start of the request line expected at the download
// host and the label text during the download.
void TestEngine::updateButtonsAskForTheUpdate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("fetched");
    QTest::addColumn<QString>("text");

    QTest::newRow("program") << QStringLiteral("b_miseAJourProgram") << QStringLiteral("l_versionProgramme")
                             << QByteArray("GET /downloads/program/p/230100 ")
                             << QStringLiteral("Mise à jour du programme en cours\nVeuillez ne pas éteindre votre appareil");
    QTest::newRow("map") << QStringLiteral("b_miseAJourGeoMap") << QStringLiteral("l_versionMap")
                         << QByteArray("GET /downloads/geo_map/m/1300 ")
                         << QStringLiteral("Mise à jour de la cartographie en cours. Cela peut durer\n"
                                           "plus de 20 mn, veuillez ne pas éteindre votre appareil");
}

// Offers both packages from a host that holds each request, clicks one update button, then checks
// that only its package is requested and that a second click during the download changes nothing.
void TestEngine::updateButtonsAskForTheUpdate()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QByteArray, fetched);
    QFETCH(QString, text);

    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    WindowDriver driver(window);
    // Both packages are offered by a download host that keeps each request waiting.
    RecordingHttpServer host;
    QVERIFY(host.start());
    // Held requests get no answer until answerHeld(). The canned answer is a 404 with no body.
    host.behaviour = RecordingHttpServer::Hold;
    host.canned = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    offer(context.programResource, QStringLiteral("Cx_u_230100.tar"),
          host.url(QStringLiteral("/downloads/program/p/230100")));
    offer(context.geoMapResource, QStringLiteral("FR-1300-x.stm"),
          host.url(QStringLiteral("/downloads/geo_map/m/1300")));
    // The button is shown and enabled first so the click reaches the slot.
    driver.button(button)->show();
    driver.button(button)->setEnabled(true);
    driver.click(button);

    // The package of that button is asked for, and only it.
    QTRY_COMPARE_WITH_TIMEOUT(host.heldCount(), 1, 20000);
    QVERIFY2(host.requests.first().requestLine.startsWith(fetched), host.requests.first().requestLine.constData());
    QCOMPARE(driver.text(label), text);
    QVERIFY(!driver.isEnabled(button));
    // A second click while the download runs changes nothing.
    driver.button(button)->setEnabled(true);
    driver.click(button);
    QCOMPARE(appContext().workflow->pendingUpdates, 1);
    QCOMPARE(driver.text(label), text);
    // Releasing the held request with the 404 lets the download end. After the quiet wait, the
    // host must still have seen a single request.
    host.answerHeld(0);
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(host.requests.size(), 1);
}

// Rows give a resting step of the certificate phase and whether the open button must be enabled,
// which is only at step 190.
void TestEngine::certificateStepsRest_data()
{
    QTest::addColumn<int>("certificateStep");
    QTest::addColumn<bool>("openOffered");

    QTest::newRow("page shown") << 50 << false;
    QTest::newRow("download finished") << 190 << true;
    QTest::newRow("download failed") << 210 << false;
    QTest::newRow("opened") << 900 << false;
}

void TestEngine::certificateStepsRest()
{
    QFETCH(int, certificateStep);
    QFETCH(bool, openOffered);

    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // Both checked buttons start disabled, so their state at the end comes from the run.
    driver.button(QStringLiteral("b_openCertificate"))->setEnabled(false);
    appContext().workflow->phase = 5;
    appContext().workflow->step = certificateStep;
    driver.button(QStringLiteral("b_autreAppareil"))->setEnabled(false);
    window->runEngine();
    // Back to the owner's waiting position: quit and another device offered.
    QCOMPARE(driver.isEnabled(QStringLiteral("b_openCertificate")), openOffered);
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
}

// Detects a device while a click and an engine run are queued, and checks that the queued click
// changes nothing and the detected device stays on the page.
void TestEngine::clicksDuringAStepAreIgnored()
{
    TestEnvironment probe(TestEnvironment::CoreOnly);
    const QString volume = probe.makeFolder(QStringLiteral("volume"));
    // The volume holds zu/zu.vq with the identity line read below, IMEI 351234 and build 230017.
    QDir(volume).mkpath(QStringLiteral("zu"));
    QFile identity(volume + QStringLiteral("/zu/zu.vq"));
    QVERIFY(identity.open(QIODevice::WriteOnly));
    identity.write("ICCID=8933;IMEI=351234;BUILD=230017\n");
    identity.close();

    TestEnvironment environment(TestEnvironment::WithWindow, iniWithRoots(volume));
    DeviceManager *window = appContext().window;
    // Delivered while the checks step lets window events run: a click on "Connecter un
    // appareil" and a service answer that runs the engine.
    QMetaObject::invokeMethod(window, "connecterAutreAppareil", Qt::QueuedConnection);
    QMetaObject::invokeMethod(window, [window] { window->runEngine(); }, Qt::QueuedConnection);
    // detecter runs at once on this thread, and the queued calls arrive inside it.
    QVERIFY(QMetaObject::invokeMethod(window, "detecter", Qt::DirectConnection));
    // The detection ran on its own until the services failed to answer; the click changed
    // nothing: the detected device stays on the page, and only quitting is offered.
    QTRY_VERIFY(appContext().adminServer->soaprequests == 0 && !window->engineBusy());
    WindowDriver driver(window);
    // The title must still name the detected device's IMEI, so the queued click did not switch to
    // another device.
    QVERIFY2(driver.wholeText(QStringLiteral("l_titrePageDevice")).contains(QStringLiteral("N° 351234 ")),
             qPrintable(driver.wholeText(QStringLiteral("l_titrePageDevice"))));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    for (const char *name : {"b_autreAppareil", "b_continuer", "b_lancerDetection"})
        QVERIFY2(!driver.isEnabled(QLatin1String(name)), name);
    QCOMPARE(appContext().device->imei, QStringLiteral("351234"));
}

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
