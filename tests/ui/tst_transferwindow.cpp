// What the window makes of downloads and copies: the transfer figures and the time left of
// a spread copy, the question on closing during a copy or a download, and the texts shown
// once a program or a map is on the device.
#include "app/appcontext.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "fixturevolume.h"
#include "recordinghttpserver.h"
#include "testenvironment.h"
#include "transferkit.h"
#include "ui/devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>

#include <atomic>

using namespace TransferKit;

// Each private slot is a Qt Test function; a slot whose name ends in _data fills the table that
// the slot of the same name without the suffix then runs once per row.
class TestTransferWindow : public QObject
{
    Q_OBJECT

private slots:
    void spreadCopyTimeLeft();
    void closeDuringCopy_data();
    void closeDuringCopy();
    void closeDuringDownload_data();
    void closeDuringDownload();
    void programInstalledTexts_data();
    void programInstalledTexts();
    void mapInstalledTexts_data();
    void mapInstalledTexts();
    void transferFigures();
};

namespace {

// Every question of the window is recorded and answered with its first button (quit) when
// confirmed, its second otherwise.
void answerQuestions(DeviceManager *window, bool confirmed, QList<QuestionBox> &asked)
{
    // The list is captured by reference, so the caller's list must stay alive for as long as the
    // window can still ask; 0 picks the question's first button and 1 its second.
    window->askQuestion = [&asked, confirmed](const QuestionBox &question) {
        asked << question;
        return confirmed ? 0 : 1;
    };
}

} // namespace

void TestTransferWindow::spreadCopyTimeLeft()
{
    // Ten chunks of a slow card's copy that starts a minute after the detection: it ends with
    // the fifteen minutes, so 14 minutes in all, whatever pace the first chunks had.
    CopyFixture fixture(QStringLiteral("program"), 2000000, TestEnvironment::WithWindow);
    // A slow card makes the copy pause between chunks, which is what gives this test its pause
    // hook to count.
    appContext().device->sdCardSlow = true;
    // The clock and the count are atomic and the hand-off uses semaphores because the copy calls
    // these hooks while the test itself waits on the semaphores.
    std::atomic<qint64> now { 0 };
    std::atomic<int> pauses { 0 };
    QSemaphore paused;
    QSemaphore resume;
    // Each read of the copy clock adds 100 ms and each pause adds its own length, so the elapsed
    // time depends only on how many calls are made, never on real time.
    fixture.downloads->copyElapsedMs = [&now] { return now += 100; };
    // The detection clock runs 60 s ahead of the same counter, which is why the copy starts one
    // minute after the detection.
    fixture.downloads->detectionElapsedMs = [&now] { return 60000 + now; };
    fixture.downloads->copyPause = [&](int ms) {
        now += ms;
        // The sixth chunk is on the card and shown: the copy waits while the window is read.
        if (++pauses == 6) {
            // Releasing paused before blocking on resume lets the test wake and read the window
            // while the copy stays held at its sixth pause.
            paused.release();
            resume.acquire();
        }
    };
    // The copy starts and the test then waits up to 20 s for the sixth pause; failing there means
    // the copy never reached it.
    fixture.downloads->startCopy();
    QVERIFY(paused.tryAcquire(1, 20000));

    // 7.1 s spent (five pauses of 1.3 s and six chunks of 0.1 s) for 60 %: the pace alone
    // would say 4 s left, where the pauses to come make 13 min 52.9 s.
    WindowDriver driver(appContext().window);
    // QTRY_COMPARE retries while events are processed, since the label only changes once the
    // window has handled the progress; the 7.1 s elapsed is shown truncated to 07s.
    QTRY_COMPARE(driver.text(QStringLiteral("transfert_tempsPasse")), QStringLiteral("0h 00m 07s"));
    // With the detection 60 s before the copy's start, the fifteen minutes leave 14 min for the
    // whole copy.
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 14m 00s"));
    // 14 min less 7.1 s gives 13 min 52.9 s, shown truncated as 52s.
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsRestant")), QStringLiteral("0h 13m 52s"));
    // The copy is let go only after the three texts are read, so its later progress cannot change
    // them mid-check.
    resume.release();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.downloads->copyRunning(), 20000);
    // Step 900 is also what both rows of closeDuringCopy end on once the copy has completed.
    QCOMPARE(appContext().workflow->step, 900);
}

void TestTransferWindow::closeDuringCopy_data()
{
    // true means the question is answered with its first button, the one that quits.
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("owner quits") << true;
    QTest::newRow("owner carries on") << false;
}

