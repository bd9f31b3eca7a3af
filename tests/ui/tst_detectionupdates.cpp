// Real detections against the simulated services that end in the update decision: the
// program builds with fixed meanings, the installed map files, partial and complete
// downloads, device files of the wrong size, and package names that try to leave their folder
// or to replace the manager's and the device's own files.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTest>

// Qt Test runs each private slot as a test function, and each slot ending in _data supplies the
// rows that its partner slot reads with QFETCH, so every test below runs once per row added in its
// _data slot.
class TestDetectionUpdates : public QObject
{
    Q_OBJECT

private slots:
    void programBuilds_data();
    void programBuilds();
    void installedMaps_data();
    void installedMaps();
    void downloadsAndDeviceFiles_data();
    void downloadsAndDeviceFiles();
    void hostileFileNames_data();
    void hostileFileNames();
    void ownFileNamesAreRefused_data();
    void ownFileNamesAreRefused();
    void packageTooLargeForTheVolume_data();
    void packageTooLargeForTheVolume();
};

namespace {

// The offered packages of the built-in scenario.
const qint64 programSize = 2500000;
// The size of the map file that prepareZu writes to the volume, while programSize is the length
// the simulator's program bytes must have, and the base from which the oversized and bait sizes
// below are derived.
const qint64 zuMapSize = 3200000;

// The program label expected whenever a row ends in UpdateMandatory with no usable package. It is
// shared by programBuilds, installedMaps and downloadsAndDeviceFiles.
const char *const mandatoryText
    = "La mise à jour est indispensable. Elle est automatique.\nN'éteignez pas et ne déconnectez pas votre appareil";
// The label expected when a partial download is found and the state is DownloadIncomplete.
const char *const resumedText = "La mise à jour précédente s'est mal terminée:\nReprise du traitement";

// A Zu device of the default scenario with this program build, its map up to date.
void prepareZu(DetectionHarness &harness, int build)
{
    // map_build 1300 on the services' record matches the FR-1300-p.stm file written below, so the
    // map is up to date and only the program build varies between callers.
    QJsonObject device = DetectionHarness::defaultDevice();
    device.insert(QStringLiteral("map_build"), 1300);
    // A failing QVERIFY returns only from this helper; the failure is still recorded, so the
    // calling test fails even though it goes on.
    QVERIFY(harness.loadDevice(device));
    // The identity carries the row's program build, and the map file's name carries build 1300.
    // Every caller runs this before harness.start(), so the volume is complete before the
    // application reads it.
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), build))
        .withMapFile(QStringLiteral("FR-1300-p.stm"), zuMapSize);
}

} // namespace

// Each row gives the device's program build, the expected updateState, the installed version text,
// the program label and whether the update button is both shown and enabled.
void TestDetectionUpdates::programBuilds_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("installedText");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<bool>("updateButton");

    // 1258 and 1259 pin the boundary between a mandatory update and an optional one that offers
    // the button. A short build is shown as it stands.
    QTest::newRow("1258 must be updated")
        << 1258 << int(UpdateMandatory) << QStringLiteral("1258") << utf8(mandatoryText) << false;
    QTest::newRow("1259 may be updated")
        << 1259 << int(UpdateAvailable) << QStringLiteral("1259")
        << utf8("Version installée 1259 :\nLa nouvelle version 2.3-0100 doit être installée") << true;
    // A six-digit build is shown split, as 191892 is shown as "1.9-1892" and 230100 as "2.3-0100",
    // and it is still mandatory when older than the offer.
    QTest::newRow("191892 must be updated")
        << 191892 << int(UpdateMandatory) << QStringLiteral("1.9-1892") << utf8(mandatoryText) << false;
    QTest::newRow("offered build installed")
        << 230100 << int(UpToDate) << QStringLiteral("2.3-0100")
        << utf8("Version installée 2.3-0100 : votre appareil est à jour.") << false;
    // A newer build than the offered one is never replaced, and its own number is shown.
    QTest::newRow("newer build installed") << 230200 << int(UpToDate) << QStringLiteral("2.3-0200")
                                           << utf8("Version installée 2.3-0200 : votre appareil est à jour.") << false;
}

