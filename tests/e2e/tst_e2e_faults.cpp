// Faults the owner may meet during an update or a POI action, lived with the real program and
// the simulator as processes, on real file systems: each run ends in the program's own words
// and in a state from which the owner carries on, and what was already safe stays safe: whole
// downloaded parts, the downloaded package, the package installed on the device, the device's
// POIs.
#include "detectionharness.h"
#include "tmpfsmount.h"
#include "updatebench.h"

#include "app/appcontext.h"
#include "ui/devicemanager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTest>

#include <cstdio>

class TestE2eFaults : public QObject
{
    Q_OBJECT

private slots:
    void failedPartKeepsTheWholeParts_data();
    void failedPartKeepsTheWholeParts();
    void garbageAnswerIsRefusedWithinBoundedMemory_data();
    void garbageAnswerIsRefusedWithinBoundedMemory();
    void fullVolumeKeepsBothPackages();
    void volumeGoneDuringTheCopy();
    void readOnlyDataDirectory();
    void killedWhileThePoiFileIsRewritten_data();
    void killedWhileThePoiFileIsRewritten();
};

namespace {

// Under AddressSanitizer the program's memory is shadowed and freed blocks are held back for a
// while: its peak says nothing about what the program itself keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryInstrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memoryInstrumented = true;
#else
constexpr bool memoryInstrumented = false;
#endif
#else
constexpr bool memoryInstrumented = false;
#endif

constexpr int runTimeoutMs = 120000;
const QString programPackage = UpdateBench::programPackage();
const QString mapPackage = UpdateBench::mapPackage();
const QString mapDownload = QStringLiteral("FR-1300-p.stm");
const QString part00 = QStringLiteral("/downloads/maps/p/1300/part00");

// The messages the owner was shown in the current run (the debug lines on the program's
// diagnostic output, the same lines as the support log).
QString shown(const ManagerProcess &manager)
{
    return manager.errors();
}

bool wasShown(const ManagerProcess &manager, const char *text)
{
    return shown(manager).contains(QStringLiteral("Message shown: ") + QString::fromUtf8(text));
}

// A run that waits for "Continuer" after a failed step.
bool waitsForContinue(const ManagerProcess &manager)
{
    return shown(manager).contains(QLatin1String("Loop for phase 3 step 901"));
}

// The next run against a simulator without faults completes both updates with the right
// bytes, fetching only what was not yet on the computer (never a part already kept, nothing
// at all when the packages were complete).
void nextRunCompletes(UpdateBench &bench, const QStringList &keptPaths = QStringList(), bool fetchesNothing = false)
{
    SimProcess *next = bench.startSim();
    QVERIFY(next);
    ManagerProcess &manager = bench.manager();
    const int restsBefore = UpdateBench::rests(manager);
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::rests(manager) == restsBefore + 1, runTimeoutMs);
    manager.kill();
    const QStringList paths = next->downloadPaths();
    if (fetchesNothing)
        QCOMPARE(paths, QStringList());
    for (const QString &kept : keptPaths)
        QVERIFY2(!paths.contains(kept), qPrintable(paths.join(QLatin1Char(' '))));
    QCOMPARE(UpdateBench::readFile(bench.onVolume(mapPackage)), bench.package(QStringLiteral("geo_map")));
    QCOMPARE(UpdateBench::readFile(bench.onVolume(programPackage)), bench.package(QStringLiteral("program")));
}

// The used bytes of a mounted file system.
qint64 usedBytes(const QString &path)
{
    QStorageInfo storage(path);
    storage.refresh();
    return storage.bytesTotal() - storage.bytesFree();
}

// ---- The POI rewrite, run by this executable as a child process ----

const char childSwitch[] = "--rewrite-pois";
constexpr int accountPois = 4000;

QByteArray devicePoiFile()
{
    QByteArray lines;
    for (int i = 0; lines.size() < 6 * 1024 * 1024; ++i)
        lines += "TYPE=POI;FIX_SEC=" + QByteArray::number(1331200000 + i) + ";LAT=45." + QByteArray::number(i)
            + ";LON=4.8;ALT=90;TRACK=50;RNAME=A7;POITYPE=Radar;DESC=radar " + QByteArray::number(i) + "\n";
    return lines;
}

void layOutPoiVolume(const QString &root, const QByteArray &poiFile, const QByteArray &backup)
{
    // No older generation of the backup: each run starts with the two files alone.
    QFile::remove(root + QStringLiteral("/poi.bkp.1"));
    FixtureVolume volume(root);
    volume.withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020))
        .withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 4000)
        .withMapFile(QStringLiteral("FR-1200-p.stm"), 5000)
        .withPoiFile(poiFile)
        .withBackupFile(backup);
}

