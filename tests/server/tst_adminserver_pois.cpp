// POI upload, removal and download end to end against the simulated services, with the
// POI file on a fixture volume.
#include "adminsimkit.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "fixturevolume.h"
#include "server/adminserver.h"

#include <QtTest>

using namespace AdminKit;

namespace {

// Must match the IMEI in the fixture volume's identity line; detect() checks it after detection.
const QString paulImei = QStringLiteral("356938035643809");
// The POI file placed on the volume before a download. It must end up in poi.bkp, or stay in
// poi.vq when the backup fails.
const QByteArray previousContent("TYPE=POI;FIX_SEC=1;LAT=1.0;LON=2.0;RNAME=ancien;TRANSFER=false\n");
const QString downloaded = QStringLiteral("Le fichier des POI (poi.vq) a été correctement téléchargé");

// The Pois constructor takes longitude before latitude, the reverse of this helper's parameters.
// The list takes a new heap object for each call.
void addPoi(double latitude, double longitude, qint64 fixSec, const QString &roadName)
{
    appContext().poisAdmin->pois.append(new Pois(fixSec, QStringLiteral("2012-03-08 10:00:00"), longitude, latitude,
                                                 30.0, 45, roadName, QStringLiteral("desc"), QStringLiteral("false")));
}

// One expected line of poi.vq. direction is written as ALT and speed as TRACK, and every line ends
// with TRANSFER=true and a newline.
QByteArray poiLine(const QByteArray &time, const QByteArray &lat, const QByteArray &lng, const QByteArray &direction,
                   const QByteArray &speed, const QByteArray &caption, const QByteArray &type,
                   const QByteArray &description)
{
    return "TYPE=POI;FIX_SEC=" + time + ";LAT=" + lat + ";LON=" + lng + ";ALT=" + direction + ";TRACK=" + speed
        + ";RNAME=" + caption + ";POITYPE=" + type + ";DESC=" + description + ";TRANSFER=true\n";
}

} // namespace

// init and cleanup build a fresh volume and simulator around every test slot, so POIs added in one
// test never reach the next.
class TestAdminServerPois : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadSendsOneMessagePerPoi();
    void emptyListSendsTheRemovalMarker();
    void listUploadSendsOneArray();
    void downloadRewritesThePoiFile_data();
    void downloadRewritesThePoiFile();
    void downloadWithoutPreviousFile();
    void failedBackupKeepsPoiFile();
    void unwritablePoiFileIsReported();

private:
    // Detects the fixture volume, which binds the POI file.
    void detect();

    std::unique_ptr<FixtureVolume> m_volume;
    std::unique_ptr<SimFixture> m_fixture;
};

void TestAdminServerPois::init()
{
    m_volume = std::make_unique<FixtureVolume>();
    m_volume->withIdentity("ICCID=89331503190000123451;IMEI=356938035643809;BUILD=230020\n");
    // volume_roots points the client at this volume, which is what lets detect() find the identity
    // and the POI file.
    m_fixture = std::make_unique<SimFixture>(QStringLiteral("volume_roots=%1\n").arg(m_volume->root()));
    QVERIFY(m_fixture->started);
}

void TestAdminServerPois::cleanup()
{
    // The simulator was started with the volume's root, so it is torn down before the volume.
    m_fixture.reset();
    m_volume.reset();
}

void TestAdminServerPois::detect()
{
    AppContext &context = appContext();
    // Detection reads the identity from the volume, and preparePoiFiles binds the POI file on it.
    // The ids are set afterwards, overriding whatever detection left.
    QVERIFY(context.os->detectDevice());
    context.os->preparePoiFiles();
    QCOMPARE(context.device->imei, paulImei);
    // 1001 is the simulated device that the download tests add POIs to through deviceById(1001).
    context.device->deviceId = 1001;
    appContext().account->userId = 501;
}

