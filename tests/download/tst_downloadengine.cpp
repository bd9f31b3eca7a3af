// The download engine on its own: the pauses of a throttled copy through its clock, the
// read-back check of the device file, resumed copies that do not end on a chunk, the end
// of an installation by certificate state, and the certificate document download.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "device/os.h"
#include "download/document.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "fixturevolume.h"
#include "recordinghttpserver.h"
#include "sizedvolumeplatform.h"
#include "testenvironment.h"
#include "tmpfsmount.h"
#include "ui/devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

class TestDownloadEngine : public QObject
{
    Q_OBJECT

private slots:
    void throttledPauses_data();
    void throttledPauses();
    void spreadCopyTimeLeft();
    void closeDuringCopy_data();
    void closeDuringCopy();
    void closeDuringDownload_data();
    void closeDuringDownload();
    void readBackMismatch_data();
    void readBackMismatch();
    void resumedCopyEndsInsideAChunk();
    void mapFolderLeadingOutside();
    void unreadableDownloadFile_data();
    void unreadableDownloadFile();
    void replacedPackageMakesRoom_data();
    void replacedPackageMakesRoom();
    void programInstalledTexts_data();
    void programInstalledTexts();
    void mapInstalledTexts_data();
    void mapInstalledTexts();
    void documentDownload_data();
    void documentDownload();
    void documentHeldOpenElsewhere();
    void managerPackage_data();
    void managerPackage();
    void partNotWrittenIsTakenBack();
    void transferFigures();
};

namespace {

QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A download host serving the package whole, or its part NN for a path ending in "/partNN".
std::function<QByteArray(const RecordingHttpServer::Request &)> partsResponder(const QByteArray &package, qint64 partSize)
{
    return [package, partSize](const RecordingHttpServer::Request &request) -> QByteArray {
        QByteArray body = package;
        const int at = request.requestLine.indexOf("/part");
        if (partSize > 0 && at >= 0) {
            const int index = request.requestLine.mid(at + 5, 2).toInt();
            body = package.mid(int(index * partSize), int(partSize));
        }
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
}

// The program offered by server in parts, to be downloaded into folder; it becomes current.
Resource *offerProgram(const RecordingHttpServer &server, const QByteArray &package, qint64 partSize,
                       const QString &folder)
{
    Resource *program = appContext().programResource;
    program->file_name = QStringLiteral("Cx_u_230100.tar");
    program->size = package.size();
    program->part_size = partSize;
    program->md5 = md5Hex(package);
    program->downloadUrl = server.url(QStringLiteral("/downloads/program/p/230100")).toString();
    program->downloadFile.setFileName(folder + QStringLiteral("/Cx_u_230100.tar"));
    appContext().downloadManager->current = program;
    return program;
}

// Fetches the current resource part after part from position 3/100 (or 3/150 to resume) until
// the engine leaves the part step; a hold keeps the copy from running.
void fetchParts(bool resume)
{
    DownloadManager *downloads = appContext().downloadManager;
    appContext().workflow->phase = 3;
    appContext().workflow->step = resume ? 150 : 100;
    appContext().workflow->pendingRequest = 1;
    resume ? downloads->resumeDownload() : downloads->startDownload();
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    while (appContext().workflow->step == 160) {
        downloads->nextPart();
        QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    }
}

// Every question of the window is recorded and answered with its first button (quit) when
// confirmed, its second otherwise.
void answerQuestions(DeviceManager *window, bool confirmed, QList<QuestionBox> &asked)
{
    window->askQuestion = [&asked, confirmed](const QuestionBox &question) {
        asked << question;
        return confirmed ? 0 : 1;
    };
}

// A downloaded package in the data directory of a fresh manager, ready to be copied onto a
// device volume (position 3/200). A hold keeps the engine where the copy leaves it.
struct CopyFixture
{
    explicit CopyFixture(const QString &typeWord, qint64 size)
        : bytes(randomBytes(size))
    {
        AppContext &context = appContext();
        window = context.window;
        downloads = context.downloadManager;
        context.device->volumeRoot = volume.root();
        context.device->deviceId = 0;
        context.os->setVolumePlatform(std::make_unique<FixedRootsPlatform>(QStringList { volume.root() }));
        resource = typeWord == QLatin1String("program") ? context.programResource : context.geoMapResource;
        resource->file_name = typeWord == QLatin1String("program") ? QStringLiteral("Cx_u_230100.tar")
                                                                     : QStringLiteral("FR-1300-p.stm");
        resource->size = size;
        resource->md5 = md5Hex(bytes);
        resource->build_number = 230100;
        resource->deviceDir.setPath(typeWord == QLatin1String("program") ? volume.root()
                                                                          : volume.path(QStringLiteral("maps")));
        resource->downloadFile.setFileName(context.dataDir + QLatin1Char('/') + resource->file_name);
        QFile file(resource->downloadFile.fileName());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        downloads->current = resource;
        appContext().workflow->moveTo(3, 200);
        appContext().workflow->pendingRequest = 1;
    }

    // Runs the copy (fresh or resumed) and waits until it and its read-back check have ended.
    void copy(bool resume = false)
    {
        resume ? downloads->resumeCopy() : downloads->startCopy();
        QTRY_VERIFY_WITH_TIMEOUT(!downloads->copyRunning(), 20000);
        QCOMPARE(appContext().workflow->pendingRequest, 1);
    }

    QString devicePath() const
    {
        return resource->deviceDir.absoluteFilePath(resource->file_name);
    }

    TestEnvironment environment;
    FixtureVolume volume;
    QByteArray bytes;
    DeviceManager *window = nullptr;
    DownloadManager *downloads = nullptr;
    Resource *resource = nullptr;
};

} // namespace

void TestDownloadEngine::throttledPauses_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<bool>("slowCard");
    // Milliseconds between the detection and the start of the copy.
    QTest::addColumn<qint64>("sinceDetection");
    QTest::addColumn<QList<int>>("pauses");