// The owner's visit: detection of the device on the volume at root, then the POI button of
// the action, answered "Effacer le fichier" or "Télécharger les POI* de cet appareil".
// Says "rewriting" just before the click and "done" once the program is quiet again.
int rewritePois(const QString &root, const QString &action)
{
    DetectionHarness harness(root);
    QJsonObject device = DetectionHarness::defaultDevice();
    QJsonArray pois;
    for (int i = 0; i < accountPois; ++i)
        pois.append(QJsonObject { { QStringLiteral("type_lbl"), QStringLiteral("Radar") },
                                  { QStringLiteral("time"), QString::number(1330000000 + i) },
                                  { QStringLiteral("lat"), QStringLiteral("47.%1").arg(i) },
                                  { QStringLiteral("lng"), QStringLiteral("-1.5536") },
                                  { QStringLiteral("caption"), QStringLiteral("Quai %1").arg(i) },
                                  { QStringLiteral("description"), QStringLiteral("POI du compte") },
                                  { QStringLiteral("speed"), QStringLiteral("50") },
                                  { QStringLiteral("direction"), QStringLiteral("0") } });
    device.insert(QStringLiteral("pois"), pois);
    if (!harness.loadDevice(device) || !harness.start() || !harness.detect())
        return 2;
    // A later visit: the detection alone.
    if (action == QLatin1String("detect"))
        return 0;
    DeviceManager *window = harness.window();
    const bool clear = action == QLatin1String("clear");
    window->askQuestion = [clear](const QuestionBox &) { return clear ? 0 : 2; };
    window->showInformation = [](const QString &) {};
    if (appContext().workflow->phase != 6) {
        appContext().workflow->moveTo(6, 0);
        window->runEngine();
    }
    std::fputs("rewriting\n", stdout);
    std::fflush(stdout);
    harness.driver().click(clear ? QStringLiteral("b_clearPoiFile") : QStringLiteral("b_downloadPois"));
    if (!DetectionHarness::waitUntilQuiet(60000))
        return 3;
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}

// Starts the child on the volume and waits for it to reach the click.
bool startRewrite(QProcess &child, const QString &root, const QString &action)
{
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), { QLatin1String(childSwitch), root, action });
    if (!child.waitForStarted(10000))
        return false;
    while (child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            return false;
        if (child.readLine().startsWith("rewriting"))
            return true;
    }
    return false;
}

// Waits until the program starts changing the device's POI files: a file appears beside
// them (a copy being written under a name of its own) or the backup changes. False when that
// never happens.
bool waitForFileWork(QProcess &child, const QString &root, qint64 backupSize)
{
    const QStringList before{QStringLiteral("poi.bkp"), QStringLiteral("poi.vq")};
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        const QStringList now = QDir(root).entryList({QStringLiteral("poi*")}, QDir::Files | QDir::Hidden, QDir::Name);
        if (now != before || UpdateBench::fileSize(root + QStringLiteral("/poi.bkp")) != backupSize)
            return true;
        if (child.state() != QProcess::Running)
            return false;
    }
    return false;
}

// The owner's next visit to the device at root: a detection, nothing more.
bool visitAgain(const QString &root)
{
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), { QLatin1String(childSwitch), root, QStringLiteral("detect") });
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

void TestE2eFaults::failedPartKeepsTheWholeParts_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("stalls");
    const QString part = QStringLiteral("/downloads/maps/p/1300/part01:");
    QTest::newRow("status 500") << part + QStringLiteral("http=500@1") << false;
    QTest::newRow("connection reset inside the part") << part + QStringLiteral("cut=400000@1") << false;
    QTest::newRow("server stalls") << part + QStringLiteral("hang@1") << true;
    QTest::newRow("part longer than part_size") << part + QStringLiteral("long=5000@1") << false;
    QTest::newRow("part shorter, reported complete") << part + QStringLiteral("short=400000@1") << false;
}