// Detects a Zu device at the row's build, then checks the program resource, its label and button,
// the pending count and the build reported to the services.
void TestDetectionUpdates::programBuilds()
{
    QFETCH(int, build);
    QFETCH(int, state);
    QFETCH(QString, installedText);
    QFETCH(QString, versionText);
    QFETCH(bool, updateButton);

    DetectionHarness harness;
    prepareZu(harness, build);
    // start() must succeed before detect(), and either one returning false ends the row.
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    WindowDriver &driver = harness.driver();
    const Resource *program = appContext().programResource;
    // Every row, whatever its update state, must leave the workflow at phase 3, step 0 once the
    // decision is made.
    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(appContext().workflow->step, 0);
    QCOMPARE(program->installedBuild, build);
    QCOMPARE(program->installedVersionText, installedText);
    QCOMPARE(program->updateState, state);
    QCOMPARE(driver.text(QStringLiteral("l_versionProgramme")), versionText);
    // Shown and enabled follow the same flag, so a row never expects a visible but disabled
    // button. Mandatory rows expect neither and count a pending update instead.
    QCOMPARE(driver.isShown(QStringLiteral("b_miseAJourProgram")), updateButton);
    QCOMPARE(driver.isEnabled(QStringLiteral("b_miseAJourProgram")), updateButton);
    // The map is up to date, so only a mandatory program counts as a pending update.
    QCOMPARE(appContext().geoMapResource->updateState, int(UpToDate));
    // For example, build 1258 gives 1 pending update, while 1259, 230100 and 230200 give 0.
    QCOMPARE(appContext().workflow->pendingUpdates, state == UpdateMandatory ? 1 : 0);
    // The services learn the program build read from the device.
    const QList<SimRequestRecord> reports = harness.calls(QStringLiteral("SetBuildNumber"));
    // Exactly one SetBuildNumber is sent, and its program_build is the raw decimal build. For
    // example, 191892 is sent as "191892", not as the displayed "1.9-1892".
    QCOMPARE(reports.size(), 1);
    QCOMPARE(DetectionHarness::argument(reports.first(), QStringLiteral("program_build")), QString::number(build));
}

// Rows vary the map files written to the volume, the program build and the map build already held
// by the services. They then give the expected installed build, text, state, label, button and the
// list of reported map builds.
void TestDetectionUpdates::installedMaps_data()
{
    QTest::addColumn<QStringList>("mapFiles");
    QTest::addColumn<int>("programBuild");
    QTest::addColumn<int>("servicesMapBuild");
    QTest::addColumn<int>("installedBuild");
    QTest::addColumn<QString>("installedText");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<bool>("updateButton");
    // The geo_map_build of each SetBuildNumber that reports the map.
    QTest::addColumn<QStringList>("mapReports");

    // Filled per row with the installed text through arg(). For example, "FR-1234-x" yields
    // "Version installée FR-1234-x :\nLa nouvelle version FR-1300 doit être installée".
    const QString available = utf8("Version installée %1 :\nLa nouvelle version FR-1300 doit être installée");

    // The services hold 1200 and the volume has 1234, so the map build 1234 is reported once.
    QTest::newRow("FR-1234-x.stm") << QStringList { QStringLiteral("FR-1234-x.stm") } << 230020 << 1200 << 1234
                                   << QStringLiteral("FR-1234-x") << int(UpdateAvailable)
                                   << available.arg(QStringLiteral("FR-1234-x")) << true
                                   << QStringList { QStringLiteral("1234") };
    // The services already hold 1234, the same as the volume, so no map report is expected.
    QTest::newRow("build already known to the services")
        << QStringList { QStringLiteral("FR-1234-x.stm") } << 230020 << 1234 << 1234 << QStringLiteral("FR-1234-x")
        << int(UpdateAvailable) << available.arg(QStringLiteral("FR-1234-x")) << true << QStringList();
    // The build comes from the first file in name order (case ignored), the text from the
    // last; each file reports.
    QTest::newRow("two map files") << QStringList { QStringLiteral("fr-1234-x.stm"), QStringLiteral("GB-1250-x.bin") }
                                   << 230020 << 1200 << 1234 << QStringLiteral("GB-1250-x") << int(UpdateAvailable)
                                   << available.arg(QStringLiteral("GB-1250-x")) << true
                                   << QStringList { QStringLiteral("1234"), QStringLiteral("1234") };
    // Program 1259 puts the map in WaitingForProgram with no button, yet the installed map build
    // is still reported.
    QTest::newRow("program 1259 holds the map back")
        << QStringList { QStringLiteral("FR-1234-x.stm") } << 1259 << 1200 << 1234 << QStringLiteral("FR-1234-x")
        << int(WaitingForProgram)
        << utf8("Version installée FR-1234-x : Mise à jour impossible tant que\nle nouveau programme n'est pas activé.")
        << false << QStringList { QStringLiteral("1234") };
    // A name without a build gives installedBuild 0 and a mandatory map. The report filter below
    // drops geo_map_build "0", so no report is listed.
    QTest::newRow("no number in the name")
        << QStringList { QStringLiteral("FR-x.stm") } << 230020 << 1200 << 0 << QStringLiteral("FR-x")
        << int(UpdateMandatory) << utf8(mandatoryText) << false << QStringList();
    // With no file written, the installed build is -1 and the text is empty, and the map is
    // mandatory.
    QTest::newRow("no maps folder") << QStringList() << 230020 << 1200 << -1 << QString() << int(UpdateMandatory)
                                    << utf8(mandatoryText) << false << QStringList();
}

