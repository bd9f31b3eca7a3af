// The device identity record: reading the identity line, the identity check, the reset
// and the clean-up of old certificate files.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "download/resource.h"
#include "fixturevolume.h"

#include <QTemporaryDir>
#include <QtTest>

// Tests DeviceZu's parsing of the identity line, the identity check, reset, and certificate file
// handling.
class TestDeviceIdentity : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void readsTheFirstLine_data();
    void readsTheFirstLine();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();

    void identityCheck_data();
    void identityCheck();

    void resetRestoresIdleValuesAndKeepsTheRest();
    void resetClearsTheObjectsThatExist();

    void certificateCleanUp();
    void certificateCleanUpStaysInTheDataDirectory();
    void certificateAge_data();
    void certificateAge();
};

// Deletes whatever the test put in the application context and nulls the pointers;
// resetClearsTheObjectsThatExist also calls it directly to run a reset with no objects present.
void TestDeviceIdentity::cleanup()
{
    AppContext &context = appContext();
    delete context.programResource;
    delete context.geoMapResource;
    delete context.poisAdmin;
    context.programResource = nullptr;
    context.geoMapResource = nullptr;
    context.poisAdmin = nullptr;
    context.dataDir.clear();
}

// An absent BUILD is expected as -1 and an absent SDSIZE as 0; an absent text field stays empty.
void TestDeviceIdentity::readsTheFirstLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("iccid");
    QTest::addColumn<QString>("imsi");
    QTest::addColumn<QString>("imei");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("sdSize");

    const QString none;
    QTest::newRow("all keys") << QByteArray("ICCID=8933;IMSI=2081;IMEI=3519;BUILD=15600;SDSIZE=4\n")
                              << "8933" << "2081" << "3519" << 15600 << 4;
    // "ICCID=1,IMEI=2;BUILD=3" gives ICCID 1, IMEI 2 and build 3, so commas and semicolons both
    // end an entry.
    QTest::newRow("commas separate like semicolons")
        << QByteArray("ICCID=1,IMEI=2;BUILD=3") << "1" << none << "2" << 3 << 0;
    // "IMEI=12=34" keeps only "12", the text between the first and second equals signs.
    QTest::newRow("text after a second equals sign is dropped")
        << QByteArray("IMEI=12=34\n") << none << none << "12" << -1 << 0;
    QTest::newRow("second line never read")
        << QByteArray("ICCID=1\nIMEI=2;BUILD=5\n") << "1" << none << none << -1 << 0;
    // Only the first line is parsed; when it is empty nothing is set, even though the next line
    // has values.
    QTest::newRow("empty first line hides the rest")
        << QByteArray("\nICCID=1;IMEI=2\n") << none << none << none << -1 << 0;
    QTest::newRow("empty file") << QByteArray() << none << none << none << -1 << 0;
    QTest::newRow("keys are case-sensitive")
        << QByteArray("imei=5;Iccid=6;IMEI2=7") << none << none << none << -1 << 0;
    // A BUILD key with no number gives 0, unlike an absent BUILD, which stays at -1.
    QTest::newRow("empty BUILD gives 0") << QByteArray("BUILD=") << none << none << none << 0 << 0;
    QTest::newRow("BUILD that is no number gives 0")
        << QByteArray("BUILD=15600a;SDSIZE=big") << none << none << none << 0 << 0;
    // 99999999999 does not fit in a 32-bit int, so the conversion fails and gives 0.
    QTest::newRow("BUILD beyond 32 bits gives 0")
        << QByteArray("BUILD=99999999999") << none << none << none << 0 << 0;
    // Later entries of a key overwrite earlier ones: IMEI 2 and build 8.
    QTest::newRow("later entry wins")
        << QByteArray("IMEI=1;IMEI=2;BUILD=7;BUILD=8") << none << none << "2" << 8 << 0;
    // The bare "ICCID" entry overwrites the earlier "5" with an empty value.
    QTest::newRow("entry without equals sign sets an empty value")
        << QByteArray("ICCID=5;ICCID;IMEI=9") << none << none << "9" << -1 << 0;
    // Nothing is trimmed: " IMEI" and "ICCID " are different keys, and IMEI keeps " 2 " with its
    // spaces.
    QTest::newRow("spaces belong to keys and values")
        << QByteArray(" IMEI=1;IMEI= 2 ;ICCID =3") << none << none << " 2 " << -1 << 0;
    QTest::newRow("empty entries and keys are ignored")
        << QByteArray(";;=1;ICCID=5;;,") << "5" << none << none << -1 << 0;
    // The carriage return before the newline is dropped from the last value, "2".
    QTest::newRow("CRLF ending is not part of the last value")
        << QByteArray("ICCID=1;IMEI=2\r\nBUILD=3\r\n") << "1" << none << "2" << -1 << 0;
    // Each byte becomes one character, so the UTF-8 pair is read as two Latin-1 characters and not
    // decoded.
    QTest::newRow("one character per byte")
        << QByteArray("IMEI=\xe9\xc3\xa9;ICCID=1") << "1" << none
        << QString::fromLatin1("\xe9\xc3\xa9") << -1 << 0;
    // The explicit length of 26 keeps the embedded NUL bytes; the NUL after "7" stays in the ICCID
    // value, and "IMEI" followed by a NUL is not the IMEI key.
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff=\x01;\x00==;,IMEI\x00=x;ICCID=7\x00", 26) << QString::fromLatin1("7\0", 2)
        << none << none << -1 << 0;
    // A first line of over 200000 bytes is read to its end, so the ICCID after the filler is still
    // found.
    QTest::newRow("long line read to its end")
        << (QByteArray("IMEI=1;") + QByteArray(200000, 'x') + QByteArray(";ICCID=2\n"))
        << "2" << none << "1" << -1 << 0;
}