void TestE2eFaults::failedPartKeepsTheWholeParts()
{
    QFETCH(QString, rule);
    QFETCH(bool, stalls);
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    QVERIFY(bench.startSim({rule}));
    ManagerProcess &manager = bench.manager();
    if (stalls) {
        // The stalled transfer is given up after two seconds of silence; the other rows keep
        // the default limit, so that a slow machine is never taken for a stall.
        QFile ini(manager.dataDir() + QStringLiteral("/qzm.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("transfer_timeout_ms=2000\n");
        ini.close();
    }
    QVERIFY(manager.start());
    // The failed download waits for "Continuer"; the owner quits instead.
    QTRY_VERIFY_WITH_TIMEOUT(waitsForContinue(manager), runTimeoutMs);
    manager.kill();
    QVERIFY2(wasShown(manager, "Erreur fatale durant le téléchargement:\n"), qPrintable(shown(manager).right(1500)));
    QVERIFY(shown(manager).contains(QString::fromUtf8("Appuyez sur continuer pour redémarrer le téléchargement\n")));
    // Only the whole first part was kept: nothing of the faulty answer was appended.
    QCOMPARE(UpdateBench::readFile(bench.downloaded(mapDownload)), bench.package(QStringLiteral("geo_map")).left(1000000));
    QVERIFY(!QFile::exists(bench.onVolume(mapPackage)));

    nextRunCompletes(bench, {part00});
}

void TestE2eFaults::garbageAnswerIsRefusedWithinBoundedMemory_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keptPaths");
    // 100 MB of noise with no length announced: only the end of the connection ends it.
    QTest::newRow("device status answer")
        << QStringLiteral("GetDeviceStatusAndType:garbage=100000000@1")
        << QString::fromUtf8("Problème de connexion au serveur ou dans le traitement de la requete.\n") << QStringList();
    QTest::newRow("download part")
        << QStringLiteral("/downloads/maps/p/1300/part01:garbage=100000000@1")
        << QString::fromUtf8("Erreur fatale durant le téléchargement:\n") << QStringList{part00};
}

void TestE2eFaults::garbageAnswerIsRefusedWithinBoundedMemory()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(QStringList, keptPaths);
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    const SimProcess *sim = bench.startSim({rule});
    QVERIFY(sim);
    ManagerProcess &manager = bench.manager();
    // Answers are refused past 8 MiB here, so that what the program holds before it refuses
    // one stays small beside the 100 MB sent.
    manager.writeSettings(sim->baseUrl(), bench.volume(), QStringLiteral("max_answer_bytes=8388608\n"));
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(shown(manager).contains(QStringLiteral("Message shown: ") + text), runTimeoutMs);
    // Held whole, the answer alone would take 100 MB: the program's whole peak stays below it.
    const qint64 peakKb = manager.peakMemoryKb();
    manager.kill();
    qInfo("peak resident memory %lld KiB", peakKb);
    if (!memoryInstrumented && peakKb >= 0)
        QVERIFY2(peakKb * 1024 < 100000000, qPrintable(QStringLiteral("peak %1 KiB").arg(peakKb)));
    if (!keptPaths.isEmpty())
        QCOMPARE(UpdateBench::fileSize(bench.downloaded(mapDownload)), qint64(1000000));

    nextRunCompletes(bench, keptPaths);
}

void TestE2eFaults::fullVolumeKeepsBothPackages()
{
    // 6 MiB: the map (3.2 MB) fits beside the other files, the program (2.5 MB) then does not.
    TmpfsMount card(QStringLiteral("6m"));
    if (!card.isMounted())
        QSKIP(qPrintable(card.failure()));
    UpdateBench bench;
    bench.setVolume(card.path());
    QVERIFY(bench.makeVolume());
    const QString video = bench.onVolume(QStringLiteral("Exchange/video.mp4"));
    QVERIFY(QDir().mkpath(QFileInfo(video).path()));
    QFile filler(video);
    QVERIFY(filler.open(QIODevice::WriteOnly));
    QCOMPARE(filler.write(QByteArray(1500000, 'v')), qint64(1500000));
    filler.close();
    const QString installed = bench.onVolume(QStringLiteral("Cx_u_1000.tar"));
    const QByteArray installedBytes = UpdateBench::readFile(installed);
    QVERIFY(!installedBytes.isEmpty());

    QVERIFY(bench.startSim());
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(waitsForContinue(manager), runTimeoutMs);
    manager.kill();
    QVERIFY2(wasShown(manager, "Espace insuffisant pour copier le fichier sur l'appareil\n"
                               "Supprimez les fichiers inutiles dans le dossier Exchange ou les sous-dossiers.\n"),
             qPrintable(shown(manager)));
    // The map was copied; the program was not, and the device keeps the package it had.
    QCOMPARE(UpdateBench::readFile(bench.onVolume(mapPackage)), bench.package(QStringLiteral("geo_map")));
    QVERIFY(!QFile::exists(bench.onVolume(programPackage)));
    QCOMPARE(UpdateBench::readFile(installed), installedBytes);
    // The downloaded package waits on the computer.
    QCOMPARE(UpdateBench::readFile(bench.downloaded(programPackage)), bench.package(QStringLiteral("program")));

    // The owner makes room; the next run copies the package without fetching anything.
    QVERIFY(QFile::remove(video));
    nextRunCompletes(bench, QStringList(), true);
}