// Detects a type 17 device on a large volume with the row's map files, then checks what the map
// resource holds, the label and button, the target paths and the map builds reported to the
// services.
void TestDetectionUpdates::installedMaps()
{
    QFETCH(QStringList, mapFiles);
    QFETCH(int, programBuild);
    QFETCH(int, servicesMapBuild);
    QFETCH(int, installedBuild);
    QFETCH(QString, installedText);
    QFETCH(int, state);
    QFETCH(QString, versionText);
    QFETCH(bool, updateButton);
    QFETCH(QStringList, mapReports);

    DetectionHarness harness;
    // A PELKO: type 17 on a large volume, offered the "x" map FR-1300-x.stm.
    QJsonObject device = DetectionHarness::defaultDevice();
    // Type 17 on DetectionHarness::largeVolume is the case whose offered map is FR-1300-x.stm, the
    // name checked after detection in every row.
    device.insert(QStringLiteral("type_id"), 17);
    device.insert(QStringLiteral("map_build"), servicesMapBuild);
    QVERIFY(harness.loadDevice(device));
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), programBuild));
    // Every map file is 1000 bytes, so the size check after detection is the same for all rows.
    for (const QString &name : mapFiles)
        harness.volume().withMapFile(name, 1000);
    QVERIFY(harness.start(DetectionHarness::largeVolume));
    QVERIFY(harness.detect());

    const Resource *map = appContext().geoMapResource;
    WindowDriver &driver = harness.driver();
    QCOMPARE(appContext().workflow->phase, 3);
    // The offered name is the same in every row, whatever files are installed.
    QCOMPARE(map->file_name, QStringLiteral("FR-1300-x.stm"));
    QCOMPARE(map->installedBuild, installedBuild);
    QCOMPARE(map->installedVersionText, installedText);
    // The installed file name is the last of the list, the same file whose name gives the
    // installed text. With no files there is nothing to compare.
    if (!mapFiles.isEmpty()) {
        QCOMPARE(map->installedFileName, mapFiles.last());
        QCOMPARE(map->installedFileSize, qint64(1000));
    }
    QCOMPARE(map->updateState, state);
    QCOMPARE(driver.text(QStringLiteral("l_versionMap")), versionText);
    QCOMPARE(driver.isShown(QStringLiteral("b_miseAJourGeoMap")), updateButton);
    QCOMPARE(driver.isEnabled(QStringLiteral("b_miseAJourGeoMap")), updateButton);
    // The new package goes into the volume's maps folder, even when the folder is not there yet.
    QCOMPARE(map->deviceFile.fileName(), harness.volume().path(QStringLiteral("maps/FR-1300-x.stm")));
    QCOMPARE(map->downloadFile.fileName(), harness.dataDir() + QStringLiteral("/FR-1300-x.stm"));

    QStringList reported;
    // Only calls whose geo_map_build is not "0" count as map reports. Each must name device 1001
    // with program_build "0", and they are kept in call order, so "two map files" expects "1234"
    // twice.
    for (const SimRequestRecord &call : harness.calls(QStringLiteral("SetBuildNumber"))) {
        const QString mapBuild = DetectionHarness::argument(call, QStringLiteral("geo_map_build"));
        if (mapBuild != QLatin1String("0")) {
            QCOMPARE(DetectionHarness::argument(call, QStringLiteral("device_id")), QStringLiteral("1001"));
            QCOMPARE(DetectionHarness::argument(call, QStringLiteral("program_build")), QStringLiteral("0"));
            reported << mapBuild;
        }
    }
    QCOMPARE(reported, mapReports);
    // After a report, the simulator's record for the device's IMEI holds the reported build, for
    // example 1234.
    if (!mapReports.isEmpty())
        QCOMPARE(harness.sim().device(DetectionHarness::imei()).mapBuild, installedBuild);
}