void TestDeviceIdentity::readsTheFirstLine()
{
    QFETCH(QByteArray, file);
    FixtureVolume volume;
    volume.withIdentity(file);

    DeviceZu device;
    // readIdentityFile returns true when the file could be read.
    QVERIFY(device.readIdentityFile(volume.path(QStringLiteral("zu/zu.vq"))));
    QTEST(device.iccid, "iccid");
    QTEST(device.imsi, "imsi");
    QTEST(device.imei, "imei");
    QTEST(device.build, "build");
    QTEST(device.sdSize, "sdSize");
    // The identity file is closed again once read.
    QVERIFY(!device.identityFile.isOpen());
    // Reading leaves the file's bytes unchanged.
    QCOMPARE(volume.readFile(QStringLiteral("zu/zu.vq")), file);
}

void TestDeviceIdentity::unreadableFileChangesNothing_data()
{
    QTest::addColumn<bool>("folderInPlaceOfFile");
    QTest::newRow("missing file") << false;
    QTest::newRow("folder named zu.vq") << true;
}

void TestDeviceIdentity::unreadableFileChangesNothing()
{
    QFETCH(bool, folderInPlaceOfFile);
    FixtureVolume volume;
    if (folderInPlaceOfFile)
        volume.withFolder(QStringLiteral("zu/zu.vq"));

    DeviceZu device;
    device.imei = QStringLiteral("351");
    device.iccid = QStringLiteral("893");
    device.build = 16000;
    // Reading fails and returns false, and the earlier values of the record stay as they were.
    QVERIFY(!device.readIdentityFile(volume.path(QStringLiteral("zu/zu.vq"))));
    QCOMPARE(device.imei, QStringLiteral("351"));
    QCOMPARE(device.iccid, QStringLiteral("893"));
    QCOMPARE(device.build, 16000);
}

void TestDeviceIdentity::identityCheck_data()
{
    QTest::addColumn<QString>("iccid");
    QTest::addColumn<QString>("imei");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("usable");

    const QString none;
    const QString number = QStringLiteral("35");
    // Two numbers are enough whatever the build; with a single number the build must be at least
    // 15600, so 15599 fails and no build (-1) fails.
    QTest::newRow("both numbers, no build") << number << number << -1 << true;
    QTest::newRow("IMEI alone on build 15600") << none << number << 15600 << true;
    QTest::newRow("IMEI alone on build 15599") << none << number << 15599 << false;
    QTest::newRow("ICCID alone on build 15600") << number << none << 15600 << true;
    QTest::newRow("ICCID alone, no build") << number << none << -1 << false;
    // Without either number no build makes the identity usable.
    QTest::newRow("no number on a recent build") << none << none << 20000 << false;
}