    // Ten chunks, 100 ms each: 1300 ms after each of the first five, then the time left to
    // the fifteen minutes spread evenly over the chunks that remain (none after the last).
    QTest::newRow("slow card, program") << QStringLiteral("program") << true << qint64(60000)
                                        << QList<int> { 1300, 1300, 1300, 1300, 1300, 208775, 208775, 208775, 208775 };
    QTest::newRow("fifteen minutes over") << QStringLiteral("program") << true << qint64(900000) << QList<int>();
    QTest::newRow("slow card, map") << QStringLiteral("geo_map") << true << qint64(60000) << QList<int>();
    QTest::newRow("normal card") << QStringLiteral("program") << false << qint64(60000) << QList<int>();
}

void TestDownloadEngine::throttledPauses()
{
    QFETCH(QString, typeWord);
    QFETCH(bool, slowCard);
    QFETCH(qint64, sinceDetection);
    QFETCH(QList<int>, pauses);

    CopyFixture fixture(typeWord, 2000000);
    appContext().device->sdCardSlow = slowCard;
    // A clock that moves 100 ms per chunk written and by every pause taken.
    qint64 now = 0;
    QList<int> taken;
    fixture.downloads->copyElapsedMs = [&now] { return now += 100; };
    fixture.downloads->detectionElapsedMs = [&now, sinceDetection] { return sinceDetection + now; };
    fixture.downloads->copyPause = [&now, &taken](int ms) {
        taken << ms;
        now += ms;
    };
    fixture.copy();

    QCOMPARE(taken, pauses);
    QCOMPARE(appContext().workflow->step, 900);
    QFile copied(fixture.devicePath());
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), fixture.bytes);
}