void TestAdminServerPois::uploadSendsOneMessagePerPoi()
{
    detect();
    AppContext &context = appContext();
    addPoi(45.5, -1.25, 1331200000, QStringLiteral("Rue A"));
    // 3000000000 is above 2^31 − 1, so its low 32 bits read as signed give 3000000000 − 4294967296
    // = −1294967296.
    addPoi(48.8566, 2.3522, 3000000000LL, QStringLiteral("Quai B"));
    // 2^32 + 7 keeps only 7 in its low 32 bits.
    addPoi(-0.1, 0.0, 4294967296LL + 7, QStringLiteral("Place C"));
    const int before = m_fixture->sim.devicePois(paulImei).size();

    context.adminServer->sendPois();
    // Counted right after sendPois returns: one request per POI, all three already in flight
    // before any answer is handled.
    QCOMPARE(context.adminServer->soaprequests, 3);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim, QStringLiteral("SendOnePoi"));
    QCOMPARE(sent.size(), 3);
    const QStringList captions{ QStringLiteral("Rue A"), QStringLiteral("Quai B"), QStringLiteral("Place C") };
    // Coordinates are sent with ten decimals, so 45.5 becomes 45.5000000000.
    const QStringList latitudes{ QStringLiteral("45.5000000000"), QStringLiteral("48.8566000000"),
                                 QStringLiteral("-0.1000000000") };
    const QStringList longitudes{ QStringLiteral("-1.2500000000"), QStringLiteral("2.3522000000"),
                                  QStringLiteral("0.0000000000") };
    // The low 32 bits of the time, read as a signed number.
    const QStringList times{ QStringLiteral("1331200000"), QStringLiteral("-1294967296"), QStringLiteral("7") };
    // The captions are gathered separately because indexOf alone would also pass if one POI were
    // sent twice.
    QStringList sentCaptions;
    for (const SimRequestRecord &record : sent)
        sentCaptions << argumentOf(record, QStringLiteral("caption"));
    // Sent together, they may reach the services in any order.
    for (const SimRequestRecord &record : sent) {
        const int index = captions.indexOf(argumentOf(record, QStringLiteral("caption")));
        QVERIFY(index >= 0);
        QCOMPARE(argumentOf(record, QStringLiteral("device_id")), QStringLiteral("1001"));
        QCOMPARE(argumentOf(record, QStringLiteral("latitude")), latitudes.at(index));
        QCOMPARE(argumentOf(record, QStringLiteral("longitude")), longitudes.at(index));
        QCOMPARE(argumentOf(record, QStringLiteral("poi_time")), times.at(index));
        // The same poi_type, speed and lang_id are expected for all three POIs, whatever values
        // addPoi put into them.
        QCOMPARE(argumentOf(record, QStringLiteral("poi_type")), QStringLiteral("48"));
        QCOMPARE(argumentOf(record, QStringLiteral("speed")), QStringLiteral("0"));
        QCOMPARE(argumentOf(record, QStringLiteral("lang_id")), QStringLiteral("2"));
        QCOMPARE(record.status, 200);
    }
    sentCaptions.sort();
    QStringList expected = captions;
    expected.sort();
    QCOMPARE(sentCaptions, expected);
    // Three more POIs stored under this IMEI on the services' side.
    QCOMPARE(m_fixture->sim.devicePois(paulImei).size(), before + 3);
    // An upload changes nothing on the computer's side.
    QCOMPARE(context.poisAdmin->pois.size(), 3);
    QVERIFY(!context.adminServer->lastResponseFailed);
}

// With no local POIs, sendPois still sends one SendOnePoi whose caption is the removal marker. Its
// poi_time and lang_id differ from those of a real POI.
void TestAdminServerPois::emptyListSendsTheRemovalMarker()
{
    detect();
    AppContext &context = appContext();
    context.adminServer->sendPois();
    QCOMPARE(context.adminServer->soaprequests, 1);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().soapMethod, QStringLiteral("SendOnePoi"));
    QCOMPARE(argumentOf(sent.first(), QStringLiteral("caption")), QStringLiteral("removePois"));
    QCOMPARE(argumentOf(sent.first(), QStringLiteral("poi_time")), QStringLiteral("48"));
    QCOMPARE(argumentOf(sent.first(), QStringLiteral("lang_id")), QStringLiteral("0"));
    QCOMPARE(argumentOf(sent.first(), QStringLiteral("latitude")), QStringLiteral("0.0000000000"));
    QCOMPARE(sent.first().status, 200);
}

