// The POI file and its backup on the device volume: reading the POIs to transfer, the
// marked backup copy, and the reset of the POI file.
#include "app/appcontext.h"
#include "device/os.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "fixturevolume.h"
#include "tmpfsmount.h"

#include <QtTest>

#include <memory>

namespace {

// File names the tests expect at the volume root: the POI file, its backup, and the older backup
// that a replaced backup is moved to and kept as for one more generation.
const QString poiName = QStringLiteral("poi.vq");
const QString backupName = QStringLiteral("poi.bkp");
const QString previousName = QStringLiteral("poi.bkp.1");

} // namespace

// Each test builds a fresh FixtureVolume and binds it through Os::preparePoiFiles. It then drives
// PoisAdmin::read or Os::backupAndResetPoiFile and checks the bytes left on the volume, not only
// the return values.
class TestPoiStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupCopy_data();
    void backupCopy();
    void poiValues_data();
    void poiValues();
    void filledCollectionIsAnsweredAsItIs();
    void unreadableFilesGiveNothing_data();
    void unreadableFilesGiveNothing();
    void overlongLineIsCopiedNotExamined();
    void largeFile();

    void bindingFollowsTheDetectedDevice();
    void reset_data();
    void reset();
    void failedBackupKeepsThePoiFile_data();
    void failedBackupKeepsThePoiFile();
    void fullVolumeKeepsBothFiles();

private:
    // Binds the files of volume as detection does.
    void bind(const FixtureVolume &volume);

    // Created anew in init and set as appContext().poisAdmin. Os::preparePoiFiles binds this
    // instance's poiFile and backupFile, as bindingFollowsTheDetectedDevice checks.
    std::unique_ptr<PoisAdmin> m_admin;
    std::unique_ptr<Os> m_os;
};

void TestPoiStore::init()
{
    m_admin = std::make_unique<PoisAdmin>();
    m_os = std::make_unique<Os>();
    appContext().poisAdmin = m_admin.get();
}

void TestPoiStore::cleanup()
{
    // The global pointer is cleared before the admin is destroyed, so nothing reached through
    // appContext can point at a deleted PoisAdmin between tests.
    appContext().poisAdmin = nullptr;
    m_os.reset();
    m_admin.reset();
}

void TestPoiStore::bind(const FixtureVolume &volume)
{
    // The root must be set before preparePoiFiles resolves the file paths under it. Its result is
    // ignored here because some cases bind a volume that has no POI file, and then it returns
    // false.
    m_os->deviceRoot.setPath(volume.root());
    m_os->preparePoiFiles();
}