void TestDownloadEngine::spreadCopyTimeLeft()
{
    // Ten chunks of a slow card's copy that starts a minute after the detection: it ends with
    // the fifteen minutes, so 14 minutes in all, whatever pace the first chunks had.
    CopyFixture fixture(QStringLiteral("program"), 2000000);
    appContext().device->sdCardSlow = true;
    std::atomic<qint64> now { 0 };
    std::atomic<int> pauses { 0 };
    QSemaphore paused;
    QSemaphore resume;
    fixture.downloads->copyElapsedMs = [&now] { return now += 100; };
    fixture.downloads->detectionElapsedMs = [&now] { return 60000 + now; };
    fixture.downloads->copyPause = [&](int ms) {
        now += ms;
        // The sixth chunk is on the card and shown: the copy waits while the window is read.
        if (++pauses == 6) {
            paused.release();
            resume.acquire();
        }
    };
    fixture.downloads->startCopy();
    QVERIFY(paused.tryAcquire(1, 20000));

    // 7.1 s spent (five pauses of 1.3 s and six chunks of 0.1 s) for 60 %: the pace alone
    // would say 4 s left, where the pauses to come make 13 min 52.9 s.
    WindowDriver driver(fixture.window);
    QTRY_COMPARE(driver.text(QStringLiteral("transfert_tempsPasse")), QStringLiteral("0h 00m 07s"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 14m 00s"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsRestant")), QStringLiteral("0h 13m 52s"));
    resume.release();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.downloads->copyRunning(), 20000);
    QCOMPARE(appContext().workflow->step, 900);
}

void TestDownloadEngine::closeDuringCopy_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("owner quits") << true;
    QTest::newRow("owner carries on") << false;
}

void TestDownloadEngine::closeDuringCopy()
{
    QFETCH(bool, confirmed);

    // A slow card's copy pauses 1.3 s after each of its first chunks: it is under way when
    // the window is closed.
    CopyFixture fixture(QStringLiteral("program"), 2000000);
    appContext().device->sdCardSlow = true;
    std::atomic<qint64> sinceDetection { 60000 };
    fixture.downloads->detectionElapsedMs = [&sinceDetection] { return sinceDetection.load(); };
    QList<QuestionBox> asked;
    answerQuestions(fixture.window, confirmed, asked);
    fixture.downloads->startCopy();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(fixture.devicePath()).size() > 0, 20000);
    QVERIFY(fixture.downloads->copyRunning());

    QCOMPARE(fixture.window->close(), confirmed);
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
        const QByteArray written = fixture.volume.readFile(QStringLiteral("Cx_u_230100.tar"));
        QVERIFY(written.size() < fixture.bytes.size());
        QCOMPARE(written, fixture.bytes.left(written.size()));
        appContext().device->sdCardSlow = false;
        fixture.copy(true);
    } else {
        // The copy goes on; past the fifteen minutes it pauses no more.
        QVERIFY(fixture.downloads->copyRunning());
        sinceDetection = 900000;
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.downloads->copyRunning(), 20000);
    }
    QCOMPARE(appContext().workflow->step, 900);
    QCOMPARE(fixture.volume.readFile(QStringLiteral("Cx_u_230100.tar")), fixture.bytes);
}

void TestDownloadEngine::closeDuringDownload_data()
{
    closeDuringCopy_data();
}

void TestDownloadEngine::closeDuringDownload()
{
    QFETCH(bool, confirmed);

    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    DownloadManager *downloads = context.downloadManager;
    RecordingHttpServer server;
    QVERIFY(server.start());
    const qint64 partSize = 100000;
    const QByteArray package = randomBytes(int(3 * partSize));
    server.responder = partsResponder(package, partSize);
    server.behaviour = RecordingHttpServer::Hold;
    Resource *program = offerProgram(server, package, partSize, context.dataDir);
    QList<QuestionBox> asked;
    answerQuestions(window, confirmed, asked);

    // The first part arrives; the second is asked for and still on its way when the window closes.
    appContext().workflow->moveTo(3, 100);
    appContext().workflow->pendingRequest = 1;
    downloads->startDownload();
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 20000);
    server.answerHeld(0);
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    QCOMPARE(appContext().workflow->step, 160);
    downloads->nextPart();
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
        QCOMPARE(QFileInfo(program->downloadFile.fileName()).size(), partSize);
        QCOMPARE(program->updateState, int(DownloadIncomplete));
        server.behaviour = RecordingHttpServer::Answer;
        const int before = int(server.requests.size());
        fetchParts(true);
        QVERIFY(server.requests.at(before).requestLine.contains("/part01 "));
    } else {
        QVERIFY(downloads->downloadRunning());
        server.answerHeld(1);
        QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
        server.behaviour = RecordingHttpServer::Answer;
        while (appContext().workflow->step == 160) {
            downloads->nextPart();
            QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
        }
    }
    QCOMPARE(appContext().workflow->step, 200);
    QFile saved(program->downloadFile.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == package);
}