void TestAdminServerPois::listUploadSendsOneArray()
{
    detect();
    AppContext &context = appContext();
    // The ampersand must survive the XML round trip. 4294967301 is 2^32 + 5, beyond 32 bits, to
    // show the array keeps the full time.
    addPoi(45.5, -1.25, 4294967301LL, QStringLiteral("Quai & port"));
    addPoi(43.2965, 5.3698, 1331200000, QStringLiteral("Vieux-Port"));
    const int before = m_fixture->sim.devicePois(paulImei).size();

    // The whole list goes out as one SendPois request, not one request per POI.
    context.adminServer->sendPoisList();
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().soapMethod, QStringLiteral("SendPois"));
    QCOMPARE(sent.first().status, 200);
    const QList<SimPoi> stored = m_fixture->sim.devicePois(paulImei);
    QCOMPARE(stored.size(), before + 2);
    // The new POIs are stored after the existing ones, in list order.
    QCOMPARE(stored.at(before).caption, QStringLiteral("Quai & port"));
    QCOMPARE(stored.at(before).lat, QStringLiteral("45.5000000000"));
    // The whole time, unlike the one-by-one upload.
    QCOMPARE(stored.at(before).time, QStringLiteral("4294967301"));
    QCOMPARE(stored.at(before + 1).lng, QStringLiteral("5.3698000000"));
}

// Rows with "p" expect the account's POI line ahead of the device's lines. Device 1003 has no
// POIs, so its file holds only ";".
void TestAdminServerPois::downloadRewritesThePoiFile_data()
{
    QTest::addColumn<QString>("privacy");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QByteArray>("content");

    const QByteArray rivoli = poiLine("1331200000", "48.8566000000", "2.3522000000", "90", "50", "Rue de Rivoli",
                                      "Radar", "Radar fixe");
    const QByteArray republique = poiLine("1331203600", "45.7640000000", "4.8357000000", "180", "70",
                                          "Avenue de la R\xe9publique", "Feu", "Feu rouge");
    // Caption with characters outside Latin-1, one "?" each; no description.
    const QByteArray toll = poiLine("1331207200", "43.0000000000", "5.0000000000", "", "", "P\xe9" "age 5 ? ?",
                                    "Radar", "");
    // Same line, differing only by a description, which holds a raw ampersand and é as the single
    // byte 0xE9.
    const QByteArray tollWithDescription = QByteArray(toll).replace("DESC=;", "DESC=Radar & p\xe9" "age;");
    const QByteArray account = poiLine("1330000000", "47.2184000000", "-1.5536000000", "0", "50", "Quai de la Fosse",
                                       "Radar", "POI du compte");
    QTest::newRow("POIs of the device") << "d" << 1001 << rivoli + republique + toll + tollWithDescription;
    QTest::newRow("POIs of the account") << "p" << 1001 << account + rivoli + republique + toll + tollWithDescription;
    QTest::newRow("device without POIs") << "d" << 1003 << QByteArray(";");
}

