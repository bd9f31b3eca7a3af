// A request that a strict server would refuse gets a SOAP Fault (HTTP 500)
// whose fault string says what is wrong, and changes nothing.
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"

#include <QtTest>

using namespace SimTest;

namespace {

// Opening tag of a SOAP 1.1 envelope that binds the SOAP-ENV, SOAP-ENC, xsi and xsd prefixes, with
// xsi and xsd bound to the 1999 schema namespaces that the "2001 schema" rows later contrast
// against; rawEnvelope pairs it with a closing tag so a row can write the body structure by hand.
const char kEnvOpen[] = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                        "xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\">";

// Places the inner markup verbatim between kEnvOpen and the closing tag and adds no Body, so the
// caller decides what the envelope holds; for example, rawEnvelope("<SOAP-ENV:Header/>") yields an
// envelope with a header and no body.
QByteArray rawEnvelope(const char *inner)
{
    return QByteArray(kEnvOpen) + inner + "</SOAP-ENV:Envelope>";
}

// A registration of device 1002, which a correct request would change.
QString registerArgs()
{
    // Arguments in the order they are concatenated, with lang_id left out so that callers append
    // it or, as in "missing argument", omit it; the order matters because the "arguments swapped"
    // row shows that the server checks each argument's position.
    return str(QStringLiteral("login"), QStringLiteral("claire.durand")) + str(QStringLiteral("password"), QStringLiteral("pelko-test"))
        + num(QStringLiteral("device_id"), 1002) + str(QStringLiteral("acquisition_date"), QStringLiteral("05/14/2012"))
        + str(QStringLiteral("acquisition_place"), QStringLiteral("Nantes"))
        + num(QStringLiteral("acquisition_country_id"), 1) + str(QStringLiteral("device_name"), QStringLiteral("Zu"));
}

} // namespace

// One server and one network access manager are shared by every test function: the server is
// started once, and init resets its scenario and log before each run.
class TestSimMalformed : public QObject
{
    Q_OBJECT

    SimServer m_server;
    QNetworkAccessManager m_nam;

private slots:
    // If start fails, QVERIFY aborts initTestCase, and QtTest then runs none of the remaining
    // tests.
    void initTestCase() { QVERIFY(m_server.start(0)); }

    // QtTest calls init before every test function and every data row, so each row begins from the
    // built-in default scenario and cannot see a registration made by another row or test.
    void init()
    {
        QVERIFY(m_server.loadScenarioJson(SimScenario::builtInDefaultJson()));
        // Emptying the log here lets refusedWithAFault expect exactly one entry, the one made by
        // its own request.
        m_server.clearLog();
    }