void TestDownloadEngine::readBackMismatch_data()
{
    QTest::addColumn<bool>("deviceAtFault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("retryMode");

    QTest::newRow("device changes the bytes written")
        << true
        << utf8("La copie du nouveau logiciel sur l'appareil a échoué\n"
                "Vous pouvez ré-exécuter l'opération en cliquant sur 'continuer'.\n"
                "Contactez le support en cas d'échecs répétés'")
        << 2;
    QTest::newRow("package on the computer is bad")
        << false
        << utf8("Le fichier téléchargé présente des erreurs:\nMD5\n"
                "Appuyez sur continuer pour recommencer le téléchargement\n"
                "Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n")
        << 1;
}

void TestDownloadEngine::readBackMismatch()
{
    QFETCH(bool, deviceAtFault);
    QFETCH(QString, text);
    QFETCH(int, retryMode);

    CopyFixture fixture(QStringLiteral("program"), 450000);
    fixture.downloads->retryMode = 2;
    if (deviceAtFault) {
        // Once the first chunk is written (its progress is shown), the card changes it.
        auto *bar = fixture.window->findChild<QProgressBar *>(QStringLiteral("pb_telechargement"));
        QVERIFY(bar);
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [&fixture](int percent) {
            QFile written(fixture.devicePath());
            if (percent > 0 && written.open(QIODevice::ReadWrite))
                written.write("XXXX");
        });
    } else {
        fixture.resource->md5 = md5Hex("another package");
    }
    fixture.copy();

    QCOMPARE(appContext().workflow->step, 901);
    // Nothing is left that could pass for the package.
    QVERIFY(!QFile::exists(fixture.devicePath()));
    QCOMPARE(QFile::exists(fixture.resource->downloadFile.fileName()), deviceAtFault);
    QCOMPARE(fixture.downloads->retryMode, retryMode);
    QCOMPARE(WindowDriver(fixture.window).text(QStringLiteral("l_messages")), text);
}

void TestDownloadEngine::resumedCopyEndsInsideAChunk()
{
    CopyFixture fixture(QStringLiteral("geo_map"), 1000000);
    // A write cut short by a removed card: not a whole number of chunks.
    fixture.volume.withFile(QStringLiteral("maps/FR-1300-p.stm"), fixture.bytes.left(333333));
    appContext().workflow->step = 250;
    fixture.copy(true);

    QCOMPARE(appContext().workflow->step, 900);
    QCOMPARE(fixture.downloads->copiedBytes, qint64(1000000));
    QCOMPARE(fixture.volume.readFile(QStringLiteral("maps/FR-1300-p.stm")), fixture.bytes);
}

void TestDownloadEngine::mapFolderLeadingOutside()
{
    CopyFixture fixture(QStringLiteral("geo_map"), 1000);
    fixture.volume.withIdentity("ICCID=1;IMEI=2;BUILD=230100\n");
    // "maps" is a link to a folder beside the volume.
    const QString outside = fixture.environment.makeFolder(QStringLiteral("outside"));
    QVERIFY(QFile::link(outside, fixture.volume.path(QStringLiteral("maps"))));
    fixture.copy();

    QCOMPARE(appContext().workflow->step, 901);
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList());
}

