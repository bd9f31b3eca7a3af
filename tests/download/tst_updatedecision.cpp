// The update decision of the program and the map, run on a fixture volume and download
// directory with the descriptor filled in directly: the states, the files it deletes, and
// the files it must never reach.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "download/updatedecision.h"
#include "fixturevolume.h"
#include "server/adminserver.h"
#include "testenvironment.h"
#include "workflowrecorder.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

// The decision is tested at two levels: decideUpdate on bare UpdateFacts, and the Resource and
// device methods on real files of a fixture volume and download directory.
class TestUpdateDecision : public QObject
{
    Q_OBJECT

private slots:
    void decideUpdate_data();
    void decideUpdate();
    void decision_data();
    void decision();
    void fileNames_data();
    void fileNames();
    void sizeOfNoBytes_data();
    void sizeOfNoBytes();
    void withoutVolume();
    void mapFolderMissing();
    void installedProgram_data();
    void installedProgram();
    void refreshTakesTheProgramBuild_data();
    void refreshTakesTheProgramBuild();
};

namespace {

// The size every descriptor announces and the length of packageBytes(); device and download files
// are made shorter, equal or longer than it.
const qint64 packageSize = 1000;

QByteArray packageBytes()
{
    QByteArray bytes;
    // Byte i is 'a' + i % 26, so byte 27 is 'b': known content whose MD5 goes into the descriptor,
    // so that one changed byte makes a download of the right size fail the MD5.
    for (int i = 0; i < packageSize; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY2 and QCOMPARE in a void helper return only from the helper; the failure is recorded
    // and the calling test function carries on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Every file and folder below root with its size, to show that nothing was touched.
QMap<QString, qint64> snapshot(const QString &root)
{
    QMap<QString, qint64> entries;
    // Hidden and System entries are included so that no file escapes the before and after
    // comparison.
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Keyed by full path, with -1 for folders, so a file created, deleted, resized or turned
        // into a folder all change the map.
        entries.insert(it.filePath(), it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    return entries;
}

// A detected device on a fixture volume below the test's home, and the descriptor of one
// offered package of packageSize bytes.
class DecisionFixture
{
public:
    // volume is built from a folder made by environment; this only works because environment is
    // declared, and so constructed, before volume.
    DecisionFixture()
        : volume(environment.makeFolder(QStringLiteral("volumes/VOLUME")))
    {
        AppContext &context = appContext();
        // Every decision in these tests sees a device with this volume's root and the status "r".
        context.device->volumeRoot = volume.root();
        context.device->status = QStringLiteral("r");
    }

    Resource *offer(const QString &name, const QString &fileName, int build)
    {
        // Any name other than "program" selects the map resource.
        Resource *resource
            = name == QLatin1String("program") ? appContext().programResource : appContext().geoMapResource;
        resource->file_name = fileName;
        resource->size = packageSize;
        resource->build_number = build;
        resource->release = QStringLiteral("offered");
        // The hex MD5 of packageBytes(), so only a download with exactly those bytes matches the
        // descriptor.
        resource->md5 = QCryptographicHash::hash(packageBytes(), QCryptographicHash::Md5).toHex();
        return resource;
    }

    // Downloads lie flat in the data directory under the offered file name.
    QString downloadPath(const QString &fileName) const { return environment.dataDir() + QLatin1Char('/') + fileName; }

    // The offered package of a resource, and where it sits below the volume root.
    static QString offeredFileName(const QString &name)
    {
        return name == QLatin1String("program") ? QStringLiteral("Cx_u_230100.tar") : QStringLiteral("FR-1300-x.stm");
    }
    static QString pathOnVolume(const QString &name, const QString &fileName)
    {
        // A program package goes at the volume root, a map into the maps folder.
        return name == QLatin1String("program") ? fileName : QStringLiteral("maps/") + fileName;
    }

    TestEnvironment environment { TestEnvironment::CoreOnly };
    FixtureVolume volume;
};

} // namespace

void TestUpdateDecision::decideUpdate_data()
{
    QTest::addColumn<bool>("isProgram");
    QTest::addColumn<int>("installedBuild");
    QTest::addColumn<int>("deviceProgramBuild");
    QTest::addColumn<int>("offeredBuild");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("deviceFileSize");
    QTest::addColumn<qint64>("downloadedBytes");
    QTest::addColumn<bool>("downloadIntact");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pendingUpdates");
    QTest::addColumn<bool>("removeDeviceFile");
    QTest::addColumn<bool>("removeDownload");

    const qint64 size = 1000;
    // -1 in the size columns means no such file: no device file, or no download.
    const qint64 absent = -1;
    // Builds: the device's program build for both resources; a map's own build is its file's.
    QTest::newRow("device 1258 takes the package")
        << true << 1258 << 1258 << 1258 << size << absent << absent << false << int(UpdateMandatory) << 1 << false << false;
    QTest::newRow("device 1259 decides by builds")
        << true << 1259 << 1259 << 1259 << size << absent << absent << false << int(UpToDate) << 0 << false << false;
    // 191892 falls on the mandatory side, unlike 230020, which with the same offer gives
    // UpdateAvailable further down.
    QTest::newRow("device 191892 takes the package")
        << true << 191892 << 191892 << 230100 << size << absent << absent << false << int(UpdateMandatory) << 1 << false
        << false;
    QTest::newRow("device 191892, package whole on the device")
        << true << 191892 << 191892 << 230100 << size << size << absent << false << int(OnDevice) << 0 << false << false;
    // For a map the device's program build of 1258 forces nothing: the map's own build equals the
    // offer, so UpToDate.
    QTest::newRow("old device's map decides by builds")
        << false << 1300 << 1258 << 1300 << size << absent << absent << false << int(UpToDate) << 0 << false << false;
    // An installed build of -1 or 0 counts as unknown and makes the update mandatory with one
    // pending update.
    QTest::newRow("unknown installed build")
        << true << -1 << 230020 << 230100 << size << absent << absent << false << int(UpdateMandatory) << 1 << false
        << false;
    QTest::newRow("installed build 0 is unknown")
        << false << 0 << 230020 << 1300 << size << absent << absent << false << int(UpdateMandatory) << 1 << false << false;
    QTest::newRow("same build")
        << true << 230100 << 230100 << 230100 << size << absent << absent << false << int(UpToDate) << 0 << false << false;
    QTest::newRow("older program offered")
        << true << 230100 << 230100 << 230020 << size << absent << absent << false << int(UpToDate) << 0 << false << false;
    QTest::newRow("newer program offered")
        << true << 230020 << 230020 << 230100 << size << absent << absent << false << int(UpdateAvailable) << 0 << false
        << false;
    // For a map any other build is offered, even an older one; the program row before it stays
    // UpToDate when an older build is offered.
    QTest::newRow("other map offered, even older")
        << false << 1300 << 230020 << 1200 << size << absent << absent << false << int(UpdateAvailable) << 0 << false
        << false;
    // With device program 1259 a newer map is held back as WaitingForProgram and not counted.
    QTest::newRow("map waits for program 1259")
        << false << 1200 << 1259 << 1300 << size << absent << absent << false << int(WaitingForProgram) << 0 << false
        << false;
    // The package's file on the device.
    QTest::newRow("newer program whole on the device")
        << true << 230020 << 230020 << 230100 << size << size << absent << false << int(OnDevice) << 1 << false << false;
    QTest::newRow("newer map whole on the device")
        << false << 1200 << 230020 << 1300 << size << size << absent << false << int(UpdateAvailable) << 0 << false
        << false;
    // A device file one byte short, with no download, is treated as no file at all: mandatory, and
    // the short file is not removed.
    QTest::newRow("device file one byte short, no download")
        << true << 230020 << 230020 << 230100 << size << size - 1 << absent << false << int(UpdateMandatory) << 1 << false
        << false;
    // With the whole, intact download the short device file is taken as an unfinished copy and
    // kept, so the copy can go on.
    QTest::newRow("device file one byte short, whole download")
        << true << 230020 << 230020 << 230100 << size << size - 1 << size << true << int(CopyIncomplete) << 1 << false
        << false;
    // A partial download outranks the short device file: the state is DownloadIncomplete.
    QTest::newRow("device file one byte short, partial download")
        << false << 1200 << 230020 << 1300 << size << size - 1 << size / 2 << false << int(DownloadIncomplete) << 1
        << false << false;
    // Only a device file longer than the size is removed, as no copy can finish it; a shorter one
    // stays.
    QTest::newRow("device file one byte long is removed")
        << true << 230020 << 230020 << 230100 << size << size + 1 << absent << false << int(UpdateMandatory) << 1 << true
        << false;
    // The larger device file is removed and recopied even though the builds are the same: the size
    // check is not skipped for an up-to-date build.
    QTest::newRow("device file of a same build, larger")
        << true << 230100 << 230100 << 230100 << size << size + 1 << size << true << int(CopyIncomplete) << 1 << true
        << false;
    // Size 0 is not taken as a limit: the 1000-byte device file is longer than 0 yet is not
    // removed.
    QTest::newRow("size 0 removes no device file")
        << true << 230020 << 230020 << 230100 << qint64(0) << size << absent << false << int(UpdateMandatory) << 1
        << false << false;
    // The download on the computer, the package not on the device.
    QTest::newRow("whole download intact, mandatory: copy pending")
        << true << -1 << 230020 << 230100 << size << absent << size << true << int(CopyPending) << 2 << false << false;
    QTest::newRow("whole download intact, available: stays available")
        << true << 230020 << 230020 << 230100 << size << absent << size << true << int(UpdateAvailable) << 0 << false
        << false;
    // A whole download that fails the MD5 is removed so it is fetched again, and the state falls
    // back to mandatory.
    QTest::newRow("whole download corrupt is fetched again")
        << true << -1 << 230020 << 230100 << size << absent << size << false << int(UpdateMandatory) << 1 << false << true;
    QTest::newRow("partial download")
        << false << 1200 << 230020 << 1300 << size << absent << size - 1 << false << int(DownloadIncomplete) << 1 << false
        << false;
    // The download is not intact, yet it is kept, because the resource is up to date and the
    // decision does not act on it.
    QTest::newRow("download of an up-to-date resource is left alone")
        << true << 230100 << 230100 << 230100 << size << absent << size << false << int(UpToDate) << 0 << false << false;
}

void TestUpdateDecision::decideUpdate()
{
    QFETCH(bool, isProgram);
    QFETCH(int, installedBuild);
    QFETCH(int, deviceProgramBuild);
    QFETCH(int, offeredBuild);
    QFETCH(qint64, size);
    QFETCH(qint64, deviceFileSize);
    QFETCH(qint64, downloadedBytes);
    QFETCH(bool, downloadIntact);
    QFETCH(int, state);
    QFETCH(int, pendingUpdates);
    QFETCH(bool, removeDeviceFile);
    QFETCH(bool, removeDownload);

    UpdateFacts facts;
    facts.isProgram = isProgram;
    facts.installedBuild = installedBuild;
    facts.deviceProgramBuild = deviceProgramBuild;
    facts.offeredBuild = offeredBuild;
    facts.size = size;
    facts.deviceFileSize = deviceFileSize;
    facts.downloadedBytes = downloadedBytes;
    facts.downloadIntact = downloadIntact;

    // The :: prefix reaches the free function; unqualified, the slot of the same name in this
    // class would hide it.
    const UpdateDecision decision = ::decideUpdate(facts);
    QCOMPARE(decision.state, state);
    QCOMPARE(decision.pendingUpdates, pendingUpdates);
    QCOMPARE(decision.removeDeviceFile, removeDeviceFile);
    QCOMPARE(decision.removeDownload, removeDownload);
}

void TestUpdateDecision::decision_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("deviceBuild");
    // Program: installed build = device build. Map: the files of the maps folder.
    QTest::addColumn<QStringList>("mapFiles");
    QTest::addColumn<int>("offeredBuild");
    // "none", "partial", "complete", "corrupt" (right size, wrong bytes) or "long".
    QTest::addColumn<QString>("download");
    QTest::addColumn<qint64>("deviceFileSize");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pendingUpdates");
    QTest::addColumn<bool>("downloadKept");
    QTest::addColumn<bool>("deviceFileKept");

    const QString program = QStringLiteral("program");
    const QString map = QStringLiteral("geo_map");
    const QString none = QStringLiteral("none");
    const QStringList noMaps;
    const QStringList oldMap { QStringLiteral("FR-1200-x.stm") };
    const QStringList newMap { QStringLiteral("FR-1300-x.stm") };

    QTest::newRow("program without build")
        << program << -1 << noMaps << 230100 << none << qint64(-1) << int(UpdateMandatory) << 1 << false << false;
    QTest::newRow("program 1258 with the offered build")
        << program << 1258 << noMaps << 1258 << none << qint64(-1) << int(UpdateMandatory) << 1 << false << false;
    QTest::newRow("program 191892 on the device")
        << program << 191892 << noMaps << 230100 << none << packageSize << int(OnDevice) << 0 << false << true;
    QTest::newRow("program longer download") << program << 230020 << noMaps << 230100 << QStringLiteral("long")
                                             << qint64(-1) << int(DownloadIncomplete) << 1 << true << false;
    // Up to date: a download left behind is kept and changes nothing.
    QTest::newRow("program up to date, partial download")
        << program << 230100 << noMaps << 230100 << QStringLiteral("partial") << qint64(-1) << int(UpToDate) << 0
        << true << false;
    QTest::newRow("program up to date, short device file")
        << program << 230100 << noMaps << 230100 << none << packageSize / 2 << int(UpdateMandatory) << 1 << false
        << true;
    QTest::newRow("map newer offered") << map << 230020 << oldMap << 1300 << none << qint64(-1) << int(UpdateAvailable)
                                       << 0 << false << false;
    QTest::newRow("map held back by program 1259")
        << map << 1259 << oldMap << 1300 << none << qint64(-1) << int(WaitingForProgram) << 0 << false << false;
    QTest::newRow("map held back, partial download") << map << 1259 << oldMap << 1300 << QStringLiteral("partial")
                                                     << qint64(-1) << int(DownloadIncomplete) << 1 << true << false;
    // Without an installed map the update is mandatory; a verified download goes to the copy.
    QTest::newRow("map missing, complete download") << map << 230020 << noMaps << 1300 << QStringLiteral("complete")
                                                    << qint64(-1) << int(CopyPending) << 2 << true << false;
    QTest::newRow("map missing, corrupt download") << map << 230020 << noMaps << 1300 << QStringLiteral("corrupt")
                                                   << qint64(-1) << int(UpdateMandatory) << 1 << false << false;
    QTest::newRow("map installed in full")
        << map << 230020 << newMap << 1300 << none << packageSize << int(UpToDate) << 0 << false << true;
    // The installed map is the offered file: too long, it is deleted and copied again.
    QTest::newRow("map installed too long") << map << 230020 << newMap << 1300 << QStringLiteral("complete")
                                            << packageSize + 1 << int(CopyIncomplete) << 1 << true << false;
    // A map on the device with the expected size stays as decided (only the program moves on).
    QTest::newRow("map new file beside the old one")
        << map << 230020 << oldMap << 1300 << none << packageSize << int(UpdateAvailable) << 0 << false << true;
}

void TestUpdateDecision::decision()
{
    QFETCH(QString, resource);
    QFETCH(int, deviceBuild);
    QFETCH(QStringList, mapFiles);
    QFETCH(int, offeredBuild);
    QFETCH(QString, download);
    QFETCH(qint64, deviceFileSize);
    QFETCH(int, state);
    QFETCH(int, pendingUpdates);
    QFETCH(bool, downloadKept);
    QFETCH(bool, deviceFileKept);

    // A new fixture per row gives each row its own home, volume and data directory.
    DecisionFixture fixture;
    AppContext &context = appContext();
    // For the program this build is also passed below as the installed build; a map instead gets
    // -1 and takes its build from the files of the maps folder.
    context.device->build = deviceBuild;
    const bool isProgram = resource == QLatin1String("program");
    const QString fileName = DecisionFixture::offeredFileName(resource);
    Resource *offered = fixture.offer(resource, fileName, offeredBuild);
    for (const QString &name : mapFiles)
        fixture.volume.withMapFile(name, name == fileName && deviceFileSize >= 0 ? deviceFileSize : 10);
    const QString deviceFile = fixture.volume.path(DecisionFixture::pathOnVolume(resource, fileName));
    // The device file is made here only when not already made as a map file, so a map row does not
    // write the offered file twice.
    if (deviceFileSize >= 0 && !mapFiles.contains(fileName))
        fixture.volume.withSizedFile(DecisionFixture::pathOnVolume(resource, fileName), deviceFileSize);

    const QByteArray bytes = packageBytes();
    // partial is 300 bytes, complete the 1000 package bytes, corrupt the same length with the
    // first byte replaced by '#', long the package twice (2000 bytes).
    if (download == QLatin1String("partial"))
        writeFile(fixture.downloadPath(fileName), bytes.left(300));
    else if (download == QLatin1String("complete"))
        writeFile(fixture.downloadPath(fileName), bytes);
    else if (download == QLatin1String("corrupt"))
        writeFile(fixture.downloadPath(fileName), QByteArray(bytes).replace(0, 1, "#"));
    else if (download == QLatin1String("long"))
        writeFile(fixture.downloadPath(fileName), bytes + bytes);

    // The decision alone: the page's refresh would move a full map file on to UpToDate.
    offered->computeUpdateState(isProgram ? deviceBuild : -1);

    QCOMPARE(offered->updateState, state);
    QCOMPARE(appContext().workflow->pendingUpdates, pendingUpdates);
    QCOMPARE(QFile::exists(fixture.downloadPath(fileName)), downloadKept);
    QCOMPARE(QFile::exists(deviceFile), deviceFileKept);
    // Both paths are set even when the file is absent or was removed, so they are compared in
    // every row.
    QCOMPARE(offered->deviceFile.fileName(), deviceFile);
    QCOMPARE(offered->downloadFile.fileName(), fixture.downloadPath(fileName));
    // downloadedBytes follows the kept file's size and is 0 once the download is removed or was
    // never there.
    QCOMPARE(offered->downloadedBytes, downloadKept ? QFileInfo(fixture.downloadPath(fileName)).size() : qint64(0));
}

void TestUpdateDecision::fileNames_data()
{
    QTest::addColumn<QString>("fileName");
    // The resources that take the name: a program is a Cx_u_*.tar, a map a *.stm or *.bin.
    QTest::addColumn<QStringList>("acceptedBy");
    const QStringList none;
    const QStringList program { QStringLiteral("program") };
    const QStringList map { QStringLiteral("geo_map") };

    // Rejected by both resources: dot names, path separators, absolute and drive prefixes, control
    // characters and device names.
    QTest::newRow("parent folder") << QStringLiteral("../victim.tar") << none;
    QTest::newRow("parent folder alone") << QStringLiteral("..") << none;
    QTest::newRow("the folder itself") << QStringLiteral(".") << none;
    QTest::newRow("dots and a space") << QStringLiteral(" .") << none;
    QTest::newRow("three dots") << QStringLiteral("...") << none;
    QTest::newRow("subfolder") << QStringLiteral("sub/victim.tar") << none;
    QTest::newRow("down and up") << QStringLiteral("sub/../../victim.tar") << none;
    QTest::newRow("backslash parent") << QStringLiteral("..\\victim.tar") << none;
    QTest::newRow("network share") << QStringLiteral("\\\\server\\share\\victim.tar") << none;
    QTest::newRow("drive relative") << QStringLiteral("C:victim.tar") << none;
    QTest::newRow("drive absolute") << QStringLiteral("C:\\victim.tar") << none;
    QTest::newRow("absolute") << QStringLiteral("/victim.tar") << none;
    // QChar(0) embeds a NUL inside the QString, which a C-string view would cut at.
    QTest::newRow("NUL character") << (QStringLiteral("victim") + QChar(0) + QStringLiteral(".tar")) << none;
    QTest::newRow("line feed") << QStringLiteral("victim\n.tar") << none;
    QTest::newRow("tab") << QStringLiteral("victim\t.tar") << none;
    QTest::newRow("delete character") << (QStringLiteral("victim") + QChar(0x7f) + QStringLiteral(".tar")) << none;
    // U+0085 is a C1 control character, rejected like the ASCII ones.
    QTest::newRow("C1 control") << (QStringLiteral("victim") + QChar(0x85) + QStringLiteral(".tar")) << none;
    QTest::newRow("Windows device NUL") << QStringLiteral("NUL") << none;
    // Device names are refused with an extension and in lower case alike.
    QTest::newRow("Windows device with extension") << QStringLiteral("con.tar") << none;
    QTest::newRow("Windows serial port") << QStringLiteral("COM1.stm") << none;
    QTest::newRow("Windows printer port") << QStringLiteral("lpt9") << none;

    QTest::newRow("program package") << QStringLiteral("Cx_u_230100.tar") << program;
    // Upper case is accepted: the prefix and extension match without regard to case.
    QTest::newRow("program package, other case") << QStringLiteral("CX_U_230100.TAR") << program;
    QTest::newRow("map package") << QStringLiteral("FR-1300-x.stm") << map;
    QTest::newRow("map image") << QStringLiteral("FR-1300-x.bin") << map;
    QTest::newRow("spaces") << QStringLiteral("carte de France.stm") << map;
    // Neither resource takes it: the extension is .c.
    QTest::newRow("several dots") << QStringLiteral("a.b.c") << none;
    QTest::newRow("accents") << QStringLiteral("carte-été.stm") << map;
    // Only a whole device name is refused: CONSOLE and COM10 merely start with one.
    QTest::newRow("device word inside a name") << QStringLiteral("CONSOLE.stm") << map;
    QTest::newRow("port number above 9") << QStringLiteral("COM10.stm") << map;
    // A .tar without the Cx_u_ prefix is not a program package.
    QTest::newRow("other archive") << QStringLiteral("Cx_e_appstop.tar") << none;
    QTest::newRow("settings") << QStringLiteral("qzm.ini") << none;
    QTest::newRow("device POIs") << QStringLiteral("poi.vq") << none;
}

void TestUpdateDecision::fileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, acceptedBy);

