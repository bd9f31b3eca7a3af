// Finding the device volume among the candidate volumes, the system listings, and the
// three byte counts of the volume.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "device/os.h"
#include "fixturevolume.h"
#include "tmpfsmount.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Tests volume listing and device detection in Os against temporary folders laid out as volumes.
class TestDeviceDetection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scan_data();
    void scan();
    void failedDetectionKeepsTheCounts();

    void linuxListing();
    void macosListing();
    void windowsListing();
    void unknownPlatformKeepsThePreviousList();

    void countsOfASizeLimitedVolume();
    void failedQueryGivesZero();

private:
    // A fresh device record per test; Os writes detection results into the one registered in the
    // application context.
    std::unique_ptr<DeviceZu> m_device;
};

void TestDeviceDetection::init()
{
    m_device = std::make_unique<DeviceZu>();
    // Registered so Os finds the record it fills in during detection.
    appContext().device = m_device.get();
}

void TestDeviceDetection::cleanup()
{
    // The context pointer is cleared before the record is destroyed, so it never points at a
    // deleted object.
    appContext().device = nullptr;
    m_device.reset();
}

void TestDeviceDetection::scan_data()
{
    // Each volume is "NAME:kind[:identity line]"; kinds: device, empty, zufolder (the
    // identity folder without zu.vq), unreadable (zu.vq is a folder), missing, file.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("volumeRoot");
    QTest::addColumn<QString>("serialVolume");
    QTest::addColumn<QString>("imei");

    // Turns the ASCII literals of a row into the QStringList the "layout" column holds.
    auto volumes = [](std::initializer_list<const char *> entries) {
        QStringList list;
        for (const char *entry : entries)
            list << QString::fromLatin1(entry);
        return list;
    };
    const QString none;
    // With no volume nothing is found and every expected field stays empty.
    QTest::newRow("no volume") << QStringList() << false << none << none << none;
    QTest::newRow("volumes without device")
        << volumes({ "C:empty", "D:missing", "F:file" }) << false << none << none << none;
    QTest::newRow("one device among fixed drives")
        << volumes({ "C:empty", "E:device:ICCID=89;IMEI=35;BUILD=15600" }) << true << "E" << "E"
        << "35";
    QTest::newRow("a fixed drive with a zu folder and zu.vq is taken")
        << volumes({ "C:device:ICCID=1;IMEI=1", "D:empty" }) << true << "C" << "C" << "1";
    // When two volumes hold devices, detection ends on the later one, F with IMEI "222".
    QTest::newRow("two devices: the last one is kept")
        << volumes({ "E:device:ICCID=1;IMEI=111", "F:device:ICCID=2;IMEI=222" }) << true << "F"
        << "F" << "222";
    // A bare zu folder on F moves the serial folder to F, while the volume root and IMEI stay
    // those of the device on E.
    QTest::newRow("zu folder without zu.vq after a device")
        << volumes({ "E:device:ICCID=1;IMEI=111", "F:zufolder" }) << true << "E" << "F"
        << "111";
    QTest::newRow("zu folder without zu.vq alone")
        << volumes({ "E:zufolder" }) << false << none << "E" << none;
    // An unreadable identity still sets the volume root and serial folder to E, yet nothing counts
    // as found and no IMEI is set.
    QTest::newRow("unreadable identity alone")
        << volumes({ "E:unreadable" }) << false << "E" << "E" << none;
    QTest::newRow("unreadable identity after a device keeps the device's volume")
        << volumes({ "E:device:ICCID=1;IMEI=111", "F:unreadable" }) << true << "E" << "F"
        << "111";
    // An identity file holding only a newline is enough to count as found, with every identity
    // field empty.
    QTest::newRow("empty identity file counts")
        << volumes({ "E:device:" }) << true << "E" << "E" << none;
}