void TestDownloadEngine::unreadableDownloadFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("resume");

    for (const bool resume : { false, true }) {
        const char *copy = resume ? "resumed copy" : "fresh copy";
        QTest::addRow("%s, download file gone", copy) << QStringLiteral("gone") << resume;
        QTest::addRow("%s, download file cut short", copy) << QStringLiteral("short") << resume;
        QTest::addRow("%s, folder in its place", copy) << QStringLiteral("folder") << resume;
    }
}

void TestDownloadEngine::unreadableDownloadFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, resume);

    CopyFixture fixture(QStringLiteral("program"), 450000);
    const QByteArray installed = randomBytes(4096);
    fixture.volume.withFile(QStringLiteral("Cx_u_230020.tar"), installed);
    fixture.resource->installedFile.setFileName(fixture.volume.path(QStringLiteral("Cx_u_230020.tar")));
    const QString download = fixture.resource->downloadFile.fileName();
    if (fault == QLatin1String("short"))
        QVERIFY(QFile::resize(download, 200000));
    else
        QVERIFY(QFile::remove(download));
    if (fault == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(download));
    fixture.downloads->retryMode = 2;
    fixture.copy(resume);

    // Never a finished copy: the download is made again with "Continuer", and the device keeps
    // the package it has.
    QCOMPARE(appContext().workflow->step, 901);
    QCOMPARE(fixture.downloads->retryMode, 1);
    QCOMPARE(fixture.resource->updateState, int(DownloadIncomplete));
    QVERIFY(WindowDriver(fixture.window)
                .text(QStringLiteral("l_messages"))
                .startsWith(utf8("Le fichier téléchargé présente des erreurs:\n")));
    QCOMPARE(fixture.volume.readFile(QStringLiteral("Cx_u_230020.tar")), installed);
}

void TestDownloadEngine::replacedPackageMakesRoom_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<QString>("installedPath");

    const QString program = QStringLiteral("Cx_u_230020.tar");
    const QString map = QStringLiteral("maps/FR-1200-p.stm");
    QTest::newRow("fresh program copy") << QStringLiteral("program") << false << program;
    // "Continuer" after "Espace insuffisant…" resumes the copy.
    QTest::newRow("resumed program copy") << QStringLiteral("program") << true << program;
    QTest::newRow("fresh map copy") << QStringLiteral("geo_map") << false << map;
    QTest::newRow("resumed map copy") << QStringLiteral("geo_map") << true << map;
}

void TestDownloadEngine::replacedPackageMakesRoom()
{
    QFETCH(QString, typeWord);
    QFETCH(bool, resume);
    QFETCH(QString, installedPath);

    // 500 000 bytes free: the 1 000 000 bytes of the new package fit only in the room of the
    // 600 000 bytes of the package it replaces.
    CopyFixture fixture(typeWord, 1000000);
    appContext().os->setVolumePlatform(
        std::make_unique<SizedVolumePlatform>(QStringList { fixture.volume.root() }, 1000000));
    fixture.volume.withFile(installedPath, randomBytes(600000));
    fixture.resource->installedFile.setFileName(fixture.volume.path(installedPath));
    if (resume)
        appContext().workflow->step = 250;
    fixture.copy(resume);

    QCOMPARE(appContext().workflow->step, 900);
    QCOMPARE(QFile(fixture.devicePath()).size(), qint64(1000000));
    QVERIFY(!fixture.volume.exists(installedPath));
    if (typeWord == QLatin1String("program"))
        QCOMPARE(QDir(fixture.volume.root()).entryList({ QStringLiteral("Cx_u_*.tar") }, QDir::Files),
            QStringList { QStringLiteral("Cx_u_230100.tar") });
}