    DecisionFixture fixture;
    AppContext &context = appContext();
    // Program 1258 and no map: both would be mandatory updates if installable.
    context.device->build = 1258;
    // What an unguarded decision would delete: beside the volume a file longer than the
    // package, beside the data directory one of its size with other bytes.
    TestEnvironment::writeSizedFile(
        fixture.environment.home() + QStringLiteral("/volumes/victim.tar"), packageSize + 500);
    TestEnvironment::writeSizedFile(fixture.environment.home() + QStringLiteral("/victim.tar"), packageSize);
    // And, for the map's "../victim.tar", one at the volume root.
    fixture.volume.withSizedFile(QStringLiteral("victim.tar"), packageSize + 500);
    // The snapshot covers the whole home, volume and data directory included, so an effect
    // anywhere below it shows.
    const QMap<QString, qint64> before = snapshot(fixture.environment.home());

    // Each name is offered to both resources in turn, so one row checks the program's rule and the
    // map's.
    for (const QString &name : { QStringLiteral("program"), QStringLiteral("geo_map") }) {
        Resource *offered = fixture.offer(name, fileName, name == QLatin1String("program") ? 230100 : 1300);
        const bool installable = acceptedBy.contains(name);
        QCOMPARE(offered->hasAcceptedFileName(), installable);
        // Reset before each resource, so the rejected case can demand 0 pending updates from this
        // resource alone.
        appContext().workflow->pendingUpdates = 0;
        // With -1 the device's build of 1258 is taken as the installed build.
        context.device->refreshDeviceResources(name, -1);
        if (installable) {
            QCOMPARE(offered->updateState, int(UpdateMandatory));
            const QString folder = name == QLatin1String("program") ? fixture.volume.root()
                                                                    : fixture.volume.path(QStringLiteral("maps"));
            QCOMPARE(offered->deviceFile.fileName(), folder + QLatin1Char('/') + fileName);
            QCOMPARE(offered->downloadFile.fileName(), fixture.downloadPath(fileName));
        } else {
            // A refused name leaves the resource UpToDate with no paths and no count, so nothing
            // is downloaded or copied under it.
            QCOMPARE(offered->updateState, int(UpToDate));
            QCOMPARE(appContext().workflow->pendingUpdates, 0);
            QCOMPARE(offered->deviceFile.fileName(), QString());
            QCOMPARE(offered->downloadFile.fileName(), QString());
            QCOMPARE(offered->downloadedBytes, qint64(0));
        }
    }
    // The whole tree is unchanged: neither resource created, removed or resized any file, victims
    // included.
    QCOMPARE(snapshot(fixture.environment.home()), before);
}