void TestTransferWindow::closeDuringCopy()
{
    QFETCH(bool, confirmed);

    // A slow card's copy pauses 1.3 s after each of its first chunks: it is under way when
    // the window is closed.
    CopyFixture fixture(QStringLiteral("program"), 2000000, TestEnvironment::WithWindow);
    // The detection clock below stays at 60 s, inside the fifteen minutes, so the copy keeps
    // pausing until the test moves it.
    appContext().device->sdCardSlow = true;
    std::atomic<qint64> sinceDetection { 60000 };
    fixture.downloads->detectionElapsedMs = [&sinceDetection] { return sinceDetection.load(); };
    QList<QuestionBox> asked;
    answerQuestions(appContext().window, confirmed, asked);
    fixture.downloads->startCopy();
    // A non-empty device file proves the copy has written its first chunk before the window is
    // asked to close.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(fixture.devicePath()).size() > 0, 20000);
    QVERIFY(fixture.downloads->copyRunning());

    // close() returns whether the window accepted closing, so it must match the answer given to
    // the single question.
    QCOMPARE(appContext().window->close(), confirmed);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Fermeture de QuorvelZuManager"));
    QCOMPARE(asked.first().text,
             utf8("La copie de la mise à jour sur l'appareil est en cours.\n"
                  "Si vous quittez maintenant, elle reprendra au prochain lancement du manager.\n\n"
                  "Voulez-vous vraiment quitter ?"));
    QCOMPARE(asked.first().buttons.size(), 2);
    if (confirmed) {
        // Stopped at once, as after a failed write: the bytes on the card are the package's
        // first bytes, and a resumed copy completes them.
        QVERIFY(!fixture.downloads->copyRunning());
        QCOMPARE(appContext().workflow->step, 901);
        QCOMPARE(appContext().workflow->pendingRequest, 1);
        // What is on the card must be a strict prefix of the package: shorter than it and equal to
        // its first bytes.
        const QByteArray written = fixture.volume.readFile(QStringLiteral("Cx_u_230100.tar"));
        QVERIFY(written.size() < fixture.bytes.size());
        QCOMPARE(written, fixture.bytes.left(written.size()));
        // The card is made fast again so that the resumed copy runs without the 1.3 s pauses.
        appContext().device->sdCardSlow = false;
        fixture.copy(true);
    } else {
        // The copy goes on; past the fifteen minutes it pauses no more.
        QVERIFY(fixture.downloads->copyRunning());
        // 900000 ms is fifteen minutes since the detection, which the comment above names as the
        // point past which the copy stops pausing.
        sinceDetection = 900000;
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.downloads->copyRunning(), 20000);
    }
    // Both rows end at step 900 with the whole package on the card, whether it came from one copy
    // or a stopped and resumed one.
    QCOMPARE(appContext().workflow->step, 900);
    QCOMPARE(fixture.volume.readFile(QStringLiteral("Cx_u_230100.tar")), fixture.bytes);
}

void TestTransferWindow::closeDuringDownload_data()
{
    // The same two rows, quit and carry on, drive the download case.
    closeDuringCopy_data();
}

void TestTransferWindow::closeDuringDownload()
{
    QFETCH(bool, confirmed);

    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    DownloadManager *downloads = context.downloadManager;
    RecordingHttpServer server;
    QVERIFY(server.start());
    const qint64 partSize = 100000;
    // The package holds three parts of 100000 bytes each, 300000 bytes in all, served in parts by
    // the responder.
    const QByteArray package = randomBytes(int(3 * partSize));
    server.responder = partsResponder(package, partSize);
    // Hold keeps each request waiting until answerHeld releases it by index, so the test decides
    // when each part arrives.
    server.behaviour = RecordingHttpServer::Hold;
    Resource *program = offerProgram(server, package, partSize, context.dataDir);
    QList<QuestionBox> asked;
    answerQuestions(window, confirmed, asked);

    // The first part arrives; the second is asked for and still on its way when the window closes.
    appContext().workflow->moveTo(3, 100);
    appContext().workflow->pendingRequest = 1;
    downloads->startDownload();
    // One held request is the first part being asked for; answering it lets the download write
    // that part.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 20000);
    server.answerHeld(0);
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    // Step 160 is where the workflow stands between two parts, the value the carry-on loop below
    // tests for.
    QCOMPARE(appContext().workflow->step, 160);
    downloads->nextPart();
    // A second held request means the second part is on its way, and the window is closed while it
    // is held.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 2, 20000);
    QVERIFY(downloads->downloadRunning());

    QCOMPARE(window->close(), confirmed);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text,
             utf8("Le téléchargement de la mise à jour est en cours.\n"
                  "Si vous quittez maintenant, elle reprendra au prochain lancement du manager.\n\n"
                  "Voulez-vous vraiment quitter ?"));
    if (confirmed) {
        // The whole part stays, and the next start asks for the rest only.
        QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
        QVERIFY(!downloads->downloadRunning());
        QCOMPARE(appContext().workflow->step, 901);
        // Exactly one part's 100000 bytes remain, so nothing of the held second part was kept.
        QCOMPARE(QFileInfo(program->downloadFile.fileName()).size(), partSize);
        QCOMPARE(program->updateState, int(DownloadIncomplete));
        server.behaviour = RecordingHttpServer::Answer;
        const int before = int(server.requests.size());
        fetchParts(true);
        // The first request made after resuming asks for /part01, so the part already saved is not
        // fetched again.
        QVERIFY(server.requests.at(before).requestLine.contains("/part01 "));
    } else {
        QVERIFY(downloads->downloadRunning());
        // Index 1 is the second held request; answering it lets the stalled part complete.
        server.answerHeld(1);
        QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
        server.behaviour = RecordingHttpServer::Answer;
        // With Answer set, each nextPart is served at once, and the loop ends when the workflow
        // leaves step 160 after the last part.
        while (appContext().workflow->step == 160) {
            downloads->nextPart();
            QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
        }
    }
    // Both rows end at step 200 with the saved file equal to the full 300000-byte package.
    QCOMPARE(appContext().workflow->step, 200);
    QFile saved(program->downloadFile.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == package);
}