void TestAdminServerPois::downloadRewritesThePoiFile()
{
    QFETCH(QString, privacy);
    QFETCH(int, deviceId);
    QFETCH(QByteArray, content);

    // The POI file is seeded before detect() binds it, so the download has something to back up.
    m_volume->withPoiFile(previousContent);
    detect();
    AppContext &context = appContext();
    context.device->deviceId = deviceId;
    SimPoi toll;
    toll.typeLabel = QStringLiteral("Radar");
    toll.time = QStringLiteral("1331207200");
    toll.lat = QStringLiteral("43.0000000000");
    toll.lng = QStringLiteral("5.0000000000");
    // The caption mixes é with characters outside Latin-1; the toll row expects é as one Latin-1
    // byte and each other character as "?".
    toll.caption = QString::fromUtf8("Péage 5 € \xF0\x9F\x9A\x97");
    // The same POI is added twice to device 1001, the second time with a description. Added after
    // the simulator's own POIs, these two lines come last in the file.
    m_fixture->sim.state().deviceById(1001)->pois.append(toll);
    toll.description = QString::fromUtf8("Radar & péage");
    m_fixture->sim.state().deviceById(1001)->pois.append(toll);
    // The pending local POI must be dropped by the download; the test checks afterwards that the
    // list is empty.
    addPoi(1.0, 2.0, 3, QStringLiteral("pending"));

    context.adminServer->getPois(privacy);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(m_volume->readFile(QStringLiteral("poi.vq")), content);
    // The backup holds the earlier file byte for byte.
    QCOMPARE(m_volume->readFile(QStringLiteral("poi.bkp")), previousContent);
    QVERIFY(context.poisAdmin->pois.isEmpty());
    QCOMPARE(m_fixture->shown->informations, QStringList(downloaded));
    QVERIFY(!context.adminServer->lastResponseFailed);
}

void TestAdminServerPois::downloadWithoutPreviousFile()
{
    detect();
    AppContext &context = appContext();
    context.adminServer->getPois(QStringLiteral("d"));
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    // With no earlier file, the download writes poi.vq but creates no poi.bkp.
    QVERIFY(m_volume->readFile(QStringLiteral("poi.vq")).startsWith("TYPE=POI;FIX_SEC=1331200000;"));
    QVERIFY(!m_volume->exists(QStringLiteral("poi.bkp")));
    QCOMPARE(m_fixture->shown->informations, QStringList(downloaded));
}

void TestAdminServerPois::failedBackupKeepsPoiFile()
{
    // A folder where the backup goes: the backup fails, so the driver's POI file is kept as
    // it is rather than rewritten without any copy.
    m_volume->withPoiFile(previousContent).withFolder(QStringLiteral("poi.bkp"));
    detect();
    // Declares the expected warning, so it is not reported as an unexpected message in the test
    // output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^POI file not saved")));
    AppContext &context = appContext();
    context.adminServer->getPois(QStringLiteral("d"));
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(context.messages->text,
             QStringLiteral("Impossible d'effacer le fichier des points d'intéret  poi.vq avant téléchargement. \n"
                            "Vérifiez que le fichier n'est pas protégé en écriture ni ouvert par une autre application"));
    // A kind 2 message is shown instead of the download's information, which stays empty.
    QCOMPARE(context.messages->kind, 2);
    // The driver's file is left byte for byte as it was.
    QCOMPARE(m_volume->readFile(QStringLiteral("poi.vq")), previousContent);
    QVERIFY(m_fixture->shown->informations.isEmpty());
}

void TestAdminServerPois::unwritablePoiFileIsReported()
{
    // A folder where the POI file should be: nothing can be written there.
    m_volume->withFolder(QStringLiteral("poi.vq"));
    detect();
    // Writing poi.vq fails here and must log the same warning as the failed backup.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^POI file not saved")));
    AppContext &context = appContext();
    context.adminServer->getPois(QStringLiteral("d"));
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QVERIFY(m_fixture->shown->informations.isEmpty());
    QCOMPARE(context.messages->kind, 2);
    // The recorder's copy ends with the extra newline, like the message checked in the fault
    // tests.
    QCOMPARE(m_fixture->shown->message,
             QStringLiteral("Impossible d'effacer le fichier des points d'intéret  poi.vq avant téléchargement. \n"
                            "Vérifiez que le fichier n'est pas protégé en écriture ni ouvert par une autre "
                            "application\n"));
}

QTEST_MAIN(TestAdminServerPois)
#include "tst_adminserver_pois.moc"