void TestE2eFaults::volumeGoneDuringTheCopy()
{
    TmpfsMount card(QStringLiteral("16m"));
    if (!card.isMounted())
        QSKIP(qPrintable(card.failure()));
    // A slow card: the program's copy pauses after each chunk, time to pull the volume.
    UpdateBench bench(true);
    const QString root = card.path() + QStringLiteral("/volume");
    const QString away = card.path() + QStringLiteral("/away");
    bench.setVolume(root);
    QVERIFY(bench.makeVolume());
    QVERIFY(bench.startSim());
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::fileSize(bench.onVolume(programPackage)) > 0, runTimeoutMs);
    // Pulled out: writes fail from now on and the volume is no longer where it was.
    QVERIFY2(card.remount(QStringLiteral("size=%1").arg(usedBytes(card.path()))), qPrintable(card.failure()));
    QVERIFY(QDir().rename(root, away));
    QTRY_VERIFY_WITH_TIMEOUT(wasShown(manager, "La copie du nouveau logiciel sur l'appareil a échoué\n"
                                               "L'appareil est devenu innaccessible.\n"
                                               "Veuillez vérifier votre connexion et relancer la détection.\n"),
                             runTimeoutMs);
    // A new detection follows and comes to rest without a device.
    QTRY_VERIFY_WITH_TIMEOUT(shown(manager).count(QLatin1String("Loop for phase 1 step 0 ")) >= 2, runTimeoutMs);
    manager.kill();
    // Nothing was lost on the computer.
    QCOMPARE(UpdateBench::readFile(bench.downloaded(programPackage)), bench.package(QStringLiteral("program")));

    // The volume is back (and the card no longer reported slow): the copy completes.
    QVERIFY(card.remount(QStringLiteral("size=16m")));
    QVERIFY(QDir().rename(away, root));
    bench.writeScenario(false);
    nextRunCompletes(bench, QStringList(), true);
}

void TestE2eFaults::readOnlyDataDirectory()
{
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    // A first run stopped inside the map's second part leaves one whole part on the computer.
    QVERIFY(bench.startSim({QStringLiteral("/downloads/*:rate=400000")}));
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    const QString partial = bench.downloaded(mapDownload);
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::fileSize(partial) >= 1000000, runTimeoutMs);
    manager.kill();
    const QByteArray kept = UpdateBench::readFile(partial);
    QCOMPARE(kept.size(), 1000000);

    SimProcess *blocked = bench.startSim();
    QVERIFY(blocked);
    const QByteArray settings = UpdateBench::readFile(manager.dataDir() + QStringLiteral("/qzm.ini"));
    ReadOnlySwitch readOnly(manager.dataDir());
    if (!readOnly.isMounted())
        QSKIP(qPrintable(readOnly.failure()));
    QVERIFY2(readOnly.setReadOnly(true), qPrintable(readOnly.failure()));
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(waitsForContinue(manager) || !manager.isRunning(), runTimeoutMs);
    QVERIFY2(manager.isRunning(), qPrintable(shown(manager).right(2000)));
    manager.kill();
    QVERIFY2(wasShown(manager, "Le fichier à télécharger ne peut pas être sauvé\nsur votre ordinateur"),
             qPrintable(shown(manager).right(2000)));
    // Nothing lost: the part on the computer and the settings are as they were.
    QCOMPARE(UpdateBench::readFile(partial), kept);
    QCOMPARE(UpdateBench::readFile(manager.dataDir() + QStringLiteral("/qzm.ini")), settings);
    QVERIFY(!blocked->downloadPaths().contains(part00));

    QVERIFY(readOnly.setReadOnly(false));
    nextRunCompletes(bench, {part00});
}

void TestE2eFaults::killedWhileThePoiFileIsRewritten_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("clear") << QStringLiteral("clear");
    QTest::newRow("download from the account") << QStringLiteral("download");
}