// Rows combine the program build, a download left in the data directory and a package already on
// the volume. They give the expected state, pending count, which files survive and the program
// label.
void TestDetectionUpdates::downloadsAndDeviceFiles_data()
{
    QTest::addColumn<int>("build");
    // "none", "partial" (the first 1 000 000 bytes), "complete" or "corrupt" (right size, wrong bytes).
    QTest::addColumn<QString>("download");
    // Size of the offered package already on the volume; -1: none.
    QTest::addColumn<qint64>("deviceFileSize");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pendingUpdates");
    QTest::addColumn<bool>("downloadKept");
    QTest::addColumn<bool>("deviceFileKept");
    QTest::addColumn<QString>("versionText");

    const QString none = QStringLiteral("none");
    const QString partial = QStringLiteral("partial");
    const QString complete = QStringLiteral("complete");
    const QString corrupt = QStringLiteral("corrupt");
    const QString available = utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être installée");
    // oversized is 2 600 000 bytes, larger than the package, and short_ equals the length of a
    // partial download.
    const qint64 oversized = programSize + 100000;
    const qint64 short_ = 1000000;

    // 230020: a newer program is on offer. 1258: the program update is mandatory.
    QTest::newRow("partial download resumes")
        << 230020 << partial << qint64(-1) << int(DownloadIncomplete) << 1 << true << false << utf8(resumedText);
    QTest::newRow("complete download waits for the click")
        << 230020 << complete << qint64(-1) << int(UpdateAvailable) << 0 << true << false << available;
    // A corrupt download has the full size but a wrong digest. It is removed, and the update stays
    // available.
    QTest::newRow("corrupt download deleted")
        << 230020 << corrupt << qint64(-1) << int(UpdateAvailable) << 0 << false << false << available;
    // With build 1258 a complete download becomes CopyPending with 2 pending updates, while a
    // corrupt one falls back to UpdateMandatory with 1.
    QTest::newRow("mandatory, complete download is copied")
        << 1258 << complete << qint64(-1) << int(CopyPending) << 2 << true << false
        << utf8("Version installée 1258 :\nLa nouvelle version 2.3-0100 doit être installée.");
    QTest::newRow("mandatory, corrupt download deleted")
        << 1258 << corrupt << qint64(-1) << int(UpdateMandatory) << 1 << false << false << utf8(mandatoryText);
    QTest::newRow("mandatory, partial download resumes")
        << 1258 << partial << qint64(-1) << int(DownloadIncomplete) << 2 << true << false << utf8(resumedText);
    // The package already on the volume at its full size gives OnDevice and is kept. Pending is 1
    // for build 230020 but 0 for 1258.
    QTest::newRow("package on the device")
        << 230020 << none << programSize << int(OnDevice) << 1 << false << true
        << utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être activée.");
    QTest::newRow("mandatory, package on the device")
        << 1258 << none << programSize << int(OnDevice) << 0 << false << true
        << utf8("Version installée 1258 :\nLa nouvelle version 2.3-0100 doit être activée.");
    // A device file larger than the package is deleted, and the row expects UpdateMandatory even
    // though build 230020 only had an update available.
    QTest::newRow("oversized device file deleted")
        << 230020 << none << oversized << int(UpdateMandatory) << 1 << false << false << utf8(mandatoryText);
    // An oversized device file with a complete download gives CopyIncomplete. The device file is
    // removed and the download kept.
    QTest::newRow("oversized device file, complete download")
        << 230020 << complete << oversized << int(CopyIncomplete) << 1 << true << false
        << utf8("Fichier non trouvé, mise à jour obligatoire.");
    // A short device file is kept at 1 000 000 bytes with either kind of download, giving
    // CopyIncomplete or DownloadIncomplete.
    QTest::newRow("short device file, complete download")
        << 230020 << complete << short_ << int(CopyIncomplete) << 1 << true << true
        << utf8("La mise à jour précédente s'est mal terminée:\nReprise du traitement.");
    QTest::newRow("short device file, partial download")
        << 230020 << partial << short_ << int(DownloadIncomplete) << 1 << true << true << utf8(resumedText);
    // Counted twice: once as mandatory, once for the file of the wrong size.
    QTest::newRow("mandatory, short device file")
        << 1258 << none << short_ << int(UpdateMandatory) << 2 << false << true << utf8(mandatoryText);
}