// Columns are the POI file's bytes, the number of POIs read() must collect, and the expected
// backup bytes. A line counts only if TYPE=POI is met before any other TYPE. TRANSFER=true skips
// the line unless an empty entry follows it. Lines that are not collected are copied byte for
// byte.
void TestPoiStore::backupCopy_data()
{
    QTest::addColumn<QByteArray>("poiFile");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("backup");

    QTest::newRow("new POI gets the mark")
        << QByteArray("TYPE=POI;LAT=45.5;LON=4.8\n") << 1
        << QByteArray("TYPE=POI;LAT=45.5;LON=4.8;TRANSFER=true\n");
    QTest::newRow("transferred POI is copied and not collected")
        << QByteArray("TYPE=POI;LAT=45.5;TRANSFER=true\n") << 0
        << QByteArray("TYPE=POI;LAT=45.5;TRANSFER=true\n");
    QTest::newRow("TRANSFER=false is collected without a mark")
        << QByteArray("TYPE=POI;TRANSFER=false\n") << 1 << QByteArray("TYPE=POI;TRANSFER=false\n");
    // The empty entry after TRANSFER=true clears the mark, so the line is collected. It then gets
    // ;TRANSFER=true appended after its own trailing semicolon, which gives the double separator.
    QTest::newRow("trailing separator clears the transfer mark")
        << QByteArray("TYPE=POI;TRANSFER=true;\n") << 1
        << QByteArray("TYPE=POI;TRANSFER=true;;TRANSFER=true\n");
    QTest::newRow("other TYPE is copied unchanged")
        << QByteArray("TYPE=ALERT;LAT=1\n") << 0 << QByteArray("TYPE=ALERT;LAT=1\n");
    QTest::newRow("line without TYPE is no POI")
        << QByteArray("LAT=1;LON=2\n") << 0 << QByteArray("LAT=1;LON=2\n");
    // The scan stops at the second TYPE, so the TRANSFER=true after it is never seen. The line
    // counts as a new POI and gains a second mark.
    QTest::newRow("other TYPE after TYPE=POI ends the line")
        << QByteArray("TYPE=POI;TYPE=ALERT;TRANSFER=true\n") << 1
        << QByteArray("TYPE=POI;TYPE=ALERT;TRANSFER=true;TRANSFER=true\n");
    QTest::newRow("other TYPE before TYPE=POI")
        << QByteArray("TYPE=ALERT;TYPE=POI\n") << 0 << QByteArray("TYPE=ALERT;TYPE=POI\n");
    // Commas separate entries for parsing just as semicolons do, but the mark that is added is
    // always written with a semicolon.
    QTest::newRow("commas stay commas in the backup")
        << QByteArray("TYPE=POI,LAT=45.5,LON=4.8\n") << 1
        << QByteArray("TYPE=POI,LAT=45.5,LON=4.8;TRANSFER=true\n");
    // The mark goes before the CR LF pair, and an already marked CRLF line is left alone.
    QTest::newRow("CRLF lines keep their ending")
        << QByteArray("TYPE=POI;LAT=1\r\nTYPE=POI;LAT=2;TRANSFER=true\r\n") << 1
        << QByteArray("TYPE=POI;LAT=1;TRANSFER=true\r\nTYPE=POI;LAT=2;TRANSFER=true\r\n");
    QTest::newRow("last line without an ending is read")
        << QByteArray("TYPE=POI;LAT=1\nTYPE=POI;LAT=2") << 2
        << QByteArray("TYPE=POI;LAT=1;TRANSFER=true\nTYPE=POI;LAT=2;TRANSFER=true");
    QTest::newRow("empty file") << QByteArray() << 0 << QByteArray();
    // The lone semicolon line is what a reset with writeMarker leaves in the POI file. That line
    // and the empty line are copied without being counted.
    QTest::newRow("empty lines and the device's marker")
        << QByteArray(";\n\nTYPE=POI\n") << 1 << QByteArray(";\n\nTYPE=POI;TRANSFER=true\n");
    QTest::newRow("accented road name in UTF-8 is copied byte for byte")
        << QByteArray("TYPE=POI;RNAME=Route de la For\xc3\xaat;DESC=P\xc3\xa9\x61ge\n") << 1
        << QByteArray("TYPE=POI;RNAME=Route de la For\xc3\xaat;DESC=P\xc3\xa9\x61ge;TRANSFER=true\n");
    QTest::newRow("bytes that are no UTF-8 are copied as they are")
        << QByteArray("TYPE=POI;RNAME=\xe9\xff\n") << 1
        << QByteArray("TYPE=POI;RNAME=\xe9\xff;TRANSFER=true\n");
    // The explicit length keeps the embedded NUL bytes in the data. A NUL right after TYPE=POI
    // makes the value differ from POI, so that line is not collected.
    QTest::newRow("binary garbage")
        << QByteArray("\x00\x01\xff=;;==,\nTYPE=POI\x00;LAT=1\n\r\r\n", 27) << 0
        << QByteArray("\x00\x01\xff=;;==,\nTYPE=POI\x00;LAT=1\n\r\r\n", 27);
    // An entry with an empty key or without an equals sign is passed over, and TYPE=POI after it
    // is still found.
    QTest::newRow("empty key and entry without equals sign")
        << QByteArray("=POI;TYPE=POI;LAT\n") << 1 << QByteArray("=POI;TYPE=POI;LAT;TRANSFER=true\n");
    // A bare TYPE ends the scan before TYPE=POI is reached, so nothing is collected and the file
    // is copied as it is.
    QTest::newRow("TYPE without equals sign ends the line")
        << QByteArray("TYPE;TYPE=POI\n") << 0 << QByteArray("TYPE;TYPE=POI\n");
}