void TestDeviceIdentity::identityCheck()
{
    QFETCH(QString, iccid);
    QFETCH(QString, imei);
    QFETCH(int, build);
    QFETCH(bool, usable);

    DeviceZu device;
    device.iccid = iccid;
    device.imei = imei;
    device.build = build;
    // A known status, so the test can see whether checkIdentity changes it.
    device.status = QStringLiteral("1");
    QCOMPARE(device.identityUsable(), usable);
    device.checkIdentity();
    // An unusable identity sets the status to "#"; a usable one leaves it unchanged.
    QCOMPARE(device.status, usable ? QStringLiteral("1") : QStringLiteral("#"));
}

void TestDeviceIdentity::resetRestoresIdleValuesAndKeepsTheRest()
{
    DeviceZu device;
    device.setSerialDir(QStringLiteral("/somewhere/zu"));
    device.imsi = device.iccid = device.imei = QStringLiteral("1");
    device.build = 16000;
    device.deviceId = 12;
    device.status = QStringLiteral("r");
    device.sponsorId = QStringLiteral("sponsor");
    device.deviceName = device.modelName = QStringLiteral("Zu");
    device.volumeRoot = QStringLiteral("E:/");
    device.certificateUrl = QStringLiteral("http://127.0.0.1/c.pdf");
    device.certificateId = 1234;
    device.certificateState = 4;
    device.certificateFileName = QStringLiteral("QUORVEL-tessalis-certificat-1234.pdf");
    device.deviceTypeId = 16;
    device.sdSize = 4;
    device.sdCardSlow = true;
    device.registered = true;

    // reset restores the idle values and keeps the serial folder, sponsor, certificate file name,
    // device type, card size, card speed flag and registration.
    device.reset();

    QVERIFY(device.imsi.isEmpty() && device.iccid.isEmpty() && device.imei.isEmpty());
    QCOMPARE(device.build, -1);
    QCOMPARE(device.deviceId, 0);
    // "-" is the idle status after a reset.
    QCOMPARE(device.status, QStringLiteral("-"));
    QVERIFY(device.deviceName.isEmpty() && device.modelName.isEmpty());
    QVERIFY(device.volumeRoot.isEmpty() && device.certificateUrl.isEmpty());
    QCOMPARE(device.certificateId, 0);
    QCOMPARE(device.certificateState, 0);
    // Kept across resets.
    QCOMPARE(device.serialDir.path(), QStringLiteral("/somewhere/zu"));
    QCOMPARE(device.sponsorId, QStringLiteral("sponsor"));
    QCOMPARE(device.certificateFileName, QStringLiteral("QUORVEL-tessalis-certificat-1234.pdf"));
    QCOMPARE(device.deviceTypeId, 16);
    QCOMPARE(device.sdSize, 4);
    QVERIFY(device.sdCardSlow);
    QVERIFY(device.registered);
}

void TestDeviceIdentity::resetClearsTheObjectsThatExist()
{
    AppContext &context = appContext();
    context.programResource = new Resource(QStringLiteral("program"));
    context.geoMapResource = new Resource(QStringLiteral("geo_map"));
    context.poisAdmin = new PoisAdmin;
    context.programResource->installedBuild = 15600;
    context.geoMapResource->installedBuild = 1204;
    // The QPointer becomes null when the Pois object is deleted, which shows the reset destroys it
    // rather than only removing it from the list.
    QPointer<Pois> poi = new Pois(1, QString(), 4.8, 45.5, 0, 0, QString(), QString(), QString());
    context.poisAdmin->pois.append(poi);

    // Constructing the record already runs the reset: both installed builds go back to -1 and the
    // POI list is emptied.
    DeviceZu device;
    QCOMPARE(context.programResource->installedBuild, -1);
    QCOMPARE(context.geoMapResource->installedBuild, -1);
    QVERIFY(context.poisAdmin->pois.isEmpty());
    QVERIFY(poi.isNull());

    // Without the objects the reset still puts the record to rest.
    cleanup();
    device.imei = QStringLiteral("1");
    device.reset();
    QVERIFY(device.imei.isEmpty());
}