// Places the row's device archive and download, detects, then checks the program state, the
// pending count, which files remain and the label.
void TestDetectionUpdates::downloadsAndDeviceFiles()
{
    QFETCH(int, build);
    QFETCH(QString, download);
    QFETCH(qint64, deviceFileSize);
    QFETCH(int, state);
    QFETCH(int, pendingUpdates);
    QFETCH(bool, downloadKept);
    QFETCH(bool, deviceFileKept);
    QFETCH(QString, versionText);

    const QString package = QStringLiteral("Cx_u_230100.tar");
    DetectionHarness harness;
    prepareZu(harness, build);
    // A negative size means the row puts no archive on the volume.
    if (deviceFileSize >= 0)
        harness.volume().withProgramArchive(package, deviceFileSize);
    QVERIFY(harness.start());
    // The simulator's program bytes are checked for size and MD5 first, so the partial, complete
    // and corrupt downloads built from them are a true prefix, a true copy and a same-size altered
    // copy.
    const QByteArray bytes = harness.sim().packageBytes(QStringLiteral("p"), QStringLiteral("program"));
    QCOMPARE(bytes.size(), programSize);
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(),
        harness.sim().packageMd5(QStringLiteral("p"), QStringLiteral("program")));
    // partial is the first 1 000 000 bytes. corrupt copies bytes (which is const) and overwrites
    // its first four bytes with "XXXX", so only the digest differs from the offer.
    if (download == QLatin1String("partial"))
        harness.download(package, bytes.left(1000000));
    else if (download == QLatin1String("complete"))
        harness.download(package, bytes);
    else if (download == QLatin1String("corrupt"))
        harness.download(package, QByteArray(bytes).replace(0, 4, "XXXX"));
    // Detection runs only after the download file is in place, so the decision sees it.
    QVERIFY(harness.detect());

    const Resource *program = appContext().programResource;
    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(program->updateState, state);
    QCOMPARE(appContext().workflow->pendingUpdates, pendingUpdates);
    QCOMPARE(harness.downloaded(package), downloadKept);
    QCOMPARE(harness.volume().exists(package), deviceFileKept);
    // A kept device file must keep its exact size, for example 1 000 000 in the short rows, so it
    // was neither truncated nor extended.
    if (deviceFileKept)
        QCOMPARE(QFileInfo(harness.volume().path(package)).size(), deviceFileSize);
    QCOMPARE(harness.driver().text(QStringLiteral("l_versionProgramme")), versionText);
}

