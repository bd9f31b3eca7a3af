// The exact bytes, headers and paths of the requests AdminServer posts.
#include "adminserverkit.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "server/adminserver.h"
#include "testenvironment.h"

#include <QtTest>

using namespace AdminKit;

namespace {

// Opening bytes every request body must start with, with the namespaces and encodingStyle in this
// exact order, separated by single spaces.
const QByteArray envelopeStart(
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
    " xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\""
    " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>");
const QByteArray envelopeEnd("</SOAP-ENV:Body></SOAP-ENV:Envelope>");

// Wraps already-built argument elements in the method element, prefixed fjs1 and bound to the
// service namespace, inside the envelope. For example, method("GetCountries", i("lang_id", 5)) is
// the whole body posted by getCountries(5).
QByteArray method(const QByteArray &name, const QByteArray &arguments)
{
    return envelopeStart + "<fjs1:" + name + " xmlns:fjs1=\"http://ws.quorvel.com/webservices\">" + arguments
        + "</fjs1:" + name + ">" + envelopeEnd;
}

// Builds one xsd:string argument. The value is inserted raw, so callers pass the text already
// escaped as it must appear on the wire.
QByteArray s(const QByteArray &name, const QByteArray &value)
{
    return "<" + name + " xsi:type=\"xsd:string\">" + value + "</" + name + ">";
}

// Builds one xsd:int argument from a qint64, written in decimal with a leading minus for negative
// values.
QByteArray i(const QByteArray &name, qint64 value)
{
    return "<" + name + " xsi:type=\"xsd:int\">" + QByteArray::number(value) + "</" + name + ">";
}

// One value per request scenario. The data table stores it as an int and perform() switches on it.
enum Operation {
    StatusRequest,
    DeviceType,
    CountriesDefault,
    CountriesFive,
    Registration,
    CustomerMode0,
    CustomerMode1,
    CustomerMode2,
    Movement,
    PushCall,
    PoisOfAccount,
    PoisOfDevice,
    ResourceDetail,
    ResourceInfo,
    BuildNumber,
    Certificate,
    OnePoi,
    RemovePois,
    PoiList,
    EmptyPoiList,
    UnknownIdentifier
};

// Appends a POI with a fixed date, heading and description to the shared admin list. addPoi takes
// latitude then longitude, and hands them to Pois as longitude then latitude.
void addPoi(double latitude, double longitude, qint64 fixSec, const QString &roadName)
{
    appContext().poisAdmin->pois.append(new Pois(fixSec, QStringLiteral("2012-03-08 10:00:00"), longitude, latitude, 50.0,
                                                 90, roadName, QStringLiteral("desc"), QStringLiteral("false")));
}

// Issues one AdminServer call per Operation with fixed arguments, whose expected bytes are spelled
// out in postsTheExactRequest_data.
void perform(Operation operation)
{
    AppContext &context = appContext();
    AdminServer *server = context.adminServer;
    switch (operation) {
    case StatusRequest:
        server->getDeviceStatusAndType(QStringLiteral("356938035643809"), QStringLiteral("89331503190000123451"), 0);
        break;
    case DeviceType:
        server->setDeviceType(1001, 17);
        break;
    case CountriesDefault:
        server->getCountries(0);
        break;
    case CountriesFive:
        server->getCountries(5);
        break;
    case Registration:
        // The password and place carry &, <, > and quotes, and the device name a euro sign, so the
        // body checks both escaping and UTF-8.
        server->registerDevice(QStringLiteral("paul.martin"), QStringLiteral("p&ss<w>rd"), 1001,
                               QStringLiteral("05/14/2012"), QStringLiteral("Nantes & \"centre\""), 3,
                               QString::fromUtf8("Tessalis de Paul €"));
        break;
    case CustomerMode0:
    case CustomerMode1:
    case CustomerMode2:
        // Sets the account's registration mode before the call, because the expected bodies show
        // it decides which login element, if any, customerInfos sends.
        appContext().account->registrationMode = operation == CustomerMode0 ? 0 : operation == CustomerMode1 ? 1 : 2;
        server->customerInfos();
        break;
    case Movement:
        server->roqMovement(QStringLiteral("roq_par"));
        break;
    case PushCall:
        // Float arguments that the expected body shows truncated toward zero: 48.85 becomes 48,
        // -2.75 becomes -2, 90.9 becomes 90 and -50.5 becomes -50.
        server->pushCall(QStringLiteral("356938035643809"), 48.85f, -2.75f, 1331200000, QStringLiteral("fr"), 90.9f,
                         -50.5f);
        break;
    case PoisOfAccount:
        server->getPois(QStringLiteral("p"));
        break;
    case PoisOfDevice:
        server->getPois(QStringLiteral("x"));
        break;
    case ResourceDetail:
        server->getResourceDetail(QStringLiteral("qzm_mac"), 0, QString());
        break;
    case ResourceInfo:
        server->getResourceInfo(QStringLiteral("program"));
        break;
    case BuildNumber:
        server->setBuildNumber(1001, 230100, 0);
        break;
    case Certificate:
        server->getCertificate(1001, 15);
        break;
    case OnePoi:
        // The POI time is 2^32 + 5, and the expected poi_time is 5, only its low 32 bits.
        addPoi(45.5, -1.25, 4294967296LL + 5, QStringLiteral("Rue <A> & B"));
        server->sendPois();
        break;
    case RemovePois:
        // No POI was added, so sendPois has nothing to send and posts the removal marker instead.
        server->sendPois();
        break;
    case PoiList:
        // 4294967301 is also 2^32 + 5, but inside the list it is expected in full, as a string.
        addPoi(45.5, -1.25, 4294967301LL, QStringLiteral("Quai & port"));
        addPoi(0.0, 2.3522, 1331200000, QStringLiteral("Rivoli"));
        server->sendPoisList();
        break;
    case EmptyPoiList:
        server->sendPoisList();
        break;
    case UnknownIdentifier:
        // Identifier 14 is above every identifier used here, so the expected request goes to "/"
        // with the bare method element.
        server->switchRequest(SoapRequestId(14), SoapMessage(QStringLiteral("GetCountries"), serviceNamespace()), false);
        break;
    }
}

} // namespace