void TestDeviceDetection::scan()
{
    QFETCH(QStringList, layout);
    QTemporaryDir folder;
    std::vector<std::unique_ptr<FixtureVolume>> fixtures;
    QStringList roots;
    for (const QString &entry : std::as_const(layout)) {
        // Section 0 is the volume name, section 1 its kind; for "device" the identity line is
        // everything from section 2 on.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString kind = entry.section(QLatin1Char(':'), 1, 1);
        const QString root = folder.filePath(name);
        roots << root;
        // The root is still offered to detection, but nothing exists on disk there.
        if (kind == QLatin1String("missing"))
            continue;
        // A plain file sits where a volume folder is expected.
        if (kind == QLatin1String("file")) {
            QFile plain(root);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            continue;
        }
        auto volume = std::make_unique<FixtureVolume>(root);
        if (kind == QLatin1String("device"))
            volume->withIdentity(entry.section(QLatin1Char(':'), 2).toLatin1() + '\n');
        else if (kind == QLatin1String("zufolder"))
            volume->withIdentityFolderOnly();
        else if (kind == QLatin1String("unreadable"))
            volume->withFolder(QStringLiteral("zu/zu.vq"));
        // Kept in the vector so each fixture lives until the test returns.
        fixtures.push_back(std::move(volume));
    }

    Os os;
    // The fixed list makes detection examine exactly these roots, in this order.
    os.setVolumePlatform(std::make_unique<FixedRootsPlatform>(roots));
    const bool found = os.detectDevice();

    QTEST(found, "found");
    // Every candidate root is listed, including the missing ones and the plain file.
    QCOMPARE(os.volumes.size(), roots.size());
    QFETCH(QString, volumeRoot);
    // An empty expected root means the record's volume root stays an empty string.
    QCOMPARE(m_device->volumeRoot, volumeRoot.isEmpty() ? QString() : folder.filePath(volumeRoot));
    QFETCH(QString, serialVolume);
    // With no zu folder found the serial folder keeps the default QDir path "."; otherwise it is
    // the zu folder of the expected volume.
    QCOMPARE(m_device->serialDir.path(), serialVolume.isEmpty()
                 ? QDir().path()
                 : folder.filePath(serialVolume) + QStringLiteral("/zu"));
    QTEST(m_device->imei, "imei");
    if (found) {
        QCOMPARE(os.deviceRoot.path(), folder.filePath(volumeRoot));
        QVERIFY(os.totalBytes > 0);
        QVERIFY(os.totalFreeBytes > 0 && os.totalFreeBytes <= os.totalBytes);
        QVERIFY(os.freeBytesAvailable > 0 && os.freeBytesAvailable <= os.totalFreeBytes);
    } else {
        // A fresh Os starts at zero; failedDetectionKeepsTheCounts shows a failed detection leaves
        // the counts as they were.
        QCOMPARE(os.totalBytes, 0);
        QCOMPARE(os.deviceRoot.path(), QDir().path());
    }
}

void TestDeviceDetection::failedDetectionKeepsTheCounts()
{
    // A volume with no zu folder, so detection must fail.
    FixtureVolume empty;
    Os os;
    os.setVolumePlatform(std::make_unique<FixedRootsPlatform>(QStringList{ empty.root() }));
    // Counts set by hand must survive the failed detection unchanged.
    os.totalBytes = 4000000000;
    os.freeBytesAvailable = 1000;
    m_device->imei = QStringLiteral("35");
    QVERIFY(!os.detectDevice());
    QCOMPARE(os.totalBytes, 4000000000);
    QCOMPARE(os.freeBytesAvailable, 1000);
    // Detection does not clear the identity; the reset before it does.
    QCOMPARE(m_device->imei, QStringLiteral("35"));
}

void TestDeviceDetection::linuxListing()
{
    // A desktop mounts the device under the user's own folder; an old-style mount sits
    // directly in the media folder. Another user's mounts are not looked at.
    QTemporaryDir folder;
    const QString media = folder.filePath(QStringLiteral("media"));
    const QString runMedia = folder.filePath(QStringLiteral("run/media"));
    FixtureVolume oldStyle(media + QStringLiteral("/OLDSTICK"));
    FixtureVolume ownMount(media + QStringLiteral("/alice/TESSALIS"));
    FixtureVolume runMount(runMedia + QStringLiteral("/alice/ZU"));
    FixtureVolume otherUser(media + QStringLiteral("/bob/ZU"));
    ownMount.withIdentity("ICCID=1;IMEI=111\n");
    otherUser.withIdentity("ICCID=3;IMEI=333\n");

    Os os;
    // The listing looks in the media folder, in its subfolder named after the user, and in that
    // user's subfolder of run/media.
    os.setVolumePlatform(VolumePlatform::createLinux(media, runMedia, QStringLiteral("alice")));
    os.listVolumes();
    QStringList listed;
    for (const QFileInfo &volume : std::as_const(os.volumes))
        listed << volume.absoluteFilePath();
    // "." and ".." are kept: the media folder itself and its parent are examined too.
    const QStringList expected{ media, folder.path(), media + QStringLiteral("/alice"),
                                media + QStringLiteral("/bob"), oldStyle.root(),
                                ownMount.root(), runMount.root() };
    // bob's mount is absent from the list, although bob's own folder appears among the media
    // folder's entries.
    QCOMPARE(listed, expected);

    // Only alice's mount under media holds a device here, so it is the one found.
    QVERIFY(os.detectDevice());
    QCOMPARE(m_device->volumeRoot, ownMount.root());
    QCOMPARE(m_device->imei, QStringLiteral("111"));

    runMount.withIdentity("ICCID=2;IMEI=222\n");
    // Once the run/media mount holds a device too, it wins, since it is examined later.
    QVERIFY(os.detectDevice());
    QCOMPARE(m_device->volumeRoot, runMount.root());
}