// Each row offers the program under a name that leaves its folder or names another root. Where
// bait is set, a victim file is planted where that name would resolve, with a size that the normal
// checks would delete.
void TestDetectionUpdates::hostileFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    // Where an unguarded decision would delete a file: "device" beside the volume (a file
    // larger than the package), "download" beside the data directory (a complete-sized
    // file with the wrong digest), or nowhere.
    QTest::addColumn<QString>("bait");

    // "../victim.tar" is used with both baits, so a deletion on either the device side or the
    // download side would show.
    QTest::newRow("parent folder, device side") << QStringLiteral("../victim.tar") << QStringLiteral("device");
    QTest::newRow("parent folder, download side") << QStringLiteral("../victim.tar") << QStringLiteral("download");
    QTest::newRow("down and up") << QStringLiteral("sub/../../victim.tar") << QStringLiteral("device");
    // Backslash, drive letter and absolute forms get no bait, and only the refusal is checked.
    QTest::newRow("backslashes") << QStringLiteral("..\\victim.tar") << QString();
    QTest::newRow("drive letter") << QStringLiteral("C:victim.tar") << QString();
    QTest::newRow("absolute path") << QStringLiteral("/tmp/victim.tar") << QString();
}

// Offers the program under the row's name to a device at build 1258, plants the bait, detects,
// then checks that the update is refused with its message and the bait is intact.
void TestDetectionUpdates::hostileFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, bait);

    DetectionHarness harness;
    // Program 1258: an installable package would be a mandatory update.
    prepareZu(harness, 1258);
    // Set before start() so the offer carries the name. The check after start confirms the
    // resource holds it unchanged.
    harness.setOfferedFileName(QStringLiteral("p"), QStringLiteral("program"), fileName);
    QVERIFY(harness.start());
    QCOMPARE(appContext().programResource->file_name, fileName);

    QString baitPath;
    qint64 baitSize = 0;
    if (bait == QLatin1String("device")) {
        // The device bait sits in the parent of the volume root, where "../victim.tar" leads from
        // the volume. At programSize + 1 bytes it matches the oversized case that detection
        // deletes.
        baitPath = QFileInfo(harness.volume().root()).absolutePath() + QStringLiteral("/victim.tar");
        baitSize = programSize + 1;
    } else if (bait == QLatin1String("download")) {
        // The download bait sits beside the data directory. Its programSize zero bytes give the
        // complete size with the wrong digest, the case that detection deletes.
        baitPath = QFileInfo(harness.dataDir()).absolutePath() + QStringLiteral("/victim.tar");
        baitSize = programSize;
    }
    if (!baitPath.isEmpty()) {
        QFile file(baitPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize() fills the new empty file with zero bytes up to baitSize.
        QVERIFY(file.resize(baitSize));
    }
    QVERIFY(harness.detect());

    const Resource *program = appContext().programResource;
    WindowDriver &driver = harness.driver();
    QCOMPARE(appContext().workflow->phase, 3);
    // Not installable: nothing to do, no file named after it, and the owner is told why.
    QCOMPARE(program->updateState, int(UpToDate));
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
    // Both file names stay empty, so no path was built from the offered name.
    QCOMPARE(program->deviceFile.fileName(), QString());
    QCOMPARE(program->downloadFile.fileName(), QString());
    QCOMPARE(driver.text(QStringLiteral("l_versionProgramme")),
        utf8("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
             "Contactez le support au 0 899 555 014"));
    QVERIFY(!driver.isShown(QStringLiteral("b_miseAJourProgram")));
    // The bait must still exist at its planted size.
    if (!baitPath.isEmpty())
        QCOMPARE(QFileInfo(baitPath).size(), baitSize);
    // The map, offered under a sound name, is decided as usual.
    QCOMPARE(appContext().geoMapResource->updateState, int(UpToDate));
    QCOMPARE(
        driver.text(QStringLiteral("l_versionMap")), utf8("Version installée FR-1300 : votre appareil est à jour."));
}