void TestUpdateDecision::sizeOfNoBytes_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<qint64>("size");

    // 0 is also what a size beyond the answer's 32-bit reading gives (3 000 000 000 bytes).
    QTest::newRow("program size 0") << QStringLiteral("program") << qint64(0);
    // Negative sizes are treated like 0: no file is removed.
    QTest::newRow("program negative size") << QStringLiteral("program") << qint64(-1);
    QTest::newRow("map size 0") << QStringLiteral("geo_map") << qint64(0);
    QTest::newRow("map negative size") << QStringLiteral("geo_map") << qint64(-2147483647);
}

void TestUpdateDecision::sizeOfNoBytes()
{
    QFETCH(QString, resource);
    QFETCH(qint64, size);

    DecisionFixture fixture;
    // Records each status change the refresh sends to the workflow.
    WorkflowRecorder shown;
    AppContext &context = appContext();
    context.device->build = 230020;
    const bool isProgram = resource == QLatin1String("program");
    const QString fileName = DecisionFixture::offeredFileName(resource);
    Resource *offered = fixture.offer(resource, fileName, isProgram ? 230100 : 1300);
    offered->size = size;
    // The package is fully on the device and downloaded: a size that says nothing must not
    // make the decision delete either of them.
    const QString onDevice = DecisionFixture::pathOnVolume(resource, fileName);
    // Device file and download both hold exactly packageBytes(), the bytes matching the
    // descriptor's MD5.
    fixture.volume.withFile(onDevice, packageBytes());
    writeFile(fixture.downloadPath(fileName), packageBytes());

    context.device->refreshDeviceResources(resource, -1);

    QVERIFY(fixture.volume.exists(onDevice));
    QCOMPARE(fixture.volume.readFile(onDevice), packageBytes());
    QVERIFY(QFile::exists(fixture.downloadPath(fileName)));
    // Without a size the whole files cannot be told from partial ones: the work is taken up
    // again (the owner's text for that state: tst_updatedecisiontexts).
    QCOMPARE(offered->updateState, int(DownloadIncomplete));
    // The refresh sends exactly one status change, for this resource's name.
    QCOMPARE(shown.statusChanges, QStringList(resource));
}