void TestDeviceDetection::macosListing()
{
    QTemporaryDir folder;
    const QString volumes = folder.filePath(QStringLiteral("Volumes"));
    FixtureVolume device(volumes + QStringLiteral("/NO NAME"));
    FixtureVolume system(volumes + QStringLiteral("/Macintosh HD"));
    device.withIdentity("ICCID=1;IMEI=111\n");

    Os os;
    // The macOS listing offers each entry of the Volumes folder.
    os.setVolumePlatform(VolumePlatform::createMacos(volumes));
    QVERIFY(os.detectDevice());
    QCOMPARE(os.volumes.size(), 4); // ".", "..", and the two volumes
    // Detection passes over the volume without a zu folder and takes the one holding the identity.
    QCOMPARE(m_device->volumeRoot, device.root());
}

void TestDeviceDetection::windowsListing()
{
    // The Windows listing offers the drive roots ("C:/", "E:/"; "/" on the other systems), each
    // as the root of its volume; none of this computer's holds a device.
    Os os;
    // With no volume platform set, platformKind 2 makes Os use its Windows listing of this
    // computer's real roots.
    os.platformKind = 2;
    // A preset IMEI that must survive the failed detection.
    m_device->imei = QStringLiteral("35");
    QVERIFY(!os.detectDevice());
    QVERIFY(!os.volumes.isEmpty());
    for (const QFileInfo &volume : std::as_const(os.volumes)) {
        QVERIFY2(volume.isDir(), qPrintable(volume.filePath()));
        // Each listed entry must be a file-system root, such as "C:/".
        QVERIFY2(QDir(volume.absoluteFilePath()).isRoot(), qPrintable(volume.filePath()));
    }
    QVERIFY(m_device->volumeRoot.isEmpty());
    QCOMPARE(m_device->imei, QStringLiteral("35"));
}

void TestDeviceDetection::unknownPlatformKeepsThePreviousList()
{
    Os os;
    // With no platform object and a kind matching no listing, listVolumes has nothing to list.
    os.setVolumePlatform(nullptr);
    os.volumes = { QFileInfo(QStringLiteral("/previous")) };
    os.platformKind = 7;
    os.listVolumes();
    // The earlier list is kept as it was rather than cleared.
    QCOMPARE(os.volumes.size(), 1);
    QCOMPARE(os.volumes.first().filePath(), QStringLiteral("/previous"));
}

void TestDeviceDetection::countsOfASizeLimitedVolume()
{
    // A real 4 MiB tmpfs, so the byte counts come from an actual size-limited file system.
    TmpfsMount card(QStringLiteral("4m"));
    if (!card.isMounted())
        QSKIP(qPrintable(card.failure()));
    FixtureVolume device(card.path());
    device.withIdentity("ICCID=1;IMEI=111\n");

    Os os;
    os.setVolumePlatform(std::make_unique<FixedRootsPlatform>(QStringList{ card.path() }));
    QVERIFY(os.detectDevice());
    // 4 * 1024 * 1024 = 4194304 bytes, the size the tmpfs was created with.
    const qint64 total = 4 * 1024 * 1024;
    QCOMPARE(os.totalBytes, total);
    // The identity file takes one page of the volume.
    QVERIFY(os.totalFreeBytes >= total - 16 * 1024 && os.totalFreeBytes < total);
    // Free and available bytes are equal on this volume.
    QCOMPARE(os.freeBytesAvailable, os.totalFreeBytes);

    const qint64 before = os.freeBytesAvailable;
    // A 1 MiB file is written after detection; readDiskSpace must see it without a new detection.
    device.withFile(QStringLiteral("Cx_u_15600.tar"), QByteArray(1024 * 1024, 'p'));
    os.readDiskSpace(m_device->volumeRoot);
    QCOMPARE(os.totalBytes, total);
    // Both free counts fall by exactly 1048576 bytes while the total stays at 4 MiB.
    QCOMPARE(os.freeBytesAvailable, before - 1024 * 1024);
    QCOMPARE(os.totalFreeBytes, before - 1024 * 1024);
}

void TestDeviceDetection::failedQueryGivesZero()
{
    Os os;
    // Non-zero values that the failed query must overwrite.
    os.totalBytes = os.totalFreeBytes = os.freeBytesAvailable = 123;
    QTemporaryDir folder;
    const QString gone = folder.filePath(QStringLiteral("ejected"));
    // The path does not exist, so the space query fails.
    os.readDiskSpace(gone);
    QCOMPARE(os.totalBytes, 0);
    QCOMPARE(os.totalFreeBytes, 0);
    QCOMPARE(os.freeBytesAvailable, 0);
    // The device root is set to the asked path even though the query failed.
    QCOMPARE(os.deviceRoot.path(), gone);
}

// No GUI is needed, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestDeviceDetection)
#include "tst_devicedetection.moc"