// Each row offers a program or a map under a name of a file that the manager or the device already
// owns. The expected label is unavailable, or invalid for a name that leaves the folder.
void TestDetectionUpdates::ownFileNamesAreRefused_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");

    const QString unavailable = utf8("La mise à jour n'est pas disponible pour le moment.\n"
                                     "Veuillez relancer la détection ultérieurement.");
    const QString invalid = utf8("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
                                 "Contactez le support au 0 899 555 014");
    // The list holds eleven names, including an upper-case copy of qzm.ini. With the three extra
    // rows that gives fourteen rows per type and twenty-eight in all.
    const QStringList names { QStringLiteral("qzm.ini"), QStringLiteral("QZM.INI"), QStringLiteral("poi.vq"),
        QStringLiteral("poi.bkp"), QStringLiteral("qzm.log"), QStringLiteral("qzm.log.1"),
        QStringLiteral("manager-key.pem"), QStringLiteral("zu"), QStringLiteral("zu.vq"),
        QStringLiteral("Cx_e_appstop.tar"), QStringLiteral("QUORVEL-tessalis-certificat-7.pdf") };
    for (const QString &typeWord : { QStringLiteral("program"), QStringLiteral("geo_map") }) {
        for (const QString &name : names)
            QTest::addRow("%s named %s", qPrintable(typeWord), qPrintable(name)) << typeWord << name << unavailable;
        QTest::addRow("%s signature beside it", qPrintable(typeWord))
            << typeWord << (typeWord == QLatin1String("program") ? QStringLiteral("Cx_u_230100.tar.sig")
                                                                  : QStringLiteral("FR-1300-x.stm.sig"))
            << unavailable;
        QTest::addRow("%s in the other's form", qPrintable(typeWord))
            << typeWord << (typeWord == QLatin1String("program") ? QStringLiteral("FR-1300-x.stm")
                                                                  : QStringLiteral("Cx_u_230100.tar"))
            << unavailable;
        // A name that leads one folder up gets the invalid-name text, not the unavailable one.
        QTest::addRow("%s one folder up", qPrintable(typeWord)) << typeWord << QStringLiteral("../qzm.ini") << invalid;
    }
}

// Offers a program or map under a name that the manager or the device owns, then checks that
// nothing was fetched, written or deleted and that the owner is told.
void TestDetectionUpdates::ownFileNamesAreRefused()
{
    QFETCH(QString, typeWord);
    QFETCH(QString, fileName);
    QFETCH(QString, text);

    const bool isProgram = typeWord == QLatin1String("program");
    DetectionHarness harness;
    // The refused package would otherwise be a mandatory update: program 1258, or no map.
    prepareZu(harness, isProgram ? 1258 : 230100);
    if (!isProgram)
        QVERIFY(QFile::remove(harness.volume().path(QStringLiteral("maps/FR-1300-p.stm"))));
    // A POI file with known bytes is written so any overwrite or deletion shows in the final
    // comparison.
    const QByteArray pois("1;2.35;48.85;50;rue de Rivoli\n");
    harness.volume().withFile(QStringLiteral("poi.vq"), pois);
    harness.setOfferedFileName(QStringLiteral("p"), typeWord, fileName);
    harness.holdUpdates = false;
    QVERIFY(harness.start());
    // The settings bytes and the data directory listing are taken after start() and before
    // detect(), so they hold what detection found.
    QFile ini(harness.dataDir() + QStringLiteral("/qzm.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    ini.close();
    const QStringList dataFiles = QDir(harness.dataDir()).entryList(QDir::Files);
    QVERIFY(harness.detect());
    // The checks wait until the harness reports it is at rest, so work started late by the
    // decision is over before anything is compared.
    QVERIFY(harness.waitUntilResting());

    // Nothing fetched, nothing written or deleted, and the owner is told.
    for (const SimRequestRecord &record : harness.sim().requestLog())
        QVERIFY2(!record.path.startsWith(QLatin1String("/downloads/")), qPrintable(record.path));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), settings);
    QCOMPARE(harness.volume().readFile(QStringLiteral("poi.vq")), pois);
    QCOMPARE(QDir(harness.dataDir()).entryList(QDir::Files), dataFiles);
    // No file of the offered name may appear in the volume's maps folder.
    QVERIFY(!harness.volume().exists(QStringLiteral("maps/") + fileName));
    QCOMPARE(harness.driver().text(isProgram ? QStringLiteral("l_versionProgramme") : QStringLiteral("l_versionMap")),
        text);
}