// Every row starts with a backup holding "previous backup", so each row also shows whether read()
// replaced it and rotated it to the older name.
void TestPoiStore::backupCopy()
{
    QFETCH(QByteArray, poiFile);
    FixtureVolume volume;
    volume.withPoiFile(poiFile).withBackupFile("previous backup\n");
    bind(volume);

    // Calling read() a second time in the next check is harmless. With POIs already collected, it
    // returns the existing count without reading the file again.
    QTEST(m_admin->read(), "count");
    QCOMPARE(m_admin->pois.size(), m_admin->read());
    QFETCH(QByteArray, backup);
    // A copy that adds no mark is the POI file itself: the previous backup stays. A marked
    // copy replaces it, which is then kept one generation more.
    QCOMPARE(volume.readFile(backupName), backup == poiFile ? QByteArray("previous backup\n") : backup);
    QCOMPARE(volume.exists(previousName), backup != poiFile);
    if (backup != poiFile)
        QCOMPARE(volume.readFile(previousName), QByteArray("previous backup\n"));
    // A read never changes the POI file itself.
    QCOMPARE(volume.readFile(poiName), poiFile);
    // read() must leave the POI file closed, whatever the content.
    QVERIFY(!m_admin->poiFile.isOpen());
}

// Each row gives the expected fields of the last Pois collected. none is the value expected for a
// field the line does not set.
void TestPoiStore::poiValues_data()
{
    QTest::addColumn<QByteArray>("poiFile");
    QTest::addColumn<qint64>("fixSec");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("roadName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("transfer");

    const QString none;
    // FIX_SEC keeps only its whole seconds, so 1200.75 gives 1200. ALT and POITYPE are accepted
    // but not checked here.
    QTest::newRow("every field")
        << QByteArray("TYPE=POI;FIX_SEC=1200.75;DATETIME=2012-01-04 10:00:00;LAT=45.5;LON=4.8;"
                      "ALT=210;SPEED=88.5;TRACK=270;RNAME=Rue de l'\xc3\x89glise;POITYPE=3;"
                      "DESC=Radar fixe\n")
        << qint64(1200) << "2012-01-04 10:00:00" << 45.5 << 4.8 << 88.5 << 270
        << QStringLiteral("Rue de l'\u00c9glise") << "Radar fixe" << none;
    // DESC is kept only when it is the last entry of the line. Here the description stays unset
    // while LAT=1 after it is still read.
    QTest::newRow("description kept only as the last field")
        << QByteArray("TYPE=POI;DESC=abc;LAT=1\n") << qint64(0) << none << 1.0 << 0.0 << 0.0 << 0
        << none << none << none;
    // A value the second line does not give is taken from the line before. FIX_SEC 10, LAT 45.5
    // and RNAME A7 carry over, while LON becomes 5.
    QTest::newRow("second line takes the missing values of the first")
        << QByteArray("TYPE=POI;FIX_SEC=10;LAT=45.5;LON=4.8;RNAME=A7\nTYPE=POI;LON=5\n")
        << qint64(10) << none << 45.5 << 5.0 << 0.0 << 0 << "A7" << none << none;
    // A value that does not parse whole gives 0. This covers x.5 for FIX_SEC, north, an empty LON,
    // fast, and 1.5 for the integer TRACK.
    QTest::newRow("values that are no numbers give 0")
        << QByteArray("TYPE=POI;FIX_SEC=x.5;LAT=north;LON=;SPEED=fast;TRACK=1.5\n") << qint64(0)
        << none << 0.0 << 0.0 << 0.0 << 0 << none << none << none;
    // Non-finite values are rejected and leave 0, even though they parse as doubles.
    QTest::newRow("nan and inf are no positions")
        << QByteArray("TYPE=POI;LAT=nan;LON=inf;SPEED=-inf\n") << qint64(0) << none << 0.0 << 0.0 << 0.0 << 0
        << none << none << none;
    // A value ends at its second equals sign, so RNAME=N7=RN7 gives N7. LAT after the comma is
    // still read as 1.25.
    QTest::newRow("commas and a second equals sign")
        << QByteArray("TYPE=POI,RNAME=N7=RN7,LAT=1.25\n") << qint64(0) << none << 1.25 << 0.0
        << 0.0 << 0 << "N7" << none << none;
    // The CR of a CRLF ending is not part of the last value, and the bytes are decoded as UTF-8.
    QTest::newRow("description in UTF-8 before a CRLF ending")
        << QByteArray("TYPE=POI;DESC=Caf\xc3\xa9 ferm\xc3\xa9\r\n") << qint64(0) << none << 0.0
        << 0.0 << 0.0 << 0 << none << QStringLiteral("Caf\u00e9 ferm\u00e9") << none;
    // When the TRANSFER value is not true, transfer keeps it as written, and the POI is still
    // collected.
    QTest::newRow("transfer value other than true")
        << QByteArray("TYPE=POI;TRANSFER=false\n") << qint64(0) << none << 0.0 << 0.0 << 0.0 << 0
        << none << none << "false";
}

void TestPoiStore::poiValues()
{
    QFETCH(QByteArray, poiFile);
    FixtureVolume volume;
    volume.withPoiFile(poiFile);
    bind(volume);

    QVERIFY(m_admin->read() > 0);
    // pois.last() belongs to the file's last collected line, which is why the rows with several
    // lines check the values of their last line.
    const Pois *poi = m_admin->pois.last();
    QTEST(poi->fixSec, "fixSec");
    QTEST(poi->dateTime, "dateTime");
    QTEST(poi->latitude, "latitude");
    QTEST(poi->longitude, "longitude");
    QTEST(poi->speed, "speed");
    QTEST(poi->track, "track");
    QTEST(poi->roadName, "roadName");
    QTEST(poi->description, "description");
    QTEST(poi->transfer, "transfer");
}

// Once POIs are collected, read() answers with them and does not reread the POI file or rewrite
// the backup. Only clear() lets the next read() see the changed file.
void TestPoiStore::filledCollectionIsAnsweredAsItIs()
{
    FixtureVolume volume;
    volume.withPoiFile("TYPE=POI;LAT=1\nTYPE=POI;LAT=2\n");
    bind(volume);
    QCOMPARE(m_admin->read(), 2);
    const QByteArray backup = volume.readFile(backupName);

    volume.withPoiFile("TYPE=POI;LAT=3\n");
    QCOMPARE(m_admin->read(), 2);
    QCOMPARE(volume.readFile(backupName), backup);

    m_admin->clear();
    QCOMPARE(m_admin->read(), 1);
}

void TestPoiStore::unreadableFilesGiveNothing_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("files not bound") << "unbound";
    QTest::newRow("POI file missing") << "missing";
    QTest::newRow("POI file is a folder") << "poi folder";
    QTest::newRow("backup is a folder") << "backup folder";
}