void TestDeviceIdentity::certificateCleanUp()
{
    QTemporaryDir dataDir;
    appContext().dataDir = dataDir.path();
    FixtureVolume data(dataDir.path());
    // Three old names derived from the IMEI or certificate id, a file of another IMEI, and the
    // current certificate file.
    data.withFile(QStringLiteral("conformite_351.pdf"), "old")
        .withFile(QStringLiteral("QUORVEL-ZU-Certificat-77.pdf"), "old")
        .withFile(QStringLiteral("Certificat-tessalis-77.pdf"), "old")
        .withFile(QStringLiteral("conformite_999.pdf"), "another device")
        .withFile(QStringLiteral("QUORVEL-tessalis-certificat-77.pdf"), "%PDF");

    DeviceZu device;
    device.imei = QStringLiteral("351");
    device.certificateId = 77;
    device.certificateFileName = QStringLiteral("QUORVEL-tessalis-certificat-77.pdf");
    device.certificateState = 2;

    // With the current file present, the call answers 4 although the state was 2; the three old
    // files are removed, and the other device's file and the current file are kept.
    QCOMPARE(device.cleanCertificateFiles(), 4);
    QVERIFY(!data.exists(QStringLiteral("conformite_351.pdf")));
    QVERIFY(!data.exists(QStringLiteral("QUORVEL-ZU-Certificat-77.pdf")));
    QVERIFY(!data.exists(QStringLiteral("Certificat-tessalis-77.pdf")));
    QVERIFY(data.exists(QStringLiteral("conformite_999.pdf")));
    QVERIFY(data.exists(QStringLiteral("QUORVEL-tessalis-certificat-77.pdf")));

    // No current file: the state is answered as it is.
    QVERIFY(QFile::remove(data.path(QStringLiteral("QUORVEL-tessalis-certificat-77.pdf"))));
    device.certificateState = 2;
    // With the current file removed, the state 2 comes back unchanged.
    QCOMPARE(device.cleanCertificateFiles(), 2);
}

void TestDeviceIdentity::certificateCleanUpStaysInTheDataDirectory()
{
    // An IMEI read from the device must not make the clean-up delete outside its folder.
    QTemporaryDir home;
    FixtureVolume outside(home.path());
    outside.withFile(QStringLiteral("victim.pdf"), "keep me")
        .withFolder(QStringLiteral("quorvel/conformite_x"));
    appContext().dataDir = outside.path(QStringLiteral("quorvel"));

    DeviceZu device;
    // Combined into a file name, this value would point two levels up from the data folder, at
    // victim.pdf.
    device.imei = QStringLiteral("x/../../victim");
    device.cleanCertificateFiles();
    QVERIFY(outside.exists(QStringLiteral("victim.pdf")));
}

void TestDeviceIdentity::certificateAge_data()
{
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<bool>("stale");
    // The limit is 3 February 2012 at 10:00 local time; a file created one second earlier is
    // stale.
    QTest::newRow("a second before the limit")
        << QDateTime(QDate(2012, 2, 3), QTime(9, 59, 59), Qt::LocalTime) << true;
    QTest::newRow("at the limit") << QDateTime(QDate(2012, 2, 3), QTime(10, 0), Qt::LocalTime) << false;
    QTest::newRow("2011") << QDateTime(QDate(2011, 12, 31), QTime(12, 0), Qt::LocalTime) << true;
    QTest::newRow("recent") << QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime) << false;
    // An invalid creation time never counts as stale.
    QTest::newRow("time unknown") << QDateTime() << false;
}

void TestDeviceIdentity::certificateAge()
{
    QFETCH(QDateTime, created);
    QTEST(DeviceZu::certificateIsStale(created), "stale");
}

// No GUI is needed, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