class TestAdminServerWire : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void postsTheExactRequest_data();
    void postsTheExactRequest();
    void everyRequestCarriesTheSoapHeaders();

private:
    // Both objects are created in init and deleted in cleanup, so every row gets a fresh recording
    // server and environment.
    RecordingHttpServer *m_server = nullptr;
    TestEnvironment *m_env = nullptr;
};

void TestAdminServerWire::init()
{
    m_server = new RecordingHttpServer;
    QVERIFY(m_server->start());
    // Every request gets this same canned 200 answer. The server can therefore finish each
    // request, and soaprequests can reach zero.
    m_server->canned = httpAnswer(200, answerEnvelope("none", QByteArray()));
    // The credential holds &, < and >, and must come out escaped as the customerInfos password.
    m_env = new TestEnvironment(TestEnvironment::CoreOnly,
        TestEnvironment::servicesIni(m_server->port(), QStringLiteral("service_credential=cred&<test>\n")));
    AppContext &context = appContext();
    // Sets the fields the request builders read: user id 501, account login, IMEI, ICCID, device
    // id 1001 and sponsor id "parrain01".
    appContext().workflow->moveTo(6, 9);
    appContext().account->userId = 501;
    appContext().account->accountLogin = QStringLiteral("paul.martin");
    context.device->imei = QStringLiteral("356938035643809");
    context.device->iccid = QStringLiteral("89331503190000123451");
    context.device->deviceId = 1001;
    context.device->sponsorId = QStringLiteral("parrain01");
}

void TestAdminServerWire::cleanup()
{
    // The environment is torn down before the server whose port it was configured with.
    delete m_env;
    m_env = nullptr;
    delete m_server;
    m_server = nullptr;
}