// Whatever the problem, read() gives 0 with an empty collection and a closed POI file. The volume
// keeps exactly the entries it had.
void TestPoiStore::unreadableFilesGiveNothing()
{
    QFETCH(QString, problem);
    FixtureVolume volume;
    const QByteArray previousBackup("previous backup\n");
    // Only the two folder cases put a folder where a file is expected. The other cases have no POI
    // file at all, just the earlier backup.
    if (problem == QLatin1String("poi folder"))
        volume.withFolder(poiName).withBackupFile(previousBackup);
    else if (problem == QLatin1String("backup folder"))
        volume.withPoiFile("TYPE=POI;LAT=1\n").withFolder(backupName);
    else
        volume.withBackupFile(previousBackup);
    if (problem != QLatin1String("unbound"))
        bind(volume);

    QCOMPARE(m_admin->read(), 0);
    QVERIFY(m_admin->pois.isEmpty());
    QVERIFY(!m_admin->poiFile.isOpen());
    if (problem == QLatin1String("backup folder"))
        QCOMPARE(volume.readFile(poiName), QByteArray("TYPE=POI;LAT=1\n"));
    else
        QCOMPARE(volume.readFile(backupName), previousBackup);
    // One entry remains when the POI file is missing or unbound, and two when a folder stands
    // beside the other file. So no backup or temporary file was created.
    QCOMPARE(QDir(volume.root()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(),
             problem == QLatin1String("unbound") || problem == QLatin1String("missing") ? 1 : 2);
}

void TestPoiStore::overlongLineIsCopiedNotExamined()
{
    // A line of megabytes is no line the device writes: it is copied as it is and the
    // lines around it are read as usual.
    const QByteArray huge = QByteArray("TYPE=POI;DESC=") + QByteArray(3 * 1024 * 1024, 'x') + '\n';
    // 500 000 bytes is still parsed as usual, so its RNAME is read whole and the line gets a mark.
    // The 3 MiB line before it is copied unchanged and not collected.
    const QByteArray longButFine = QByteArray("TYPE=POI;RNAME=") + QByteArray(500000, 'r') + '\n';
    FixtureVolume volume;
    volume.withPoiFile("TYPE=POI;LAT=1\n" + huge + longButFine + "TYPE=POI;LAT=2");
    bind(volume);

    QCOMPARE(m_admin->read(), 3);
    // Index 1 is the long RNAME line, because the huge line is not in the collection.
    QCOMPARE(m_admin->pois.at(1)->roadName.size(), 500000);
    QCOMPARE(volume.readFile(backupName),
             "TYPE=POI;LAT=1;TRANSFER=true\n" + huge + longButFine.chopped(1)
                 + ";TRANSFER=true\nTYPE=POI;LAT=2;TRANSFER=true");
}

void TestPoiStore::largeFile()
{
    QByteArray content;
    const int lines = 100000;
    for (int i = 0; i < lines; ++i) {
        content += "TYPE=POI;FIX_SEC=" + QByteArray::number(i) + ";LAT=45.5;LON=4.8";
        // Odd lines are already marked and end in CRLF, so 50 000 lines are collected and the last
        // of them has FIX_SEC 99 998. The backup gains one mark per even line, which brings the
        // marks in it to 100 000.
        content += (i % 2) ? ";TRANSFER=true\r\n" : "\n";
    }
    FixtureVolume volume;
    volume.withPoiFile(content);
    bind(volume);

    QCOMPARE(m_admin->read(), lines / 2);
    QCOMPARE(m_admin->pois.last()->fixSec, qint64(lines - 2));
    const QByteArray backup = volume.readFile(backupName);
    QCOMPARE(backup.size(), content.size() + (lines / 2) * qsizetype(strlen(";TRANSFER=true")));
    QCOMPARE(backup.count(";TRANSFER=true"), lines);
}

void TestPoiStore::bindingFollowsTheDetectedDevice()
{
    FixtureVolume first;
    first.withPoiFile("TYPE=POI\n");
    m_os->deviceRoot.setPath(first.root());
    // The bound file names follow deviceRoot on every call.
    QVERIFY(m_os->preparePoiFiles());
    QCOMPARE(m_admin->poiFile.fileName(), first.path(poiName));
    QCOMPARE(m_admin->backupFile.fileName(), first.path(backupName));

    // A device without POI file: a download from the account must reach this device,
    // not the file of the one before.
    FixtureVolume second;
    m_os->deviceRoot.setPath(second.root());
    // For a volume without a POI file, preparePoiFiles returns false but still rebinds to that
    // volume, and it creates no file there.
    QVERIFY(!m_os->preparePoiFiles());
    QCOMPARE(m_admin->poiFile.fileName(), second.path(poiName));
    QVERIFY(!second.exists(poiName));
}

void TestPoiStore::reset_data()
{
    // writeMarker decides whether the new POI file holds the semicolon marker or is left empty.
    QTest::addColumn<bool>("writeMarker");
    QTest::addColumn<bool>("previousBackup");
    QTest::addColumn<QByteArray>("newPoiFile");
    QTest::newRow("clear writes the marker") << true << false << QByteArray(";");
    QTest::newRow("download leaves an empty file") << false << false << QByteArray();
    QTest::newRow("previous backup is replaced") << true << true << QByteArray(";");
}

void TestPoiStore::reset()
{
    QFETCH(bool, writeMarker);
    QFETCH(bool, previousBackup);
    // The content mixes CRLF, a line that is not a POI, commas and a missing final ending. The
    // backup must match it byte for byte, not as a rewritten copy.
    const QByteArray original("TYPE=POI;RNAME=Ch\xc3\xa2teau;LAT=1\r\nTYPE=ALERT\nTYPE=POI,LAT=2");
    FixtureVolume volume;
    volume.withPoiFile(original);
    // This backup is longer than the original, so a backup written over it in place would leave
    // its tail behind.
    if (previousBackup)
        volume.withBackupFile("a much longer previous backup that must not leave a tail\n");
    bind(volume);

    QVERIFY(m_os->backupAndResetPoiFile(writeMarker));
    QCOMPARE(volume.readFile(backupName), original);
    QTEST(volume.readFile(poiName), "newPoiFile");
    QVERIFY(!m_admin->poiFile.isOpen());
    // The backup it replaced is kept one generation more.
    QCOMPARE(QDir(volume.root()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             previousBackup ? QStringList({ backupName, previousName, poiName }) : QStringList({ backupName, poiName }));
    if (previousBackup)
        QCOMPARE(volume.readFile(previousName), QByteArray("a much longer previous backup that must not leave a tail\n"));
}

void TestPoiStore::failedBackupKeepsThePoiFile_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("backup path is a folder") << "backup folder";
    QTest::newRow("POI file is a folder") << "poi folder";
    QTest::newRow("POI file missing") << "missing";
    QTest::newRow("files not bound") << "unbound";
}

// In every case backupAndResetPoiFile returns false. The entries on the volume, hidden ones
// included, are the same as before the call.
void TestPoiStore::failedBackupKeepsThePoiFile()
{
    QFETCH(QString, problem);
    const QByteArray original("TYPE=POI;LAT=1\n");
    const QByteArray previousBackup("previous backup\n");
    FixtureVolume volume;
    // The file inside makes the backup path a folder that is not empty, and it must still be there
    // afterwards.
    if (problem == QLatin1String("backup folder"))
        volume.withPoiFile(original).withFolder(backupName + QStringLiteral("/inside"));
    else if (problem == QLatin1String("poi folder"))
        volume.withFolder(poiName).withBackupFile(previousBackup);
    else
        volume.withBackupFile(previousBackup);
    // When unbound, the POI file exists on the volume, but the admin was never pointed at it.
    if (problem == QLatin1String("unbound"))
        volume.withPoiFile(original);
    else
        bind(volume);
    const QStringList before =
        QDir(volume.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The "POI file not saved" warning is expected only once files are bound. An unbound reset
    // fails without it.
    if (problem != QLatin1String("unbound"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^POI file not saved")));
    QVERIFY(!m_os->backupAndResetPoiFile(true));

    // Nothing on the volume changed: no file lost, no temporary copy left behind.
    QCOMPARE(QDir(volume.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
    // The content is checked only where the POI path is a file; in the folder case the folder just
    // has to remain.
    if (volume.exists(poiName) && !QFileInfo(volume.path(poiName)).isDir())
        QCOMPARE(volume.readFile(poiName), original);
    if (QFileInfo(volume.path(backupName)).isFile())
        QCOMPARE(volume.readFile(backupName), previousBackup);
    else
        QVERIFY(volume.exists(backupName + QStringLiteral("/inside")));
}

void TestPoiStore::fullVolumeKeepsBothFiles()
{
    // The test needs a 4 MiB tmpfs mount and is skipped with the mount's failure text when it
    // cannot be made.
    TmpfsMount card(QStringLiteral("4m"));
    if (!card.isMounted())
        QSKIP(qPrintable(card.failure()));
    // 2.5 MiB of POIs on a 4 MiB card: no room left for a second copy.
    QByteArray original;
    while (original.size() < 5 * 512 * 1024)
        original += "TYPE=POI;FIX_SEC=1200;LAT=45.5;LON=4.8;RNAME=A7\n";
    const QByteArray previousBackup("previous backup\n");
    FixtureVolume volume(card.path());
    volume.withPoiFile(original).withBackupFile(previousBackup);
    bind(volume);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^POI file not saved")));
    QVERIFY(!m_os->backupAndResetPoiFile(true));
    QCOMPARE(volume.readFile(poiName), original);
    QCOMPARE(volume.readFile(backupName), previousBackup);
    QCOMPARE(QDir(volume.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({ backupName, poiName }));

    // The marked copy of a read does not fit either: the previous backup stays whole.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^POI backup not written")));
    // Every line is an unmarked POI line, so read() still collects one POI per newline even though
    // writing the marked backup fails.
    QCOMPARE(m_admin->read(), int(original.count('\n')));
    QCOMPARE(volume.readFile(backupName), previousBackup);
}

QTEST_GUILESS_MAIN(TestPoiStore)
#include "tst_poistore.moc"