void TestDownloadEngine::programInstalledTexts_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("certificateState");
    QTest::addColumn<int>("buildNumber");
    QTest::addColumn<bool>("mapOnOffer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("eject");
    QTest::addColumn<int>("certificateAfter");

    const QString reset = utf8("Retirez votre périphérique en toute sécurité puis laissez-le se réinitialiser\n"
                               "jusqu'à entendre « Quorvel, la route en toute sécurité ».");
    const QString mapLines = utf8("Veuillez effectuer la mise à jour de la cartographie\n"
                                  "si vous disposez du temps nécessaire (20 à 40 mn),\n"
                                  "puis éjectez et déconnectez votre appareil sans l'éteindre.\n");
    QTest::newRow("no certificate information")
        << QStringLiteral("r") << 0 << 230016 << true
        << utf8("Le chargement du nouveau programme est achevé.\n") + mapLines + reset << true << 0;
    QTest::newRow("certificate after a compliant program")
        << QStringLiteral("r") << 0 << 230017 << false
        << utf8("Le chargement du nouveau programme est achevé.\n") + reset
            + utf8("\nReconnectez alors l'apareil pour contrôler la mise a jour et obtenir\n"
                   "un certificat si nécessaire.\n")
        << true << 1;
    QTest::newRow("certificate available")
        << QStringLiteral("r") << 2 << 230100 << false
        << utf8("Le chargement du nouveau programme est achevé. Votre appareil est conforme à la législation.\n")
            + reset
        << true << 2;
    QTest::newRow("certificate refused") << QStringLiteral("r") << 5 << 230100 << false << QString() << false << 5;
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

void TestDownloadEngine::programInstalledTexts()
{
    QFETCH(QString, status);
    QFETCH(int, certificateState);
    QFETCH(int, buildNumber);
    QFETCH(bool, mapOnOffer);
    QFETCH(QString, text);
    QFETCH(bool, eject);
    QFETCH(int, certificateAfter);

    CopyFixture fixture(QStringLiteral("program"), 1000);
    DeviceZu *device = appContext().device;
    device->status = status;
    device->certificateState = certificateState;
    fixture.resource->build_number = buildNumber;
    appContext().geoMapResource->updateState = mapOnOffer ? UpdateAvailable : UpToDate;
    fixture.downloads->finishUpdate();

    WindowDriver driver(fixture.window);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), text);
    QCOMPARE(driver.text(QStringLiteral("l_alert")),
             eject ? utf8("Attention : avant de débrancher veuillez utiliser la procédure d'éjection de votre "
                          "ordinateur.\n")
                   : QString());
    QCOMPARE(device->certificateState, certificateAfter);
    QCOMPARE(fixture.resource->updateState, int(ProgramCopied));
    QCOMPARE(fixture.resource->installedBuild, buildNumber);
}

void TestDownloadEngine::mapInstalledTexts_data()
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
    QTest::newRow("program waits for its activation")
        << int(ProgramCopied) << utf8("Le chargement de la cartographie est achevé.\n") << 0;
}

void TestDownloadEngine::mapInstalledTexts()
{
    QFETCH(int, programState);
    QFETCH(QString, text);
    QFETCH(int, pendingUpdates);

    CopyFixture fixture(QStringLiteral("geo_map"), 1000);
    appContext().programResource->updateState = programState;
    fixture.downloads->finishUpdate();

    QCOMPARE(WindowDriver(fixture.window).text(QStringLiteral("l_messages")), text);
    QCOMPARE(appContext().workflow->pendingUpdates, pendingUpdates);
    QCOMPARE(appContext().programResource->updateState,
             programState == UpdateAvailable ? int(UpdateMandatory) : programState);
}

void TestDownloadEngine::documentDownload_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("step");

    QTest::newRow("complete") << QStringLiteral("pdf") << true << 190;
    QTest::newRow("not found") << QStringLiteral("404") << false << 210;
    QTest::newRow("cut short") << QStringLiteral("cut") << false << 210;
    QTest::newRow("larger than 50 MB") << QStringLiteral("endless") << false << 210;
    QTest::newRow("local file address") << QStringLiteral("file") << false << 210;
}