void TestUpdateDecision::withoutVolume()
{
    // A status answered with a service error resets the device: the decision then runs
    // with no volume root, and must not look at "/maps" or the current folder.
    DecisionFixture fixture;
    AppContext &context = appContext();
    // The fixture set a volume root; clearing it gives a device without a volume.
    context.device->volumeRoot.clear();
    context.device->deviceId = 1001;
    fixture.offer(QStringLiteral("program"), QStringLiteral("Cx_u_230100.tar"), 230100);
    fixture.offer(QStringLiteral("geo_map"), QStringLiteral("FR-1300-x.stm"), 1300);
    // A download of full size is left in the data directory and must stay untouched.
    TestEnvironment::writeSizedFile(fixture.downloadPath(QStringLiteral("FR-1300-x.stm")), packageSize);
    const QMap<QString, qint64> before = snapshot(fixture.environment.home());

    // What the detection's checks step decides, for both resources.
    context.device->refreshDeviceResources(QStringLiteral("program"), -1);
    context.device->refreshDeviceResources(QStringLiteral("geo_map"), -1);

    for (const Resource *resource : { context.programResource, context.geoMapResource }) {
        QCOMPARE(resource->updateState, int(UpToDate));
        QCOMPARE(resource->deviceFile.fileName(), QString());
        QCOMPARE(resource->downloadFile.fileName(), QString());
    }
    // No map build is read without a volume: it stays -1.
    QCOMPARE(context.geoMapResource->installedBuild, -1);
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
    // The refresh sends no requests to the admin server.
    QCOMPARE(context.adminServer->soaprequests, 0);
    QCOMPARE(snapshot(fixture.environment.home()), before);
}