    // Each row changes one thing from a well-formed request, and faultWords only has to occur
    // somewhere in the returned fault string.
    void refusedWithAFault_data()
    {
        QTest::addColumn<QByteArray>("httpMethod");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("soapAction");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("faultWords"); // a piece of the fault string

        const QString dev = deviceServices();
        const QByteArray ct = "text/xml;charset=utf-8";
        const QString lang = num(QStringLiteral("lang_id"), 2);
        // The same RegisterDevice request that theSameRequestWellFormedIsServed shows being
        // served; the header and method rows send it unchanged, so only the altered header or
        // method can cause the fault.
        const QByteArray good = envelope(QStringLiteral("RegisterDevice"), registerArgs() + lang);

        // The method fault is expected even though Content-Type, SOAPAction and the body are also
        // missing, so the method must be judged before any of them.
        QTest::newRow("GET") << QByteArray("GET") << dev << QByteArray() << QByteArray() << QByteArray()
                             << "HTTP method GET";
        QTest::newRow("PUT") << QByteArray("PUT") << dev << ct << QByteArray("POST") << good << "HTTP method PUT";
        QTest::newRow("no content type") << QByteArray("POST") << dev << QByteArray() << QByteArray("POST") << good
                                         << "Content-Type header missing";
        // Only text/xml with a utf-8 charset passes; the tolerated rows show that a space before
        // charset and upper-case UTF-8 are still accepted.
        QTest::newRow("other content type") << QByteArray("POST") << dev << QByteArray("application/soap+xml")
                                            << QByteArray("POST") << good << "Content-Type";
        QTest::newRow("other charset") << QByteArray("POST") << dev << QByteArray("text/xml;charset=iso-8859-1")
                                       << QByteArray("POST") << good << "Content-Type";
        QTest::newRow("no SOAPAction") << QByteArray("POST") << dev << ct << QByteArray() << good
                                       << "SOAPAction header missing";
        // The good rows send the literal value POST as SOAPAction, and a quoted URN in its place
        // is refused.
        QTest::newRow("other SOAPAction") << QByteArray("POST") << dev << ct << QByteArray("\"urn:RegisterDevice\"")
                                          << good << "SOAPAction";
        // A truncated root tag and an empty body both fail at the XML parse stage, before any SOAP
        // check runs.
        QTest::newRow("not XML") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                 << QByteArray("<SOAP-ENV:Envelope") << "XML parse error";
        QTest::newRow("empty body") << QByteArray("POST") << dev << ct << QByteArray("POST") << QByteArray()
                                    << "XML parse error";
        // The root must be an Envelope in the SOAP 1.1 namespace; a bare method element and a SOAP
        // 1.2 Envelope get the same fault.
        QTest::newRow("no envelope") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                     << QByteArray("<RegisterDevice/>") << "not a SOAP 1.1 envelope";
        QTest::newRow("SOAP 1.2 envelope")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>")
            << "not a SOAP 1.1 envelope";
        // An envelope holding only a Header is reported as ending too early, because the Body is
        // never reached.
        QTest::newRow("no body") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                 << rawEnvelope("<SOAP-ENV:Header/>") << "ends too early";
        QTest::newRow("empty body element") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                            << rawEnvelope("<SOAP-ENV:Body></SOAP-ENV:Body>") << "no method element";
        // Exactly one element may sit in the Body, even when two copies of the same valid call are
        // sent.
        QTest::newRow("two methods")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << rawEnvelope("<SOAP-ENV:Body><f:GetCountries xmlns:f=\"http://ws.quorvel.com/webservices\"/>"
                           "<f:GetCountries xmlns:f=\"http://ws.quorvel.com/webservices\"/></SOAP-ENV:Body>")
            << "one method element only";
        // Non-whitespace text beside the method is refused, while the indentation in the tolerated
        // rows is accepted.
        QTest::newRow("text beside the method")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << rawEnvelope("<SOAP-ENV:Body>hello<f:GetCountries xmlns:f=\"http://ws.quorvel.com/webservices\"/></SOAP-ENV:Body>")
            << "unexpected text";
        // An undeclared prefix is a namespace error in the XML itself, so it is reported as a
        // parse error rather than as a wrong namespace.
        QTest::newRow("undeclared method prefix")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << rawEnvelope("<SOAP-ENV:Body><fjs1:GetCountries/></SOAP-ENV:Body>") << "XML parse error";
        // The namespace differs from the expected one only by a trailing slash, which shows that
        // namespaces are compared exactly.
        QTest::newRow("other method namespace")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), lang, QStringLiteral("http://ws.quorvel.com/webservices/"))
            << "expected \"http://ws.quorvel.com/webservices\"";
        QTest::newRow("unknown method") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                        << envelope(QStringLiteral("GetLanguages"), lang) << "unknown method GetLanguages";
        // The method name lookup is case-sensitive, so getCountries is unknown even though
        // GetCountries is served.
        QTest::newRow("method name in the wrong case") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                                       << envelope(QStringLiteral("getCountries"), lang)
                                                       << "unknown method getCountries";
        // A method that belongs to the other endpoint is not called unknown; the fault names the
        // path where it is served, and row 120 checks the reverse direction.
        QTest::newRow("common method at the device endpoint")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("customerInfos"),
                        str(QStringLiteral("person_id"), QString()) + str(QStringLiteral("imei"), QString())
                            + str(QStringLiteral("email"), QString())
                            + str(QStringLiteral("password"), QStringLiteral("qzm-service-2012")) + lang)
            << "is served at /people/ws/r/commonServices";
        QTest::newRow("device method at the common endpoint")
            << QByteArray("POST") << commonServices() << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), lang) << "is served at /people/ws/r/deviceservices";
        // registerArgs() alone leaves out the trailing lang_id, and the fault names that missing
        // argument.
        QTest::newRow("missing argument") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                          << envelope(QStringLiteral("RegisterDevice"), registerArgs())
                                          << "missing argument lang_id";
        // Arguments are matched by position counted from 1: device_type sits where device_id is
        // expected, so position 1 is reported.
        QTest::newRow("arguments swapped")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("SetDeviceType"), num(QStringLiteral("device_type"), 17)
                                                          + num(QStringLiteral("device_id"), 1002) + lang)
            << "expected argument device_id at position 1, found device_type";
        // GetCountries takes only lang_id, so country, at position 2, is the first extra argument.
        QTest::newRow("extra argument")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), lang + str(QStringLiteral("country"), QStringLiteral("fr")))
            << "unexpected argument country at position 2";
        // The second lang_id is reported as unexpected rather than as a duplicate, since the
        // expected list is already used up.
        QTest::newRow("argument twice")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), lang + lang) << "unexpected argument lang_id";
        // The type is judged from xsi:type and not from the text, so "2" typed as a string is
        // refused.
        QTest::newRow("int sent as string")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), str(QStringLiteral("lang_id"), QStringLiteral("2")))
            << "must be typed xsd:int, not xsd:string";
        QTest::newRow("int that is no number")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), QStringLiteral("<lang_id xsi:type=\"xsd:int\">2.0</lang_id>"))
            << "is not an xsd:int";
        // 4294967296 is 2^32, which is beyond the 32-bit range and so is refused even though it is
        // a whole number.
        QTest::newRow("int beyond 32 bits")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 4294967296LL)) << "is not an xsd:int";
        QTest::newRow("no xsi:type")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), QStringLiteral("<lang_id>2</lang_id>")) << "has no xsi:type";
        // An attribute named type in the 2001 schema-instance namespace is not the 1999 xsi:type,
        // so the element counts as having none.
        QTest::newRow("2001 schema instance")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"),
                        QStringLiteral("<lang_id xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"xsd:int\">2</lang_id>"))
            << "has no xsi:type";
        // Here xsd is rebound to the 2001 schema namespace on the element, and the fault names
        // that namespace, which shows the type prefix is resolved to its URI rather than read as
        // text.
        QTest::newRow("2001 schema types")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"),
                        QStringLiteral("<lang_id xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"xsd:int\">2</lang_id>"))
            << "is in namespace \"http://www.w3.org/2001/XMLSchema\"";
        // Arguments must be unqualified elements, and a prefix on the argument triggers this
        // fault.
        QTest::newRow("argument in a namespace")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), QStringLiteral("<fjs1:lang_id xsi:type=\"xsd:int\">2</fjs1:lang_id>"))
            << "must not be in a namespace";
        QTest::newRow("argument holding an element")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("GetCountries"), QStringLiteral("<lang_id xsi:type=\"xsd:int\"><v>2</v></lang_id>"))
            << "must hold text only";
        // One item is sent against a declared count of 2, and the mismatch is refused instead of
        // being read as a shorter list.
        QTest::newRow("array count differs")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("SendPois"), num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("person_id"), 0) + lang
                                                     + poiList({ poiItem(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")) }, 2))
            << "declares 2 items and holds 1";
        QTest::newRow("array without arrayType")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("SendPois"), num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("person_id"), 0) + lang
                                                     + QStringLiteral("<list xsi:type=\"SOAP-ENC:Array\"></list>"))
            << "needs a SOAP-ENC:arrayType";
        QTest::newRow("list as plain string")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("SendPois"), num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("person_id"), 0) + lang
                                                     + str(QStringLiteral("list"), QString()))
            << "must be typed SOAP-ENC:Array";
        // Here time is sent as an int; items are counted from 0 in the fault, unlike argument
        // positions, which are counted from 1.
        QTest::newRow("POI member typed wrong")
            << QByteArray("POST") << dev << ct << QByteArray("POST")
            << envelope(QStringLiteral("SendPois"),
                        num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("person_id"), 0) + lang
                            + poiList({ QStringLiteral("<item>") + str(QStringLiteral("caption"), QStringLiteral("a"))
                                        + str(QStringLiteral("latitude"), QStringLiteral("1")) + str(QStringLiteral("longitude"), QStringLiteral("2"))
                                        + num(QStringLiteral("time"), 3) + num(QStringLiteral("poi_type"), 48) + QStringLiteral("</item>") }))
            << "item 0 of list: argument time must be typed xsd:string";
        // A second top-level element after a complete envelope makes the document ill-formed, so
        // the fault comes from the parser.
        QTest::newRow("content after the envelope") << QByteArray("POST") << dev << ct << QByteArray("POST")
                                                     << good + "<more/>" << "XML parse error";
    }

    // An empty header column means the header is left out entirely, not sent empty;
    // sendCustomRequest lets GET and PUT carry the row's method and body.
    void refusedWithAFault()
    {
        QFETCH(QByteArray, httpMethod);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, soapAction);
        QFETCH(QByteArray, body);
        QFETCH(QString, faultWords);

        QNetworkRequest request(QUrl(m_server.baseUrl().toString() + path));
        if (!contentType.isEmpty())
            request.setRawHeader("Content-Type", contentType);
        if (!soapAction.isEmpty())
            request.setRawHeader("SOAPAction", soapAction);
        const Reply reply = finish(m_nam.sendCustomRequest(request, httpMethod, body));

        // Every refusal must be an HTTP 500 with a Client fault code and exactly one Fault
        // element.
        QCOMPARE(reply.status, 500);
        QCOMPARE(text(reply.body, QStringLiteral("faultcode")), QStringLiteral("SOAP-ENV:Client"));
        const QString faultString = text(reply.body, QStringLiteral("faultstring"));
        QVERIFY2(faultString.contains(faultWords), qPrintable(faultString));
        QCOMPARE(count(reply.body, QStringLiteral("SOAP-ENV:Fault")), 1);

        // The log must record the request as rejected with the very fault string returned, and the
        // state checks below show that no device became registered and no POIs were stored.
        const QList<SimRequestRecord> log = m_server.requestLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).rejection, faultString);
        QCOMPARE(log.at(0).status, 500);
        QVERIFY(!m_server.device(QStringLiteral("356938035643810")).registered);
        QVERIFY(m_server.devicePois(QStringLiteral("356938035643811")).isEmpty());
    }

    void theSameRequestWellFormedIsServed()
    {
        // The table's base request, to show the refusals come from the defect alone.
        const Reply reply = post(m_nam, QUrl(m_server.baseUrl().toString() + deviceServices()),
                                 envelope(QStringLiteral("RegisterDevice"), registerArgs() + num(QStringLiteral("lang_id"), 2)));
        // Registration succeeds here, which is the same check that refusedWithAFault expects to
        // stay false, so the refusals come from each row's defect.
        QCOMPARE(reply.status, 200);
        QVERIFY(m_server.device(QStringLiteral("356938035643810")).registered);
    }

    // Variations a strict server still accepts, each sent to the device endpoint as a GetCountries
    // call.
    void tolerated_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QString lang = num(QStringLiteral("lang_id"), 2);
        QTest::newRow("space before charset") << QByteArray("text/xml; charset=UTF-8") << envelope(QStringLiteral("GetCountries"), lang);
        // Adds an XML declaration and whitespace-only text around the Body and arguments; replace
        // edits the byte array returned by envelope before it is stored in the row.
        QTest::newRow("XML declaration and indentation")
            << QByteArray("text/xml;charset=utf-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
                   + envelope(QStringLiteral("GetCountries"), QStringLiteral("\n  ") + lang + QStringLiteral("\n"))
                         .replace("<SOAP-ENV:Body>", "\n<SOAP-ENV:Body>\n");
        // A Header with unknown content is accepted and does not stop the call.
        QTest::newRow("header element") << QByteArray("text/xml;charset=utf-8")
                                        << envelope(QStringLiteral("GetCountries"), lang)
                                               .replace("<SOAP-ENV:Body>", "<SOAP-ENV:Header><x/></SOAP-ENV:Header><SOAP-ENV:Body>");
        // Different prefixes bound to the same namespace URIs are accepted, since matching goes by
        // namespace rather than by prefix text.
        QTest::newRow("other prefixes for the same namespaces")
            << QByteArray("text/xml;charset=utf-8")
            << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:i=\"http://www.w3.org/1999/XMLSchema-instance\" xmlns:t=\"http://www.w3.org/1999/XMLSchema\">"
                          "<s:Body><m:GetCountries xmlns:m=\"http://ws.quorvel.com/webservices\">"
                          "<lang_id i:type=\"t:int\">2</lang_id></m:GetCountries></s:Body></s:Envelope>");
    }

    void tolerated()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const Reply reply =
            finish(startPost(m_nam, QUrl(m_server.baseUrl().toString() + deviceServices()), body, contentType));
        // The reply body is the failure message, so a refused row shows the server's fault string.
        QVERIFY2(reply.status == 200, reply.body.constData());
        QCOMPARE(text(reply.body, QStringLiteral("service")), QStringLiteral("getCountries"));
    }

    // Requests outside the SOAP rules get plain HTTP status codes instead of a SOAP fault.
    void downloadHostRefusals_data()
    {
        QTest::addColumn<QByteArray>("httpMethod");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown file") << QByteArray("GET") << "/downloads/nothing.tar" << 404;
        // Path matching is case-sensitive: the common endpoint spelled in lower case is an unknown
        // path, giving 404.
        QTest::newRow("SOAP endpoint in another case") << QByteArray("GET") << "/people/ws/r/commonservices" << 404;
        // An existing package path that only allows GET answers POST with 405 rather than 404.
        QTest::newRow("POST to a package") << QByteArray("POST") << "/downloads/Cx_u_230100.tar" << 405;
    }

    void downloadHostRefusals()
    {
        QFETCH(QByteArray, httpMethod);
        QFETCH(QString, path);
        QFETCH(int, status);
        QNetworkRequest request(QUrl(m_server.baseUrl().toString() + path));
        request.setRawHeader("Content-Type", "text/plain");
        const Reply reply = finish(m_nam.sendCustomRequest(request, httpMethod, QByteArray("x")));
        QCOMPARE(reply.status, status);
        // These refusals are logged as well, with the same status code as the reply.
        QCOMPARE(m_server.requestLog().last().status, status);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestSimMalformed)
#include "tst_simmalformed.moc"