void TestAdminServerWire::postsTheExactRequest_data()
{
    // operation selects the call, path is the expected request target, and body holds the exact
    // expected bytes.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");

    const QByteArray device = devicePath();
    const QByteArray common = commonPath();
    QTest::newRow("strings and ints") << int(StatusRequest) << device
        << method("GetDeviceStatusAndType", s("imei", "356938035643809") + s("iccid", "89331503190000123451")
                                                + i("device_id", 0) + i("lang_id", 2));
    QTest::newRow("device type") << int(DeviceType) << device
        << method("SetDeviceType", i("device_id", 1001) + i("device_type", 17) + i("lang_id", 2));
    // A language of 0 is sent as 2, while 5 goes through unchanged.
    QTest::newRow("countries, language 0 sends 2") << int(CountriesDefault) << device
        << method("GetCountries", i("lang_id", 2));
    QTest::newRow("countries, language 5") << int(CountriesFive) << device << method("GetCountries", i("lang_id", 5));
    QTest::newRow("registration, escaped text") << int(Registration) << device
        << method("RegisterDevice", s("login", "paul.martin") + s("password", "p&amp;ss&lt;w&gt;rd")
                                        + i("device_id", 1001) + s("acquisition_date", "05/14/2012")
                                        + s("acquisition_place", "Nantes &amp; \"centre\"")
                                        + i("acquisition_country_id", 3)
                                        + s("device_name", QString::fromUtf8("Tessalis de Paul €").toUtf8())
                                        + i("lang_id", 2));
    // Mode 0 leaves the login element out entirely. Mode 1 inserts the account login before the
    // password, and mode 2 inserts the sponsor id.
    QTest::newRow("customer, mode 0: no login") << int(CustomerMode0) << common
        << method("customerInfos", s("person_id", "") + s("imei", "") + s("email", "")
                                       + s("password", "cred&amp;&lt;test&gt;") + i("lang_id", 2));
    QTest::newRow("customer, mode 1: account login") << int(CustomerMode1) << common
        << method("customerInfos", s("person_id", "") + s("imei", "") + s("email", "") + s("login", "paul.martin")
                                       + s("password", "cred&amp;&lt;test&gt;") + i("lang_id", 2));
    QTest::newRow("customer, mode 2: sponsor") << int(CustomerMode2) << common
        << method("customerInfos", s("person_id", "") + s("imei", "") + s("email", "") + s("login", "parrain01")
                                       + s("password", "cred&amp;&lt;test&gt;") + i("lang_id", 2));
    // person_id carries the user id as a string and description the sponsor id. The points, sign
    // and confirm fields are fixed strings.
    QTest::newRow("movement") << int(Movement) << common
        << method("roqMovement", s("person_id", "501") + s("code", "roq_par") + s("description", "parrain01")
                                     + s("roqpoints", "0") + s("sign", "+") + s("imei", "356938035643809")
                                     + i("lang_id", 2) + s("confirm", "0"));
    QTest::newRow("pushcall, reals truncated") << int(PushCall) << device
        << method("pushcall", i("latitude", 48) + i("longitude", -2) + i("time", 1331200000)
                                  + s("devicelanguage", "fr") + s("imei", "356938035643809") + i("direction", 90)
                                  + i("speed", -50));
    // Privacy "p" references the user id 501, while "x" is sent as "d" with the device id 1001.
    QTest::newRow("POIs of the account") << int(PoisOfAccount) << device
        << method("GetPois", i("reference_id", 501) + s("privacy", "p") + i("lang_id", 2));
    QTest::newRow("POIs of the device") << int(PoisOfDevice) << device
        << method("GetPois", i("reference_id", 1001) + s("privacy", "d") + i("lang_id", 2));
    // A null resource type goes out as "p".
    QTest::newRow("resource detail, empty type sent as p") << int(ResourceDetail) << device
        << method("GetResourceDetail_lang", s("resource_name", "qzm_mac") + s("resource_type", "p")
                                                + i("build_number", 0) + i("lang_id", 2));
    QTest::newRow("resource info") << int(ResourceInfo) << device
        << method("GetResourceInfo", s("resource_name", "program") + i("lang_id", 2));
    QTest::newRow("build number") << int(BuildNumber) << device
        << method("SetBuildNumber", i("device_id", 1001) + i("program_build", 230100) + i("geo_map_build", 0)
                                        + i("lang_id", 2));
    QTest::newRow("certificate") << int(Certificate) << device
        << method("GetCertificate_lang", i("device_id", 1001) + i("devicetype", 15) + s("identifier", "")
                                             + s("name", "") + s("email", "") + i("lang_id", 2));
    // Coordinates are sent as strings with ten decimals, and the caption is XML-escaped.
    QTest::newRow("one POI, low 32 bits of the time") << int(OnePoi) << device
        << method("SendOnePoi", i("device_id", 1001) + i("person_id", 0) + s("caption", "Rue &lt;A&gt; &amp; B")
                                    + s("latitude", "45.5000000000") + s("longitude", "-1.2500000000")
                                    + i("poi_type", 48) + i("poi_time", 5) + i("speed", 0) + i("direction", 0)
                                    + i("lang_id", 2));
    // For the removal marker, the caption is "removePois", the coordinates are zero, and poi_time
    // is 48. lang_id is 0 here rather than 2.
    QTest::newRow("removal marker") << int(RemovePois) << device
        << method("SendOnePoi", i("device_id", 1001) + i("person_id", 0) + s("caption", "removePois")
                                    + s("latitude", "0.0000000000") + s("longitude", "0.0000000000")
                                    + i("poi_type", 48) + i("poi_time", 48) + i("speed", 0) + i("direction", 0)
                                    + i("lang_id", 0));
    // arrayType carries the item count. Each item holds caption, latitude, longitude, the full
    // time as a string, and poi_type 48.
    QTest::newRow("POI list array") << int(PoiList) << device
        << method("SendPois",
                  i("device_id", 1001) + i("person_id", 0) + i("lang_id", 2)
                      + "<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[2]\">"
                      + "<item>" + s("caption", "Quai &amp; port") + s("latitude", "45.5000000000")
                      + s("longitude", "-1.2500000000") + s("time", "4294967301") + i("poi_type", 48) + "</item>"
                      + "<item>" + s("caption", "Rivoli") + s("latitude", "0.0000000000")
                      + s("longitude", "2.3522000000") + s("time", "1331200000") + i("poi_type", 48) + "</item>"
                      + "</list>");
    // An empty list still sends both list tags, with a count of 0.
    QTest::newRow("empty POI list") << int(EmptyPoiList) << device
        << method("SendPois", i("device_id", 1001) + i("person_id", 0) + i("lang_id", 2)
                                  + "<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[0]\"></list>");
    QTest::newRow("identifier above 13: empty path") << int(UnknownIdentifier) << QByteArray("/")
        << method("GetCountries", QByteArray());
}