void TestUpdateDecision::mapFolderMissing()
{
    DecisionFixture fixture;
    AppContext &context = appContext();
    context.device->build = 230020;
    Resource *map = fixture.offer(QStringLiteral("geo_map"), QStringLiteral("FR-1300-x.stm"), 1300);
    // The volume has no maps folder before the refresh.
    QVERIFY(!fixture.volume.exists(QStringLiteral("maps")));

    context.device->refreshDeviceResources(QStringLiteral("geo_map"), -1);

    // The package still belongs in the volume's maps folder; the copy makes the folder.
    QCOMPARE(map->deviceFile.fileName(), fixture.volume.path(QStringLiteral("maps/FR-1300-x.stm")));
    // The decision only names the path; the folder is still not made.
    QVERIFY(!fixture.volume.exists(QStringLiteral("maps")));
    QCOMPARE(map->installedBuild, -1);
    QCOMPARE(map->installedVersionText, QString());
    // With no map installed the update is mandatory and counts one pending update.
    QCOMPARE(map->updateState, int(UpdateMandatory));
    QCOMPARE(appContext().workflow->pendingUpdates, 1);
}

void TestUpdateDecision::installedProgram_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QStringList>("archives");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QString>("installedFileName");

    // Six-digit builds are shown as digit, dot, digit, dash and four digits (191892 as 1.9-1892,
    // 230020 as 2.3-0020); other builds, -1 included, are shown plainly.
    QTest::newRow("six digits") << 191892 << QStringList() << QStringLiteral("1.9-1892") << QString();
    QTest::newRow("four digits") << 1259 << QStringList() << QStringLiteral("1259") << QString();
    QTest::newRow("none found") << -1 << QStringList() << QStringLiteral("-1") << QString();
    QTest::newRow("seven digits") << 1000000 << QStringList() << QStringLiteral("1000000") << QString();
    // Cx_u_200000.tar sorts before Cx_u_230020.tar and so becomes the installed file, while the
    // build stays the one passed in, 230020.
    QTest::newRow("first archive in name order")
        << 230020 << QStringList { QStringLiteral("Cx_u_230020.tar"), QStringLiteral("Cx_u_200000.tar") }
        << QStringLiteral("2.3-0020") << QStringLiteral("Cx_u_200000.tar");
    // Neither file is both Cx_u_ and .tar, so no installed file is found.
    QTest::newRow("other files ignored") << 230020
                                         << QStringList { QStringLiteral("Cx_e_appstop.tar"),
                                                QStringLiteral("Cx_u_1.zip") }
                                         << QStringLiteral("2.3-0020") << QString();
}