void TestE2eFaults::killedWhileThePoiFileIsRewritten()
{
    QFETCH(QString, action);
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/volume");
    const QByteArray original = devicePoiFile();
    const QByteArray previousBackup("TYPE=POI;FIX_SEC=1000;LAT=1;LON=1;TRANSFER=true\n");
    const QString poiPath = root + QStringLiteral("/poi.vq");
    const QString backupPath = root + QStringLiteral("/poi.bkp");
    const QString previousPath = root + QStringLiteral("/poi.bkp.1");

    // A whole rewrite first: what the POI file becomes, and how long the program works on the
    // files between the first change on the volume and the new POI file.
    layOutPoiVolume(root, original, previousBackup);
    QProcess child;
    QVERIFY(startRewrite(child, root, action));
    QElapsedTimer clock;
    QVERIFY(waitForFileWork(child, root, previousBackup.size()));
    clock.start();
    while (UpdateBench::fileSize(poiPath) == original.size() && child.state() == QProcess::Running)
        child.waitForFinished(1);
    const qint64 window = qMax<qint64>(clock.nsecsElapsed(), 1000000);
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);
    const QByteArray rewritten = UpdateBench::readFile(poiPath);
    QCOMPARE(UpdateBench::readFile(backupPath), original);
    // The backup it replaced is kept one generation more.
    QCOMPARE(UpdateBench::readFile(previousPath), previousBackup);
    if (action == QLatin1String("clear"))
        QCOMPARE(rewritten, QByteArray(";"));
    else
        QCOMPARE(rewritten.count('\n'), accountPois);

    // Then the program is killed at points spread over that work, each time on the device's
    // original files. Every POI stays whole in one of the two files, and the POI file is always
    // the old one or the new one: an emptied or half-written file would be read by the device,
    // and the next rewrite would copy it over the only whole backup. The previous backup is
    // always whole in "poi.bkp" or in its copy "poi.bkp.1".
    // At least one kill must land inside the work (the files neither untouched nor finished),
    // or the test would prove nothing: more kills are tried until one does.
    QRandomGenerator random(12);
    const int kills = 10;
    const int maxKills = 60;
    int inside = 0;
    for (int i = 0; i < maxKills && (i < kills || inside == 0); ++i) {
        layOutPoiVolume(root, original, previousBackup);
        const QStringList laidOut = QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QProcess victim;
        QVERIFY(startRewrite(victim, root, action));
        const qint64 delayNs = (window * (i % kills) + qint64(random.bounded(double(window)))) / kills;
        QVERIFY(waitForFileWork(victim, root, previousBackup.size()));
        QElapsedTimer since;
        since.start();
        while (since.nsecsElapsed() < delayNs) {
        }
        victim.kill();
        victim.waitForFinished(10000);
        const QByteArray poi = UpdateBench::readFile(poiPath);
        const QByteArray backup = UpdateBench::readFile(backupPath);
        const bool kept = QFile::exists(previousPath);
        const QByteArray previous = UpdateBench::readFile(previousPath);
        const QString where = QStringLiteral("killed %1 us into the work: poi.vq %2 bytes, poi.bkp %3 bytes, poi.bkp.1 %4")
                                  .arg(delayNs / 1000).arg(poi.size()).arg(backup.size())
                                  .arg(kept ? QString::number(previous.size()) + QStringLiteral(" bytes") : QStringLiteral("absent"));
        QVERIFY2(poi == original || poi == rewritten, qPrintable(where));
        QVERIFY2(backup == previousBackup || backup == original, qPrintable(where));
        QVERIFY2(poi == original || backup == original, qPrintable(where));
        QVERIFY2(!kept || previous == previousBackup, qPrintable(where));
        QVERIFY2(backup == previousBackup || previous == previousBackup, qPrintable(where));
        QStringList files = QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        const bool untouched = poi == original && backup == previousBackup && files == laidOut;
        files.removeOne(QStringLiteral("poi.bkp.1"));
        const bool finished = poi == rewritten && backup == original && kept && files == laidOut;
        if (!untouched && !finished)
            ++inside;
        // Nothing stray stays on the card: what a stopped rewrite left is taken back at the
        // next visit, and the POIs are still whole.
        if (files != laidOut) {
            QVERIFY2(visitAgain(root), qPrintable(where));
            // The kept generation "poi.bkp.1" is no stray file.
            QStringList after = QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            after.removeOne(QStringLiteral("poi.bkp.1"));
            QCOMPARE(after, laidOut);
            QVERIFY2(UpdateBench::readFile(poiPath) == poi && UpdateBench::readFile(backupPath) == backup,
                     qPrintable(where));
        }
    }
    QVERIFY2(inside > 0, "no kill landed while the POI files were being rewritten");
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], childSwitch) == 0)
        return rewritePois(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestE2eFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_faults.moc"