void TestDownloadEngine::documentDownload()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    QFETCH(int, step);

    TestEnvironment environment;
    AppContext &context = appContext();
    DownloadManager *downloads = context.downloadManager;
    RecordingHttpServer server;
    QVERIFY(server.start());
    const QByteArray pdf = "%PDF-1.4\n" + randomBytes(200000) + "\n%%EOF\n";
    if (answer == QLatin1String("pdf"))
        server.canned = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(pdf.size()) + "\r\n\r\n" + pdf;
    else if (answer == QLatin1String("404"))
        server.canned = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    else if (answer == QLatin1String("cut"))
        server.canned = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(pdf.size()) + "\r\n\r\n"
            + pdf.left(1000);
    else if (answer == QLatin1String("endless"))
        server.behaviour = RecordingHttpServer::Endless;

    // A certificate of an earlier download is there already; it goes only when replaced.
    context.device->certificateId = 5001;
    const QString finalPath = context.dataDir + QStringLiteral("/QUORVEL-tessalis-certificat-5001.pdf");
    QFile earlier(finalPath);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    const QString url = answer == QLatin1String("file") ? QUrl::fromLocalFile(context.dataDir + QStringLiteral("/qzm.ini")).toString()
                                                          : server.url(QStringLiteral("/certificates/5001.pdf")).toString();
    downloads->prepareDocument(url, 0, 157000);
    QCOMPARE(downloads->document->fileName, QStringLiteral("QUORVEL-tessalis-certificat-5001.pdf"));
    appContext().workflow->moveTo(6, 0);
    // A hold keeps the engine from running the certificate page's steps after the download.
    appContext().workflow->pendingRequest = 1;
    downloads->startDocumentDownload();
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 30000);

    QCOMPARE(appContext().workflow->phase, 5);
    QCOMPARE(appContext().workflow->step, step);
    QFile saved(finalPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), kept ? pdf : QByteArray("earlier"));
    // Nothing half-written stays in the data directory.
    const QStringList names = QDir(context.dataDir).entryList(QDir::Files);
    QCOMPARE(names, (QStringList { QStringLiteral("QUORVEL-tessalis-certificat-5001.pdf"), QStringLiteral("qzm.ini") }));
    if (answer == QLatin1String("file"))
        QCOMPARE(server.requests.size(), 0);
}

void TestDownloadEngine::documentHeldOpenElsewhere()
{
    TestEnvironment environment;
    AppContext &context = appContext();
    context.device->certificateId = 7;
    // A folder of that name: the document cannot be written there.
    QVERIFY(QDir(context.dataDir).mkdir(QStringLiteral("QUORVEL-tessalis-certificat-7.pdf")));
    context.downloadManager->prepareDocument(QStringLiteral("http://127.0.0.1:1/c.pdf"), 0, 157000);
    appContext().workflow->moveTo(6, 0);
    context.downloadManager->startDocumentDownload();

    QCOMPARE(appContext().workflow->step, 901);
    QCOMPARE(appContext().workflow->pendingRequest, 0);
    QCOMPARE(WindowDriver(context.window).text(QStringLiteral("l_messages")),
             utf8("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur\n"
                  "Un fichier du même nom est peut-etre ouvert dans une autre application\n"));
}

void TestDownloadEngine::managerPackage_data()
{
    QTest::addColumn<qint64>("partSize");
    QTest::newRow("whole file") << qint64(0);
    QTest::newRow("in parts") << qint64(120000);
}

