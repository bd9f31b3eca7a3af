/*
 * Checks the SOAP layer below AdminServer: SoapMessage turns chained addString, addInt and
 * addStructArray calls into exact request bytes, and SoapResponse::fromReply turns a raw body,
 * HTTP status and network error into either a parsed answer document or a fault with its text. The
 * DOM helpers firstElement, elementValue and elementInt then read fields from that document or
 * from an element below it, and decimalInt gives the strict number parsing the expected values
 * rely on. Each test builds its input in memory, so no network is involved.
 */
#include "server/domlookup.h"
#include "server/soapmessage.h"
#include "server/soapresponse.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

// The same namespace that answer() binds to ns1, so requests and answers use one service
// namespace.
const QString serviceNamespace = QStringLiteral("http://ws.quorvel.com/webservices");

// The request envelope around a method element, byte for byte.
QByteArray requestEnvelope(const QByteArray &method)
{
    return QByteArrayLiteral(
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
               " xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\""
               " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\""
               " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
               "<SOAP-ENV:Body>")
        + method + QByteArrayLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// An answer as the services write it, around the fields of the answer.
QByteArray answer(const QByteArray &fields)
{
    // The fields go inside a ns1-prefixed getDeviceStatusAndTypeResponse, which puts them at the
    // fourth element level below the envelope, body and answer element.
    return QByteArrayLiteral(
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<SOAP-ENV:Body><ns1:getDeviceStatusAndTypeResponse xmlns:ns1=\"http://ws.quorvel.com/webservices\">")
        + fields
        + QByteArrayLiteral("</ns1:getDeviceStatusAndTypeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// A SOAP 1.1 fault with faultcode SOAP-ENV:Client and faultstring "unknown method Foo".
const QByteArray faultEnvelope = QByteArrayLiteral(
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
    "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>unknown method Foo</faultstring>"
    "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");

// Builds one POI structure: four string fields, then poi_type as the int 48. This is the order in
// which they are written inside each item element.
SoapStruct poi(const QString &caption, const QString &lat, const QString &lng, const QString &time)
{
    SoapStruct item;
    item.addString(QStringLiteral("caption"), caption)
        .addString(QStringLiteral("latitude"), lat)
        .addString(QStringLiteral("longitude"), lng)
        .addString(QStringLiteral("time"), time)
        .addInt(QStringLiteral("poi_type"), 48);
    return item;
}

} // namespace

class TestSoapMessage : public QObject
{
    Q_OBJECT

private slots:
    void deviceStatusRequestIsByteExact();
    void requestBytes_data();
    void requestBytes();
    void argumentsAreReadableInOrder();

    void reader_data();
    void reader();
    void successKeepsPrefixedTags();

    void lookup_data();
    void lookup();
    void lookupBelowAnElement();
    void decimalInt_data();
    void decimalInt();
};

// Compares one full request with a literal: single spaces between the namespace declarations, no
// line breaks, and the arguments in the order they were added.
void TestSoapMessage::deviceStatusRequestIsByteExact()
{
    SoapMessage message(QStringLiteral("GetDeviceStatusAndType"), serviceNamespace);
    message.addString(QStringLiteral("imei"), QStringLiteral("356938035643809"))
        .addString(QStringLiteral("iccid"), QStringLiteral("89331503190512345678"))
        .addInt(QStringLiteral("device_id"), 0)
        .addInt(QStringLiteral("lang_id"), 2);

    const QByteArray expected(
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" "
        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
        "<fjs1:GetDeviceStatusAndType xmlns:fjs1=\"http://ws.quorvel.com/webservices\">"
        "<imei xsi:type=\"xsd:string\">356938035643809</imei>"
        "<iccid xsi:type=\"xsd:string\">89331503190512345678</iccid>"
        "<device_id xsi:type=\"xsd:int\">0</device_id>"
        "<lang_id xsi:type=\"xsd:int\">2</lang_id>"
        "</fjs1:GetDeviceStatusAndType></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    QCOMPARE(message.toXml(), expected);
}

void TestSoapMessage::requestBytes_data()
{
    QTest::addColumn<SoapMessage>("message");
    QTest::addColumn<QByteArray>("expected");

    {
        SoapMessage m(QStringLiteral("customerInfos"), serviceNamespace);
        // Null strings still produce an open and a close tag with nothing between them, never a
        // self-closed element.
        m.addString(QStringLiteral("person_id"), QString())
            .addString(QStringLiteral("imei"), QString())
            .addString(QStringLiteral("email"), QString())
            .addString(QStringLiteral("password"), QStringLiteral("k3y"))
            .addInt(QStringLiteral("lang_id"), 2);
        QTest::newRow("empty strings keep both tags") << m << requestEnvelope(
            "<fjs1:customerInfos xmlns:fjs1=\"http://ws.quorvel.com/webservices\">"
            "<person_id xsi:type=\"xsd:string\"></person_id>"
            "<imei xsi:type=\"xsd:string\"></imei>"
            "<email xsi:type=\"xsd:string\"></email>"
            "<password xsi:type=\"xsd:string\">k3y</password>"
            "<lang_id xsi:type=\"xsd:int\">2</lang_id>"
            "</fjs1:customerInfos>");
    }
    {
        SoapMessage m(QStringLiteral("SendPois"), serviceNamespace);
        // The array element carries SOAP-ENC:Array with its item count in arrayType, and each
        // structure becomes an item element. Arguments added after the array follow it in call
        // order.
        m.addStructArray(QStringLiteral("list"),
                         { poi(QStringLiteral("Rue A"), QStringLiteral("45.5000000000"),
                               QStringLiteral("4.2500000000"), QStringLiteral("1000")),
                           poi(QStringLiteral("Rue B"), QStringLiteral("-1.0000000000"),
                               QStringLiteral("0.0000000000"), QStringLiteral("3000000000")),
                           poi(QString(), QStringLiteral("0.0000000000"),
                               QStringLiteral("0.0000000000"), QStringLiteral("0")) })
            .addString(QStringLiteral("imei"), QStringLiteral("1234"))
            .addInt(QStringLiteral("lang_id"), 2);
        QTest::newRow("array of three structures") << m << requestEnvelope(
            "<fjs1:SendPois xmlns:fjs1=\"http://ws.quorvel.com/webservices\">"
            "<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[3]\">"
            "<item><caption xsi:type=\"xsd:string\">Rue A</caption>"
            "<latitude xsi:type=\"xsd:string\">45.5000000000</latitude>"
            "<longitude xsi:type=\"xsd:string\">4.2500000000</longitude>"
            "<time xsi:type=\"xsd:string\">1000</time>"
            "<poi_type xsi:type=\"xsd:int\">48</poi_type></item>"
            "<item><caption xsi:type=\"xsd:string\">Rue B</caption>"
            "<latitude xsi:type=\"xsd:string\">-1.0000000000</latitude>"
            "<longitude xsi:type=\"xsd:string\">0.0000000000</longitude>"
            "<time xsi:type=\"xsd:string\">3000000000</time>"
            "<poi_type xsi:type=\"xsd:int\">48</poi_type></item>"
            "<item><caption xsi:type=\"xsd:string\"></caption>"
            "<latitude xsi:type=\"xsd:string\">0.0000000000</latitude>"
            "<longitude xsi:type=\"xsd:string\">0.0000000000</longitude>"
            "<time xsi:type=\"xsd:string\">0</time>"
            "<poi_type xsi:type=\"xsd:int\">48</poi_type></item>"
            "</list>"
            "<imei xsi:type=\"xsd:string\">1234</imei>"
            "<lang_id xsi:type=\"xsd:int\">2</lang_id>"
            "</fjs1:SendPois>");
    }
    {
        SoapMessage m(QStringLiteral("SendPois"), serviceNamespace);
        // An empty array still gets both tags and a count of 0.
        m.addStructArray(QStringLiteral("list"), {});
        QTest::newRow("empty array") << m << requestEnvelope(
            "<fjs1:SendPois xmlns:fjs1=\"http://ws.quorvel.com/webservices\">"
            "<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[0]\"></list>"
            "</fjs1:SendPois>");
    }
    {
        // The namespace goes into an attribute, so its & and double quotes are escaped there as
        // &amp; and &quot;.
        SoapMessage m(QStringLiteral("RegisterDevice"), QStringLiteral("http://ws.test/a?b=1&c=\"2\""));
        // In element text only &, < and > are escaped, while quotes and apostrophes stay as they
        // are. A value already holding "&amp;" is escaped again to "&amp;amp;", non-ASCII text is
        // written as UTF-8, and the smallest int is written in full.
        m.addString(QStringLiteral("login"), QStringLiteral("a&b <c> \"d\" 'e'"))
            .addString(QStringLiteral("acquisition_place"), QStringLiteral("Orléans €"))
            .addString(QStringLiteral("device_name"), QStringLiteral("&amp;"))
            .addInt(QStringLiteral("acquisition_country_id"), -2147483647 - 1);
        QTest::newRow("escaping and UTF-8") << m << requestEnvelope(
            "<fjs1:RegisterDevice xmlns:fjs1=\"http://ws.test/a?b=1&amp;c=&quot;2&quot;\">"
            "<login xsi:type=\"xsd:string\">a&amp;b &lt;c&gt; \"d\" 'e'</login>"
            "<acquisition_place xsi:type=\"xsd:string\">Orl\xc3\xa9" "ans \xe2\x82\xac</acquisition_place>"
            "<device_name xsi:type=\"xsd:string\">&amp;amp;</device_name>"
            "<acquisition_country_id xsi:type=\"xsd:int\">-2147483648</acquisition_country_id>"
            "</fjs1:RegisterDevice>");
    }
}

void TestSoapMessage::requestBytes()
{
    QFETCH(SoapMessage, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(message.toXml(), expected);
}

// arguments() returns the arguments in the order added, each with its name, xsi type and value as
// text. The array argument reports isArray and holds its structures, whose fields keep their own
// order and types.
void TestSoapMessage::argumentsAreReadableInOrder()
{
    SoapMessage message(QStringLiteral("SendPois"), serviceNamespace);
    message.addString(QStringLiteral("imei"), QStringLiteral("42"))
        .addInt(QStringLiteral("lang_id"), 2)
        .addStructArray(QStringLiteral("list"), { poi(QStringLiteral("x"), QStringLiteral("1"),
                                                      QStringLiteral("2"), QStringLiteral("3")) });

    QCOMPARE(message.methodName(), QStringLiteral("SendPois"));
    QCOMPARE(message.methodNamespace(), serviceNamespace);
    const QList<SoapArgument> args = message.arguments();
    QCOMPARE(args.size(), 3);
    QCOMPARE(args.at(0).name(), QStringLiteral("imei"));
    QCOMPARE(args.at(0).xsiType(), QStringLiteral("xsd:string"));
    QCOMPARE(args.at(0).value(), QStringLiteral("42"));
    QCOMPARE(args.at(1).xsiType(), QStringLiteral("xsd:int"));
    QCOMPARE(args.at(1).value(), QStringLiteral("2"));
    QVERIFY(args.at(2).isArray());
    QCOMPARE(args.at(2).xsiType(), QStringLiteral("SOAP-ENC:Array"));
    QCOMPARE(args.at(2).items().size(), 1);
    const QList<SoapField> fields = args.at(2).items().at(0).fields();
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields.at(4).name(), QStringLiteral("poi_type"));
    QCOMPARE(fields.at(4).xsiType(), QStringLiteral("xsd:int"));
    QCOMPARE(fields.at(4).value(), QStringLiteral("48"));

    // Asking for a name that was never added gives an argument with an empty name, not a failure.
    QCOMPARE(message.argument(QStringLiteral("lang_id")).value(), QStringLiteral("2"));
    QVERIFY(message.argument(QStringLiteral("login")).name().isEmpty());
}

void TestSoapMessage::reader_data()
{
    // The columns are the body, HTTP status, network error code and text as the transport would
    // report them, followed by the expected fault flag and fault text.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("networkError");
    QTest::addColumn<QString>("networkErrorString");
    QTest::addColumn<bool>("fault");
    QTest::addColumn<QString>("faultString");

    const QByteArray ok = answer("<service>getDeviceStatusAndType</service><status>r</status>");
    const QString xmlError = QStringLiteral("XML parse error");
    const QString notSoap = QStringLiteral("SOAP structure invalid");

    // Status 100 counts as an answer just like 200, while the 500, 404 and 503 rows below become
    // faults.
    QTest::newRow("answer 200") << ok << 200 << 0 << QString() << false << QString();
    QTest::newRow("answer 100") << ok << 100 << 0 << QString() << false << QString();
    // A Header element may come before Body, and any prefix is accepted as long as it is bound to
    // the SOAP 1.1 envelope namespace.
    QTest::newRow("header before body")
        << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header/>"
                      "<e:Body><r><service>x</service></r></e:Body></e:Envelope>")
        << 200 << 0 << QString() << false << QString();
    // The declared ISO-8859-1 encoding is honoured, so the single non-ASCII byte in the name
    // parses instead of being refused as invalid UTF-8.
    QTest::newRow("declaration and Latin-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + answer("<name>Orl\xe9" "ans</name>")
        << 200 << 0 << QString() << false << QString();
    // Only a Fault in the envelope namespace counts as a fault, so an unprefixed Fault is an
    // ordinary answer field.
    QTest::newRow("unprefixed Fault element is an answer field")
        << answer("<Fault>x</Fault>") << 200 << 0 << QString() << false << QString();

    // A fault envelope takes precedence over the transport error: the fault text comes from
    // faultstring, whether the status is 500 or 200.
    QTest::newRow("fault with HTTP 500")
        << faultEnvelope << 500 << 401 << QStringLiteral("Internal Server Error") << true
        << QStringLiteral("unknown method Foo");
    QTest::newRow("fault with HTTP 200")
        << faultEnvelope << 200 << 0 << QString() << true << QStringLiteral("unknown method Foo");
    // A Fault without a faultstring is still a fault, with empty fault text.
    QTest::newRow("fault without faultstring")
        << QByteArray("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<SOAP-ENV:Body><SOAP-ENV:Fault/></SOAP-ENV:Body></SOAP-ENV:Envelope>")
        << 500 << 401 << QStringLiteral("Internal Server Error") << true << QString();

    // Transport failures are reported as "Network transport error (code): text", for example code
    // 1 with "Connection refused".
    QTest::newRow("refused connection")
        << QByteArray() << 0 << 1 << QStringLiteral("Connection refused") << true
        << QStringLiteral("Network transport error (1): Connection refused");
    QTest::newRow("HTTP 404 with HTML")
        << QByteArray("<html><head><title>404</title></head><body>Not Found</body></html>") << 404 << 203
        << QStringLiteral("Error transferring http://127.0.0.1/x - server replied: Not Found") << true
        << QStringLiteral("Network transport error (203): Error transferring http://127.0.0.1/x - server replied: Not Found");
    // A 500 whose body is an ordinary answer becomes a fault carrying the transport text, and its
    // body is not offered as an answer.
    QTest::newRow("HTTP 500 with a plain envelope")
        << ok << 500 << 401 << QStringLiteral("Internal Server Error") << true
        << QStringLiteral("Network transport error (401): Internal Server Error");
    // An error status with no network error gives "HTTP error" followed by the status, here 503.
    QTest::newRow("HTTP 503 without network error")
        << ok << 503 << 0 << QString() << true << QStringLiteral("HTTP error 503");

    // An empty body, text that is not XML, a truncated envelope and an unbound prefix all give
    // "XML parse error".
    QTest::newRow("empty body") << QByteArray() << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("not XML") << QByteArray("status=ok") << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("cut envelope") << ok.left(ok.size() - 5) << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("undeclared prefix")
        << QByteArray("<SOAP-ENV:Envelope><SOAP-ENV:Body/></SOAP-ENV:Envelope>") << 200 << 0 << QString()
        << true << xmlError;
    // Any DOCTYPE is refused, with or without entity declarations. Nested entities therefore never
    // expand and external entities are never read. An undeclared entity reference is a parse error
    // as well.
    QTest::newRow("DOCTYPE with entities")
        << QByteArray("<!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>")
            + answer("<status>&b;</status>")
        << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("DOCTYPE alone")
        << QByteArray("<!DOCTYPE SOAP-ENV:Envelope>") + ok << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") + answer("<status>&x;</status>")
        << 200 << 0 << QString() << true << xmlError;
    QTest::newRow("undeclared entity") << answer("<status>&x;</status>") << 200 << 0 << QString() << true << xmlError;

    // Shapes on which the XML readers take more than linear time are refused at a bound far
    // above what the services write (the envelope, its body and the answer element count
    // three levels).
    auto nested = [](int levels, const QByteArray &inner) -> QByteArray {
        // Wraps inner in the given number of <a> levels. With the envelope, body and answer
        // element, 60 levels put status at depth 64.
        return QByteArray("<a>").repeated(levels) + inner + QByteArray("</a>").repeated(levels);
    };
    auto attributes = [](int count) {
        // Builds count distinct attributes, a0='0' up to the one numbered count - 1.
        QByteArray list;
        for (int i = 0; i < count; ++i)
            list += " a" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
        return list;
    };
    // 60 extra levels give exactly 64 element levels and pass, while 61 give 65 and are refused.
    QTest::newRow("64 levels of nesting") << answer(nested(60, "<status/>")) << 200 << 0 << QString()
                                          << false << QString();
    QTest::newRow("65 levels of nesting") << answer(nested(61, "<status/>")) << 200 << 0 << QString()
                                          << true << xmlError;
    // One element may carry 64 attributes, and 65 are refused.
    QTest::newRow("64 attributes")
        << answer("<status" + attributes(64) + ">r</status>") << 200 << 0 << QString() << false << QString();
    QTest::newRow("65 attributes")
        << answer("<status" + attributes(65) + ">r</status>") << 200 << 0 << QString() << true << xmlError;
    // Seventy levels of markup inside CDATA, a comment, a processing instruction and an attribute
    // value are text, not elements, so they do not count toward the limits.
    const QByteArray deepMarkup = nested(70, QByteArray());
    QTest::newRow("markup in CDATA, comments and values is not counted")
        << answer("<name><![CDATA[" + deepMarkup + "]]></name><!--" + deepMarkup + "--><?pi " + deepMarkup
                  + "?><v x=\"" + QByteArray("/>=").repeated(70) + "\"/>")
        << 200 << 0 << QString() << false << QString();
    // The same 64-level answer, re-encoded as UTF-16LE with a byte order mark, must still be
    // accepted as an answer.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 answer with 64 levels of nesting")
        << QByteArray(toUtf16(QString::fromLatin1(answer(nested(60, "<status/>"))))) << 200 << 0 << QString()
        << false << QString();

    // Well-formed XML that is not a SOAP 1.1 envelope with a Body gives "SOAP structure invalid".
    QTest::newRow("plain XML") << QByteArray("<answer><status>r</status></answer>") << 200 << 0 << QString()
                               << true << notSoap;
    // An envelope in the SOAP 1.2 namespace is refused, and so are an envelope without a Body and
    // a Body that is not a direct child.
    QTest::newRow("envelope of SOAP 1.2")
        << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>")
        << 200 << 0 << QString() << true << notSoap;
    QTest::newRow("envelope without body")
        << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header/></e:Envelope>")
        << 200 << 0 << QString() << true << notSoap;
    QTest::newRow("body not below the envelope")
        << QByteArray("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><x><e:Body/></x></e:Envelope>")
        << 200 << 0 << QString() << true << notSoap;
    // A Fault outside an envelope is not a SOAP fault, so with status 500 the transport error is
    // reported instead.
    QTest::newRow("fault outside an envelope")
        << QByteArray("<e:Fault xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultstring>x</faultstring></e:Fault>")
        << 500 << 401 << QStringLiteral("Internal Server Error") << true
        << QStringLiteral("Network transport error (401): Internal Server Error");
}

// Whatever the outcome, the HTTP status and the raw body are kept exactly as given.
void TestSoapMessage::reader()
{
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(int, networkError);
    QFETCH(QString, networkErrorString);
    QFETCH(bool, fault);
    QFETCH(QString, faultString);

    const SoapResponse response = SoapResponse::fromReply(body, httpStatus, networkError, networkErrorString);
    QCOMPARE(response.isFault(), fault);
    QCOMPARE(response.faultString(), faultString);
    QCOMPARE(response.httpStatus(), httpStatus);
    QCOMPARE(response.body(), body);
    // Only an answer carries a document; a fault leaves it empty.
    QCOMPARE(response.document().documentElement().isNull(), fault);
}

void TestSoapMessage::successKeepsPrefixedTags()
{
    // faultCode keeps the prefixed code text from the fault envelope.
    const SoapResponse faulty = SoapResponse::fromReply(faultEnvelope, 500, 401, QString());
    QCOMPARE(faulty.faultCode(), QStringLiteral("SOAP-ENV:Client"));

    const QByteArray small = answer("<service>x</service>");
    // The optional fifth argument caps the body size. One byte over the cap gives a fault with
    // code 299 naming the cap, while a body exactly at the cap is accepted.
    const SoapResponse tooLarge = SoapResponse::fromReply(small, 200, 0, QString(), small.size() - 1);
    QVERIFY(tooLarge.isFault());
    QCOMPARE(tooLarge.faultString(),
             QStringLiteral("Network transport error (299): Answer too large (more than %1 bytes)")
                 .arg(small.size() - 1));
    QVERIFY(!SoapResponse::fromReply(small, 200, 0, QString(), small.size()).isFault());

    // Adds two status fields, one prefixed and one not, to show that lookups compare the whole tag
    // name, prefix included.
    const SoapResponse response = SoapResponse::fromReply(
        answer("<fjs1:status xmlns:fjs1=\"urn:x\">r</fjs1:status><status>n</status>"), 200, 0, QString());
    QVERIFY(!response.isFault());
    const QDomDocument doc = response.document();
    // The parsed document keeps the prefixed root name SOAP-ENV:Envelope.
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("SOAP-ENV:Envelope"));
    QCOMPARE(elementValue(doc, QStringLiteral("status")), QStringLiteral("n"));
    QCOMPARE(elementValue(doc, QStringLiteral("fjs1:status")), QStringLiteral("r"));
    // The answer element is found only by its prefixed name, never by its local name alone.
    QVERIFY(firstElement(doc, QStringLiteral("getDeviceStatusAndTypeResponse")).isNull());
    QVERIFY(!firstElement(doc, QStringLiteral("ns1:getDeviceStatusAndTypeResponse")).isNull());
}

void TestSoapMessage::lookup_data()
{
    // fields is placed in the answer envelope, and tag is searched with all three helpers. found,
    // value and number are the expected results.
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("number");

    QTest::newRow("plain") << QByteArray("<device_id>17</device_id>") << QStringLiteral("device_id") << true
                           << QStringLiteral("17") << 17;
    QTest::newRow("missing") << QByteArray("<device_id>17</device_id>") << QStringLiteral("user_id") << false
                             << QString() << 0;
    // Empty and self-closed elements are both found, with an empty value and a number of 0.
    QTest::newRow("empty") << QByteArray("<status></status>") << QStringLiteral("status") << true << QString() << 0;
    QTest::newRow("self-closed") << QByteArray("<status/>") << QStringLiteral("status") << true << QString() << 0;
    // A prefixed element is not found by its local name.
    QTest::newRow("prefixed only")
        << QByteArray("<fjs1:registered xmlns:fjs1=\"urn:x\">1</fjs1:registered>") << QStringLiteral("registered")
        << false << QString() << 0;
    // The search runs depth first in document order. A nested match that comes first beats a later
    // sibling, and an earlier sibling beats a later nested one.
    QTest::newRow("first in document order, depth first")
        << QByteArray("<a><b><id>1</id></b></a><id>2</id>") << QStringLiteral("id") << true
        << QStringLiteral("1") << 1;
    QTest::newRow("first in document order, earlier sibling")
        << QByteArray("<id>3</id><a><id>4</id></a>") << QStringLiteral("id") << true << QStringLiteral("3") << 3;
    // The value is taken only from the element's leading text. When the first child is an element
    // or a comment, the value is empty even though text follows.
    QTest::newRow("starts with an element")
        << QByteArray("<status><b>x</b>y</status>") << QStringLiteral("status") << true << QString() << 0;
    QTest::newRow("starts with a comment")
        << QByteArray("<status><!--9-->5</status>") << QStringLiteral("status") << true << QString() << 0;
    // CDATA content and the predefined entities come back decoded, and surrounding spaces are
    // kept.
    QTest::newRow("CDATA") << QByteArray("<name><![CDATA[a<b]]></name>") << QStringLiteral("name") << true
                           << QStringLiteral("a<b") << 0;
    QTest::newRow("predefined entities")
        << QByteArray("<name>Jean &amp; Fils &lt;3&gt;</name>") << QStringLiteral("name") << true
        << QStringLiteral("Jean & Fils <3>") << 0;
    QTest::newRow("spaces kept") << QByteArray("<login> a b </login>") << QStringLiteral("login") << true
                                 << QStringLiteral(" a b ") << 0;
    // elementInt reads "-1" as -1, but reads the text "true" as 0.
    QTest::newRow("negative") << QByteArray("<programbuild>-1</programbuild>") << QStringLiteral("programbuild")
                              << true << QStringLiteral("-1") << -1;
    QTest::newRow("text true is not 1") << QByteArray("<registered>true</registered>")
                                        << QStringLiteral("registered") << true << QStringLiteral("true") << 0;
    // A code nested inside an error element is found like any other field, and an empty code gives
    // an empty value.
    QTest::newRow("error with code")
        << QByteArray("<error><code>INTERNAL_7</code><text>t</text><comments>c</comments></error>")
        << QStringLiteral("code") << true << QStringLiteral("INTERNAL_7") << 0;
    QTest::newRow("error with an empty code")
        << QByteArray("<error><code></code><text>t</text></error>") << QStringLiteral("code") << true << QString()
        << 0;
    // An element whose only content is other elements, or nothing at all, has no value of its own.
    QTest::newRow("error has no value of its own")
        << QByteArray("<error><code>128</code></error>") << QStringLiteral("error") << true << QString() << 0;
    QTest::newRow("error without children")
        << QByteArray("<error/>") << QStringLiteral("error") << true << QString() << 0;
}

// Each row's fields must first parse as an answer, and then all three helpers are checked against
// the whole document.
void TestSoapMessage::lookup()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, tag);
    QFETCH(bool, found);
    QFETCH(QString, value);
    QFETCH(int, number);

    const SoapResponse response = SoapResponse::fromReply(answer(fields), 200, 0, QString());
    // If the answer unexpectedly fails, QVERIFY2 prints the fault text.
    QVERIFY2(!response.isFault(), qPrintable(response.faultString()));
    const QDomDocument doc = response.document();
    QCOMPARE(!firstElement(doc, tag).isNull(), found);
    QCOMPARE(elementValue(doc, tag), value);
    QCOMPARE(elementInt(doc, tag), number);
}