void TestTransferWindow::programInstalledTexts_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("certificateState");
    QTest::addColumn<int>("buildNumber");
    QTest::addColumn<bool>("mapOnOffer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("eject");
    QTest::addColumn<int>("certificateAfter");

    // The reset lines end three of the five expected texts; the map lines appear only in the row
    // where a map is on offer.
    const QString reset = utf8("Retirez votre périphérique en toute sécurité puis laissez-le se réinitialiser\n"
                               "jusqu'à entendre « Quorvel, la route en toute sécurité ».");
    const QString mapLines = utf8("Veuillez effectuer la mise à jour de la cartographie\n"
                                  "si vous disposez du temps nécessaire (20 à 40 mn),\n"
                                  "puis éjectez et déconnectez votre appareil sans l'éteindre.\n");
    QTest::newRow("no certificate information")
        << QStringLiteral("r") << 0 << 230016 << true
        << utf8("Le chargement du nouveau programme est achevé.\n") + mapLines + reset << true << 0;
    // This row differs from the one above in build 230017 and in no map on offer; the certificate
    // state moves from 0 to 1 and the reconnect lines are added.
    QTest::newRow("certificate after a compliant program")
        << QStringLiteral("r") << 0 << 230017 << false
        << utf8("Le chargement du nouveau programme est achevé.\n") + reset
            + utf8("\nReconnectez alors l'apareil pour contrôler la mise a jour et obtenir\n"
                   "un certificat si nécessaire.\n")
        << true << 1;
    // With certificate state 2 the text says the device complies, and the state stays 2.
    QTest::newRow("certificate available")
        << QStringLiteral("r") << 2 << 230100 << false
        << utf8("Le chargement du nouveau programme est achevé. Votre appareil est conforme à la législation.\n")
            + reset
        << true << 2;
    // A refused certificate, state 5, gives no message and no eject alert, and leaves the state at
    // 5.
    QTest::newRow("certificate refused") << QStringLiteral("r") << 5 << 230100 << false << QString() << false << 5;
    // Status "#" gives its own fixed text, ignoring build and certificate.
    QTest::newRow("device not identified")
        << QStringLiteral("#") << 0 << 230100 << false
        << utf8("Le chargement du nouveau programme est achevé et votre appareil est conforme.\n"
                "Ejectez et déconnectez l'appareil sans l'éteindre\n"
                "Patientez jusqu'à ce que le programme se réinitialise.\n"
                "Attention la mise à jour peut prendre jusqu'à 10 mn, soyez patient.\n"
                "Après le redémarrage complet de l'appareil, reconnectez-le \n"
                "sans l'éteindre puis cliquez sur 'relancer la détection'")
        << true << 0;
}