void TestAdminServerWire::postsTheExactRequest()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);

    AdminServer *server = appContext().adminServer;
    perform(Operation(operation));
    // Waits until the answer has been handled, so the recording server holds the whole request
    // before it is inspected.
    QTRY_VERIFY(server->soaprequests == 0);

    QCOMPARE(m_server->requests.size(), 1);
    const RecordingHttpServer::Request &request = m_server->requests.first();
    // The request line must be POST, then the row's path, then HTTP/1.1.
    QCOMPARE(request.requestLine, "POST " + path + " HTTP/1.1");
    QCOMPARE(request.body, body);
    // Content-Length must equal the body's byte count, so a multi-byte character such as the euro
    // sign counts as three.
    QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
}

// Posts one device-path request and one common-path request. Each must carry exactly one
// Content-Type and one SOAPAction with these values, plus a Host naming the loopback address and
// the recording port.
void TestAdminServerWire::everyRequestCarriesTheSoapHeaders()
{
    AdminServer *server = appContext().adminServer;
    server->getCountries(0);
    appContext().account->registrationMode = 0;
    server->customerInfos();
    QTRY_VERIFY(server->soaprequests == 0);

    QCOMPARE(m_server->requests.size(), 2);
    for (const RecordingHttpServer::Request &request : std::as_const(m_server->requests)) {
        QCOMPARE(request.headerCount("Content-Type"), 1);
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml;charset=utf-8"));
        QCOMPARE(request.headerCount("SOAPAction"), 1);
        QCOMPARE(request.header("SOAPAction"), QByteArray("POST"));
        QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(m_server->port()));
    }
}

QTEST_MAIN(TestAdminServerWire)
#include "tst_adminserver_wire.moc"