void TestSoapMessage::lookupBelowAnElement()
{
    // The answer holds a name before the countries list and an id after it, so a search that left
    // the given element would find one of them.
    const SoapResponse response = SoapResponse::fromReply(
        answer("<name>outside</name><countries><element><id>1</id><name>France</name></element>"
               "<element><id>32</id><name>Belgique</name></element></countries><id>99</id>"),
        200, 0, QString());
    const QDomDocument doc = response.document();
    const QDomElement countries = firstElement(doc, QStringLiteral("countries"));
    QVERIFY(!countries.isNull());

    // Searching from an element looks only at its descendants, so the first element inside
    // countries is the France entry.
    QDomElement element = firstElement(countries, QStringLiteral("element"));
    QCOMPARE(elementValue(element, QStringLiteral("name")), QStringLiteral("France"));
    // nextSiblingElement moves on to the Belgique entry, whose id is 32.
    element = element.nextSiblingElement();
    QCOMPARE(elementInt(element, QStringLiteral("id")), 32);
    // The search never climbs out of the given element, nor matches it.
    QCOMPARE(elementInt(element, QStringLiteral("name")), 0);
    QVERIFY(firstElement(element, QStringLiteral("element")).isNull());
    // Two firstChild steps lead to France's id element. Searching for name below it finds nothing,
    // because siblings are not searched.
    QVERIFY(firstElement(countries.firstChild().firstChild(), QStringLiteral("name")).isNull());
    // A null node gives a null element and an empty value rather than an error.
    QVERIFY(firstElement(QDomNode(), QStringLiteral("name")).isNull());
    QCOMPARE(elementValue(QDomNode(), QStringLiteral("name")), QString());
}