// A finished manager package goes to the launch step, whole or in parts, never to the copy.
void TestDownloadEngine::managerPackage()
{
    QFETCH(qint64, partSize);
    TestEnvironment environment;
    AppContext &context = appContext();
    RecordingHttpServer server;
    QVERIFY(server.start());
    const QByteArray package = randomBytes(300000);
    server.responder = partsResponder(package, partSize);
    // The manager package, named elsewhere beside the running manager.
    Resource *manager = context.managerResource;
    manager->file_name = QStringLiteral("QuorvelZuManager.exe");
    manager->size = package.size();
    manager->part_size = partSize;
    manager->md5 = md5Hex(package);
    manager->downloadUrl = server.url(QStringLiteral("/downloads/QuorvelZuManager.exe")).toString();
    manager->downloadFile.setFileName(environment.makeFolder(QStringLiteral("app")) + QStringLiteral("/QuorvelZuManager_97.exe"));
    context.downloadManager->current = manager;
    fetchParts(false);

    QCOMPARE(appContext().workflow->step, 300);
    QVERIFY(!manager->downloadFile.isOpen());
    QFile saved(manager->downloadFile.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), package);
    QCOMPARE(server.requests.size(), partSize > 0 ? 3 : 1);
    QVERIFY(server.requests.first().requestLine.startsWith("GET /downloads/QuorvelZuManager.exe"));
}

// A part the computer's disk cannot take is taken back off the download file, whichever part
// is being fetched when that shows; "Continuer" then fetches it again from the last whole part.
void TestDownloadEngine::partNotWrittenIsTakenBack()
{
    TmpfsMount disk(QStringLiteral("1600k"));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.failure()));
    TestEnvironment environment;
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    RecordingHttpServer server;
    QVERIFY(server.start());
    const qint64 partSize = 1000000;
    const QByteArray package = randomBytes(int(3 * partSize));
    server.responder = partsResponder(package, partSize);
    Resource *program = offerProgram(server, package, partSize, disk.path());
    fetchParts(false);
    QCOMPARE(appContext().workflow->step, 901);
    QVERIFY(WindowDriver(window).text(QStringLiteral("l_messages"))
                .startsWith(utf8("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur\n")));
    QCOMPARE(QFileInfo(program->downloadFile.fileName()).size(), partSize);
    QCOMPARE(program->downloadedBytes, partSize);
    QCOMPARE(program->updateState, int(DownloadIncomplete));

    QVERIFY2(disk.remount(QStringLiteral("size=8m")), qPrintable(disk.failure()));
    const int before = int(server.requests.size());
    fetchParts(true);
    QCOMPARE(appContext().workflow->step, 200);
    QFile saved(program->downloadFile.fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == package);
    QCOMPARE(server.requests.size(), before + 2);
    QVERIFY(server.requests.at(before).requestLine.contains("/part01 "));
}

void TestDownloadEngine::transferFigures()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    QCOMPARE(DeviceManager::formatKo(12345678), QStringLiteral("12 345 Ko"));
    QCOMPARE(DeviceManager::formatKo(345678), QStringLiteral("0 345 Ko"));
    // Map packages can pass 2 GB.
    QCOMPARE(DeviceManager::formatKo(3456789012LL), QStringLiteral("3456 789 Ko"));

    window->showTransferProgress(utf8("Téléchargement du programme"), 2500000, 0, 0, 0);
    QCOMPARE(driver.text(QStringLiteral("l_telechargement")),
             utf8("Téléchargement du programme\nCalcul du temps de traitement en cours"));
    // 40 % in 20 s: 50 s in all, 30 s left.
    window->showTransferProgress(QString(), 2500000, 0, 40, 20000);
    QCOMPARE(driver.text(QStringLiteral("l_telechargement")), utf8("Téléchargement du programme\n"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tailleFichier")), QStringLiteral("2 500 Ko"));
    QCOMPARE(driver.text(QStringLiteral("transfert_transfere")), QStringLiteral("1 000 Ko"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 00m 50s"));
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsRestant")), QStringLiteral("0h 00m 30s"));
    // An estimate within 2 s of the one shown keeps it.
    window->showTransferProgress(QString(), 2500000, 0, 50, 25500);
    QCOMPARE(driver.text(QStringLiteral("transfert_tempsEstime")), QStringLiteral("0h 00m 50s"));
}

QTEST_MAIN(TestDownloadEngine)
#include "tst_downloadengine.moc"