// Rows give the volume's file system name, the offered package size and whether the update must be
// refused for that size.
void TestDetectionUpdates::packageTooLargeForTheVolume_data()
{
    QTest::addColumn<QByteArray>("fileSystemType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");

    // 4 GiB - 1 byte is the largest file FAT holds, whatever the system calls it.
    QTest::newRow("vfat, 4 GiB") << QByteArray("vfat") << qint64(4294967296LL) << true;
    QTest::newRow("FAT through FUSE, 4 GiB") << QByteArray("fuse.fusefat") << qint64(4294967296LL) << true;
    QTest::newRow("Windows FAT32, 5 GB") << QByteArray("FAT32") << qint64(5000000000LL) << true;
    QTest::newRow("macOS msdos, 4 GiB") << QByteArray("msdos") << qint64(4294967296LL) << true;
    QTest::newRow("vfat, 4 GiB - 1 byte") << QByteArray("vfat") << qint64(4294967295LL) << false;
    QTest::newRow("exFAT, 4 GiB") << QByteArray("exfat") << qint64(4294967296LL) << false;
}

// On a device at build 1258 with files left from an earlier attempt, sets the row's file system
// and package size, detects, then checks whether the update is refused and that nothing was
// fetched or deleted.
void TestDetectionUpdates::packageTooLargeForTheVolume()
{
    QFETCH(QByteArray, fileSystemType);
    QFETCH(qint64, size);
    QFETCH(bool, refused);

    // Program 1258 must be replaced; a copy and a download of an earlier attempt are there.
    const QString package = QStringLiteral("Cx_u_230100.tar");
    DetectionHarness harness;
    prepareZu(harness, 1258);
    // An older 4096-byte archive and a 1000-byte copy of the new package are on the volume, and a
    // 1 000 000-byte download is added after start().
    harness.volume().withProgramArchive(QStringLiteral("Cx_u_1258.tar"), 4096).withProgramArchive(package, 1000);
    harness.fileSystemType = fileSystemType;
    QVERIFY(harness.start());
    harness.download(package, QByteArray(1000000, 'p'));
    // The services offer a package of this size (never fetched here: nothing of it exists).
    appContext().programResource->size = size;
    // Updates are held only in the accepted rows.
    harness.holdUpdates = !refused;
    QVERIFY(harness.detect());

    const Resource *program = appContext().programResource;
    QCOMPARE(program->tooLargeForVolume, refused);
    const QString versionText = harness.driver().text(QStringLiteral("l_versionProgramme"));
    // An accepted size continues as usual: the partial download gives DownloadIncomplete and the
    // resume text, and the row ends there.
    if (!refused) {
        QCOMPARE(program->updateState, int(DownloadIncomplete));
        QCOMPARE(versionText, utf8(resumedText));
        return;
    }
    // Said before anything is fetched or deleted, and nothing is.
    QCOMPARE(versionText, utf8("Mise à jour impossible : le fichier dépasse 4 Go, la taille maximale d'un fichier\n"
                               "sur le volume FAT de votre appareil. Contactez le support au 0 899 555 014"));
    QVERIFY(!harness.driver().isShown(QStringLiteral("b_miseAJourProgram")));
    QVERIFY(harness.waitUntilResting());
    // Every logged request must be a SOAP call, so no plain download request was sent.
    for (const SimRequestRecord &record : harness.sim().requestLog())
        QVERIFY2(!record.soapMethod.isEmpty(), qPrintable(record.path));
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
    // All three earlier files keep their sizes (4096, 1000 and 1 000 000 bytes), so nothing was
    // deleted.
    QCOMPARE(QFileInfo(harness.volume().path(QStringLiteral("Cx_u_1258.tar"))).size(), qint64(4096));
    QCOMPARE(QFileInfo(harness.volume().path(package)).size(), qint64(1000));
    QCOMPARE(QFileInfo(harness.dataDir() + QLatin1Char('/') + package).size(), qint64(1000000));
    // The refusal text is still there after resting, so later work did not replace it.
    QCOMPARE(harness.driver().text(QStringLiteral("l_versionProgramme")), versionText);
}

QTEST_MAIN(TestDetectionUpdates)
#include "tst_detectionupdates.moc"