void TestUpdateDecision::installedProgram()
{
    QFETCH(int, build);
    QFETCH(QStringList, archives);
    QFETCH(QString, versionText);
    QFETCH(QString, installedFileName);

    DecisionFixture fixture;
    for (int i = 0; i < archives.size(); ++i)
        fixture.volume.withSizedFile(archives.at(i), 100 + i);
    Resource *program = fixture.offer(QStringLiteral("program"), QStringLiteral("Cx_u_230100.tar"), 230100);
    program->computeUpdateState(build);

    QCOMPARE(program->installedBuild, build);
    QCOMPARE(program->installedVersionText, versionText);
    QCOMPARE(program->installedFileName, installedFileName);
    if (!installedFileName.isEmpty()) {
        QCOMPARE(program->installedFile.fileName(), fixture.volume.path(installedFileName));
        QCOMPARE(program->installedFileSize, qint64(100 + archives.indexOf(installedFileName)));
    }
}

void TestUpdateDecision::refreshTakesTheProgramBuild_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("installedBuild");

    // -1 and 0 both make the refresh use the device's build, 230020.
    QTest::newRow("none given: the device's") << -1 << 230020;
    QTest::newRow("zero given: the device's") << 0 << 230020;
    QTest::newRow("given") << 230100 << 230100;
}

void TestUpdateDecision::refreshTakesTheProgramBuild()
{
    QFETCH(int, given);
    QFETCH(int, installedBuild);

    DecisionFixture fixture;
    AppContext &context = appContext();
    context.device->build = 230020;
    Resource *program = fixture.offer(QStringLiteral("program"), QStringLiteral("Cx_u_230100.tar"), 230100);
    context.device->refreshDeviceResources(QStringLiteral("program"), given);
    QCOMPARE(program->installedBuild, installedBuild);
    // 230100 equals the offered build and gives UpToDate; 230020 is older and gives
    // UpdateAvailable.
    QCOMPARE(program->updateState, installedBuild == 230100 ? int(UpToDate) : int(UpdateAvailable));

    // Any other word leaves both resources as they are.
    program->updateState = CopyPending;
    // "qzm" names neither resource: the CopyPending set just before is still there afterwards.
    context.device->refreshDeviceResources(QStringLiteral("qzm"), given);
    QCOMPARE(program->updateState, int(CopyPending));
}

QTEST_MAIN(TestUpdateDecision)
#include "tst_updatedecision.moc"
