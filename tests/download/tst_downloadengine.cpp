// The download engine on its own: the pauses of a throttled copy through its clock, the
// read-back check of the device file, resumed copies that do not end on a chunk, unreadable
// downloads, the room a replaced package makes, the certificate document download and the
// manager's package. What the owner is shown is read from the workflow's signals.
#include "app/appcontext.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "download/document.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "fixturevolume.h"
#include "recordinghttpserver.h"
#include "sizedvolumeplatform.h"
#include "testenvironment.h"
#include "tmpfsmount.h"
#include "transferkit.h"
#include "utf8text.h"
#include "workflowrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace TransferKit;

class TestDownloadEngine : public QObject
{
    Q_OBJECT

private slots:
    void throttledPauses_data();
    void throttledPauses();
    void readBackMismatch_data();
    void readBackMismatch();
    void resumedCopyEndsInsideAChunk();
    void mapFolderLeadingOutside();
    void unreadableDownloadFile_data();
    void unreadableDownloadFile();
    void replacedPackageMakesRoom_data();
    void replacedPackageMakesRoom();
    void documentDownload_data();
    void documentDownload();
    void documentHeldOpenElsewhere();
    void managerPackage_data();
    void managerPackage();
    void partNotWrittenIsTakenBack();
};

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
    WorkflowRecorder shown;
    fixture.downloads->retryMode = 2;
    if (deviceAtFault) {
        // Once the first chunk is written (its progress is shown), the card changes it.
        Workflow *workflow = appContext().workflow;
        QObject::connect(workflow, &Workflow::progressChanged, workflow, [&fixture](int percent) {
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
    QCOMPARE(shown.message, text);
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
    WorkflowRecorder shown;
    fixture.copy(resume);

    // Never a finished copy: the download is made again with "Continuer", and the device keeps
    // the package it has.
    QCOMPARE(appContext().workflow->step, 901);
    QCOMPARE(fixture.downloads->retryMode, 1);
    QCOMPARE(fixture.resource->updateState, int(DownloadIncomplete));
    QVERIFY(shown.message.startsWith(utf8("Le fichier téléchargé présente des erreurs:\n")));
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

    TestEnvironment environment(TestEnvironment::CoreOnly);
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
    TestEnvironment environment(TestEnvironment::CoreOnly);
    WorkflowRecorder shown;
    AppContext &context = appContext();
    context.device->certificateId = 7;
    // A folder of that name: the document cannot be written there.
    QVERIFY(QDir(context.dataDir).mkdir(QStringLiteral("QUORVEL-tessalis-certificat-7.pdf")));
    context.downloadManager->prepareDocument(QStringLiteral("http://127.0.0.1:1/c.pdf"), 0, 157000);
    appContext().workflow->moveTo(6, 0);
    context.downloadManager->startDocumentDownload();

    QCOMPARE(appContext().workflow->step, 901);
    QCOMPARE(appContext().workflow->pendingRequest, 0);
    QCOMPARE(shown.message,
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
    TestEnvironment environment(TestEnvironment::CoreOnly);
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
    TestEnvironment environment(TestEnvironment::CoreOnly);
    WorkflowRecorder shown;
    RecordingHttpServer server;
    QVERIFY(server.start());
    const qint64 partSize = 1000000;
    const QByteArray package = randomBytes(int(3 * partSize));
    server.responder = partsResponder(package, partSize);
    Resource *program = offerProgram(server, package, partSize, disk.path());
    fetchParts(false);
    QCOMPARE(appContext().workflow->step, 901);
    QVERIFY(shown.message.startsWith(utf8("Le fichier à télécharger ne peut pas être sauvé sur votre ordinateur\n")));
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

QTEST_MAIN(TestDownloadEngine)
#include "tst_downloadengine.moc"