void TestSoapMessage::decimalInt_data()
{
    // text is passed to decimalInt, and value is the int expected back.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // Only an optional leading minus followed by ASCII digits within the 32-bit range is accepted,
    // leading zeros included. Any other text, and any value out of range, gives 0, so "0" and a
    // refusal give the same result.
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("plain") << QStringLiteral("96") << 96;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
    QTest::newRow("minus") << QStringLiteral("-1") << -1;
    QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << -2147483647 - 1;
    // 2147483648 is one past the largest int and gives 0 rather than wrapping around.
    QTest::newRow("above range") << QStringLiteral("2147483648") << 0;
    QTest::newRow("far above range") << QStringLiteral("3000000000") << 0;
    QTest::newRow("below range") << QStringLiteral("-2147483649") << 0;
    // A plus sign, spaces, a hexadecimal prefix, an exponent, a decimal point, separators, and a
    // lone or doubled minus are all refused.
    QTest::newRow("plus sign") << QStringLiteral("+5") << 0;
    QTest::newRow("leading space") << QStringLiteral(" 5") << 0;
    QTest::newRow("trailing space") << QStringLiteral("5 ") << 0;
    QTest::newRow("trailing letter") << QStringLiteral("5x") << 0;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 0;
    QTest::newRow("decimal point") << QStringLiteral("1.0") << 0;
    QTest::newRow("thousands separator") << QStringLiteral("1,000") << 0;
    QTest::newRow("minus alone") << QStringLiteral("-") << 0;
    QTest::newRow("double minus") << QStringLiteral("--1") << 0;
    QTest::newRow("empty") << QString() << 0;
    // Full-width digits are Unicode digits but not ASCII, so they give 0.
    QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << 0;
}

void TestSoapMessage::decimalInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // The global decimalInt is called with :: because the test slot of the same name hides it
    // inside the class.
    QCOMPARE(::decimalInt(text), value);
}

// Runs without a GUI application object, since only XML and DOM classes are used.
QTEST_GUILESS_MAIN(TestSoapMessage)
#include "tst_soapmessage.moc"