void TestTransferWindow::programInstalledTexts()
{
    QFETCH(QString, status);
    QFETCH(int, certificateState);
    QFETCH(int, buildNumber);
    QFETCH(bool, mapOnOffer);
    QFETCH(QString, text);
    QFETCH(bool, eject);
    QFETCH(int, certificateAfter);

    CopyFixture fixture(QStringLiteral("program"), 1000, TestEnvironment::WithWindow);
    DeviceZu *device = appContext().device;
    device->status = status;
    device->certificateState = certificateState;
    fixture.resource->build_number = buildNumber;
    appContext().geoMapResource->updateState = mapOnOffer ? UpdateAvailable : UpToDate;
    // finishUpdate fills both labels and records the copy, which is why the program ends as
    // ProgramCopied with the offered build as its installed build in every row.
    fixture.downloads->finishUpdate();

    WindowDriver driver(appContext().window);
    // l_messages carries the row's text; l_alert carries the eject warning only when eject is
    // true, and is empty otherwise.
    QCOMPARE(driver.text(QStringLiteral("l_messages")), text);
    QCOMPARE(driver.text(QStringLiteral("l_alert")),
             eject ? utf8("Attention : avant de débrancher veuillez utiliser la procédure d'éjection de votre "
                          "ordinateur.\n")
                   : QString());
    QCOMPARE(device->certificateState, certificateAfter);
    QCOMPARE(fixture.resource->updateState, int(ProgramCopied));
    QCOMPARE(fixture.resource->installedBuild, buildNumber);
}

void TestTransferWindow::mapInstalledTexts_data()
{
    QTest::addColumn<int>("programState");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pendingUpdates");

    QTest::newRow("program up to date")
        << int(UpToDate)
        << utf8("Le chargement de la cartographie est achevé.\nEjectez et déconnectez votre appareil sans "
                "l'éteindre.\nPatientez quelques instants que le programme se réinitialise.Attention la mise à "
                "jour peut prendre jusqu'à 10 mn, soyez patient.\n")
        << 0;
    // The program on offer follows at once, so nothing is said yet.
    QTest::newRow("program on offer") << int(UpdateAvailable) << QString() << 1;
    // A program waiting for its activation gets only the first line, without the eject
    // instructions.
    QTest::newRow("program waits for its activation")
        << int(ProgramCopied) << utf8("Le chargement de la cartographie est achevé.\n") << 0;
}

void TestTransferWindow::mapInstalledTexts()
{
    QFETCH(int, programState);
    QFETCH(QString, text);
    QFETCH(int, pendingUpdates);

    CopyFixture fixture(QStringLiteral("geo_map"), 1000, TestEnvironment::WithWindow);
    appContext().programResource->updateState = programState;
    fixture.downloads->finishUpdate();

    QCOMPARE(WindowDriver(appContext().window).text(QStringLiteral("l_messages")), text);
    QCOMPARE(appContext().workflow->pendingUpdates, pendingUpdates);
    // Only UpdateAvailable is raised, to UpdateMandatory; each other program state is left as it
    // was.
    QCOMPARE(appContext().programResource->updateState,
             programState == UpdateAvailable ? int(UpdateMandatory) : programState);
}

void TestTransferWindow::transferFigures()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // formatKo divides by 1000 and puts the thousands before the last three digits: 12345678 gives
    // 12345, shown as "12 345 Ko", and 345678 gives 345, shown with a leading 0.
    QCOMPARE(DeviceManager::formatKo(12345678), QStringLiteral("12 345 Ko"));
    QCOMPARE(DeviceManager::formatKo(345678), QStringLiteral("0 345 Ko"));
    // Map packages can pass 2 GB.
    QCOMPARE(DeviceManager::formatKo(3456789012LL), QStringLiteral("3456 789 Ko"));

    // At 0 % no time can be derived, so the second line says the processing time is being worked
    // out.
    window->showTransferProgress(utf8("Téléchargement du programme"), 2500000, 0, 0, 0);
    QCOMPARE(driver.text(QStringLiteral("l_telechargement")),
             utf8("Téléchargement du programme\nCalcul du temps de traitement en cours"));
    // 40 % in 20 s: 50 s in all, 30 s left.
    window->showTransferProgress(QString(), 2500000, 0, 40, 20000);
    // Without a new title the first line is kept and the waiting line is dropped.
    QCOMPARE(driver.text(QStringLiteral("l_telechargement")), utf8("Téléchargement du programme\n"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tailleFichier")), QStringLiteral("2 500 Ko"));
    // 40 % of 2500000 bytes is 1000000, shown as "1 000 Ko".
    QCOMPARE(driver.text(QStringLiteral("transfert_transfere")), QStringLiteral("1 000 Ko"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 00m 50s"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsRestant")), QStringLiteral("0h 00m 30s"));
    // An estimate within 2 s of the one shown keeps it.
    window->showTransferProgress(QString(), 2500000, 0, 50, 25500);
    // 50 % in 25.5 s gives 51 s in all, one second from the 50 s shown, so the shown figure stays.
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 00m 50s"));
}

QTEST_MAIN(TestTransferWindow)
#include "tst_transferwindow.moc"
