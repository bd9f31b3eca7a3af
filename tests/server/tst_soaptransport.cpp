/*
 * Tests SoapTransport against local RecordingHttpServer instances that record each incoming
 * request and reply in a chosen way: a canned answer, holding the request until the test releases
 * it, closing at once, silence, an endless stream or a byte-by-byte trickle. Each test submits
 * SoapMessages under integer ids and watches responseReady through a QSignalSpy, whose arguments
 * are the SoapResponse at index 0 and the id at index 1. A second server, owned by the fixture,
 * answers "barrier" requests sent through the same transport. Waiting for that answer lets a test
 * check counts only after earlier exchanges have settled. The cases cover the wire form of a post,
 * concurrency and the MaxInFlight bound, how each failure becomes a fault string, the inactivity
 * timeout, the application proxy and destruction with requests pending.
 */
#include "recordinghttpserver.h"
#include "server/soapmessage.h"
#include "server/soapresponse.h"
#include "server/soaptransport.h"

#include <QtTest>

#include <QLoggingCategory>
#include <QNetworkProxy>

namespace {

const QString serviceNamespace = QStringLiteral("http://ws.quorvel.com/webservices");
// postsTheExactRequest compares the request line against this same path, character for character.
const QString devicePath = QStringLiteral("/people/ws/r/deviceservices/QuorvelZuServices");

// The fields are inserted raw between the response tags, so they must be a well-formed XML
// fragment or empty; timeoutCountsOnlySilence passes an empty one.
QByteArray answerEnvelope(const QByteArray &fields)
{
    return QByteArrayLiteral(
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
               "<ns1:getDeviceStatusAndTypeResponse xmlns:ns1=\"http://ws.quorvel.com/webservices\">")
        + fields + QByteArrayLiteral("</ns1:getDeviceStatusAndTypeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// Content-Length is computed from the body, so a caller who wants a lying length must edit the
// result afterwards, as the "answer cut short" row does; Connection: close ends the exchange after
// the body.
QByteArray httpAnswer(int status, const QByteArray &reason, const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray okAnswer(const QByteArray &fields)
{
    return httpAnswer(200, "OK", "text/xml; charset=utf-8", answerEnvelope(fields));
}

// Only the imei varies between calls; imeiOf recovers it from the posted body, so tests can pair a
// request with its answer.
SoapMessage statusMessage(const QString &imei)
{
    SoapMessage message(QStringLiteral("GetDeviceStatusAndType"), serviceNamespace);
    message.addString(QStringLiteral("imei"), imei)
        .addString(QStringLiteral("iccid"), QStringLiteral("8933"))
        .addInt(QStringLiteral("device_id"), 0)
        .addInt(QStringLiteral("lang_id"), 2);
    return message;
}

QByteArray imeiOf(const QByteArray &requestBody)
{
    // Expects the typed element form that addString produces; for a body holding <imei
    // xsi:type="xsd:string">bbb</imei> the result is "bbb", the text up to the first closing imei
    // tag.
    const QByteArray start("<imei xsi:type=\"xsd:string\">");
    const int from = requestBody.indexOf(start) + start.size();
    return requestBody.mid(from, requestBody.indexOf("</imei>") - from);
}

// The server keeps each request until the test answers it; each answer carries the imei
// of its request, so a mixed-up pairing shows.
void holdAndEchoImei(RecordingHttpServer &server)
{
    server.behaviour = RecordingHttpServer::Hold;
    // Unlike the fixed canned answer, the responder builds each answer from its own request, so
    // the imei in the reply matches the one that was posted.
    server.responder = [](const RecordingHttpServer::Request &request) {
        return okAnswer("<service>getDeviceStatusAndType</service><imei>" + imeiOf(request.body) + "</imei>");
    };
}

// The responses to one id among the responseReady() emissions.
QList<SoapResponse> responsesFor(const QSignalSpy &spy, int requestId)
{
    // Keeps emission order; tests compare the size with 1 to prove that an id was answered exactly
    // once.
    QList<SoapResponse> found;
    for (const QList<QVariant> &args : spy) {
        if (args.at(1).toInt() == requestId)
            found.append(args.at(0).value<SoapResponse>());
    }
    return found;
}

} // namespace

class TestSoapTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void postsTheExactRequest();
    void severalRequestsInFlight();
    void requestsBeyondTheBoundWaitTheirTurn();
    // Each row names a server behaviour, its raw reply and the expected fault flag and fault
    // string.
    void outcomes_data();
    void outcomes();
    void timeoutCountsOnlySilence();
    void applicationProxyApplies();
    void destroyedWithRequestsInFlight();

private:
    // Sends a request that is always answered and waits for it: every event
    // of the exchanges before it has been handled by then.
    void barrier(SoapTransport &transport, QSignalSpy &spy);

    // Answers the barrier requests, whatever the server under test does.
    RecordingHttpServer m_barrierServer;
};

// Started once and shared by every test; its canned reply is always a valid answer, so a barrier
// never fails.
void TestSoapTransport::initTestCase()
{
    QVERIFY(m_barrierServer.start());
    m_barrierServer.canned = okAnswer("<service>barrier</service>");
}

void TestSoapTransport::barrier(SoapTransport &transport, QSignalSpy &spy)
{
    const int barrierId = 999;
    // Going through the transport under test puts the barrier behind any queued or running
    // request, so its answer comes after theirs.
    transport.submit(m_barrierServer.url(QStringLiteral("/barrier")), statusMessage(QStringLiteral("0")), barrierId);
    // Generous: under the sanitizers on a busy machine an endless answer takes most of a minute
    // to reach its refusal before the barrier is answered.
    QTRY_COMPARE_WITH_TIMEOUT(responsesFor(spy, barrierId).size(), 1, 180000);
}

// Checks the wire form exactly: request line, each header present once with its exact value, the
// body equal to toXml(), and the password absent from every log line at debug level.
void TestSoapTransport::postsTheExactRequest()
{
    // Whatever the transport logs, a password must not be in it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // Static because a captureless lambda is needed for the QtMessageHandler function pointer;
    // clearing it lets a rerun of this test start empty.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });

    RecordingHttpServer server;
    QVERIFY(server.start());
    server.canned = okAnswer("<service>registerDevice</service><user_id>12</user_id>");

    SoapMessage message(QStringLiteral("RegisterDevice"), serviceNamespace);
    // The password holds & and <, so the body is only equal to toXml() if escaping is applied the
    // same way on the wire.
    message.addString(QStringLiteral("login"), QStringLiteral("jean"))
        .addString(QStringLiteral("password"), QStringLiteral("Pw-8d1e&<secret>"))
        .addInt(QStringLiteral("device_id"), 17);

    SoapTransport transport;
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    transport.submit(server.url(devicePath), message, 2);
    // The count is already 1 right after submit, before any network event has run.
    QCOMPARE(transport.pendingCount(), 1);
    QVERIFY(spy.wait(20000));

    // Restored before the checks, because a failed QCOMPARE returns early and would otherwise
    // leave the capturing handler installed.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(server.requests.size(), 1);
    const RecordingHttpServer::Request &request = server.requests.first();
    QCOMPARE(request.requestLine, QByteArray("POST /people/ws/r/deviceservices/QuorvelZuServices HTTP/1.1"));
    QCOMPARE(request.headerCount("Content-Type"), 1);
    QCOMPARE(request.header("Content-Type"), QByteArray("text/xml;charset=utf-8"));
    QCOMPARE(request.headerCount("SOAPAction"), 1);
    // The header value is the literal "POST", not the method name from the message.
    QCOMPARE(request.header("SOAPAction"), QByteArray("POST"));
    QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    QCOMPARE(request.body, message.toXml());

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    const SoapResponse response = spy.at(0).at(0).value<SoapResponse>();
    QVERIFY2(!response.isFault(), qPrintable(response.faultString()));
    QCOMPARE(response.httpStatus(), 200);
    QCOMPARE(response.document().elementsByTagName(QStringLiteral("user_id")).at(0).firstChild().nodeValue(),
             QStringLiteral("12"));
    QCOMPARE(transport.pendingCount(), 0);

    // Searching for a fragment of the password also catches a log line that prints it only in
    // part.
    for (const QString &line : std::as_const(logged))
        QVERIFY2(!line.contains(QLatin1String("Pw-8d1e")), qPrintable(line));
}

// Three requests are held by the server together, then released in a shuffled order; each answer
// must reach the id of its own request.
void TestSoapTransport::severalRequestsInFlight()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    holdAndEchoImei(server);

    SoapTransport transport;
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    transport.submit(server.url(devicePath), statusMessage(QStringLiteral("aaa")), 11);
    transport.submit(server.url(devicePath), statusMessage(QStringLiteral("bbb")), 12);
    transport.submit(server.url(devicePath), statusMessage(QStringLiteral("ccc")), 13);
    QCOMPARE(transport.pendingCount(), 3);
    // All three reach the server before any is answered.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 3, 20000);

    // Answered out of order, each answer goes with its own request id.
    const QHash<QByteArray, int> idOfImei = { { "aaa", 11 }, { "bbb", 12 }, { "ccc", 13 } };
    // Indexes into server.requests follow arrival order, which need not match submission order, so
    // the id is looked up through the imei read from the body.
    const QList<int> order = { 2, 0, 1 };
    for (int step = 0; step < order.size(); ++step) {
        // Read before answering, so it names exactly the request being released.
        const QByteArray imei = imeiOf(server.requests.at(order.at(step)).body);
        server.answerHeld(order.at(step));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), step + 1, 20000);
        const SoapResponse response = spy.last().at(0).value<SoapResponse>();
        QVERIFY(!response.isFault());
        QCOMPARE(response.document().elementsByTagName(QStringLiteral("imei")).at(0).toElement().text(),
                 QString::fromLatin1(imei));
        QCOMPARE(spy.last().at(1).toInt(), idOfImei.value(imei));
    }

    barrier(transport, spy);
    // Three answers plus the barrier's; any late duplicate would have shown up here.
    QCOMPARE(spy.count(), 4);
    for (int id : { 11, 12, 13 })
        QCOMPARE(responsesFor(spy, id).size(), 1);
    QCOMPARE(transport.pendingCount(), 0);
}

// Submits three more requests than MaxInFlight and checks that the surplus waits outside the
// network, then goes out one at a time, in submission order, as earlier answers arrive.
void TestSoapTransport::requestsBeyondTheBoundWaitTheirTurn()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    holdAndEchoImei(server);

    SoapTransport transport;
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    const int count = SoapTransport::MaxInFlight + 3;
    for (int i = 0; i < count; ++i)
        transport.submit(server.url(devicePath), statusMessage(QString::number(i)), i);
    // Queued requests already count as pending even though they have not been sent.
    QCOMPARE(transport.pendingCount(), count);
    // Only the bound reaches the server; the others wait, in order, untimed.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), SoapTransport::MaxInFlight, 20000);
    QCOMPARE(server.requests.size(), SoapTransport::MaxInFlight);

    for (int answered = 0; answered < count; ++answered) {
        // Once past the bound, the request at this index only reaches the server after an earlier
        // answer has freed a slot.
        QTRY_VERIFY_WITH_TIMEOUT(server.heldCount() > answered, 20000);
        server.answerHeld(answered);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), answered + 1, 20000);
        // Each answer frees the place of exactly one waiting request.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), qMin(count, SoapTransport::MaxInFlight + answered + 1),
                                  20000);
    }
    // Arrival order equals submission order: request i carries imei i.
    for (int i = 0; i < count; ++i)
        QCOMPARE(imeiOf(server.requests.at(i).body), QByteArray::number(i));
    QCOMPARE(transport.pendingCount(), 0);
}

void TestSoapTransport::outcomes_data()
{
    QTest::addColumn<RecordingHttpServer::Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("canned");
    QTest::addColumn<bool>("fault");
    // The whole fault string, or its start when it ends with Qt's own error text.
    QTest::addColumn<QString>("faultString");
    QTest::addColumn<bool>("prefixOnly");

    const QByteArray faultBody(
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>bad argument lang_id</faultstring>"
        "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");

    QTest::newRow("answer") << RecordingHttpServer::Answer << okAnswer("<service>x</service>") << false << QString()
                            << false;
    // The faultstring inside the envelope wins over the generic HTTP status 500.
    QTest::newRow("service fault with 500")
        << RecordingHttpServer::Answer << httpAnswer(500, "Internal Server Error", "text/xml", faultBody) << true
        << QStringLiteral("bad argument lang_id") << false;
    // Only the code prefix is fixed; Qt appends its own error text after it.
    QTest::newRow("404 with HTML")
        << RecordingHttpServer::Answer
        << httpAnswer(404, "Not Found", "text/html", "<html><body><h1>Not Found</h1></body></html>") << true
        << QStringLiteral("Network transport error (203): ") << true;
    // A 202 is reported as a fault, with its status in the text, even though the body is a valid
    // envelope.
    QTest::newRow("202 with an envelope")
        << RecordingHttpServer::Answer
        << httpAnswer(202, "Accepted", "text/xml", answerEnvelope("<service>x</service>")) << true
        << QStringLiteral("HTTP error 202") << false;
    QTest::newRow("not XML") << RecordingHttpServer::Answer << httpAnswer(200, "OK", "text/plain", "status=ok") << true
                             << QStringLiteral("XML parse error") << false;
    QTest::newRow("not an envelope")
        << RecordingHttpServer::Answer << httpAnswer(200, "OK", "text/xml", "<status>r</status>") << true
        << QStringLiteral("SOAP structure invalid") << false;
    // A document with a DOCTYPE and an internal entity must fail to parse rather than have the
    // entity expanded.
    QTest::newRow("DOCTYPE")
        << RecordingHttpServer::Answer
        << httpAnswer(200, "OK", "text/xml", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + answerEnvelope("<s>&a;</s>"))
        << true << QStringLiteral("XML parse error") << false;
    QTest::newRow("connection dropped") << RecordingHttpServer::CloseAtOnce << QByteArray() << true
                                        << QStringLiteral("Network transport error (2): ") << true;
    // Inserting a 9 after "Content-Length: " announces more bytes than the body holds, so the
    // connection closes early.
    QTest::newRow("answer cut short")
        << RecordingHttpServer::Answer
        << okAnswer("<service>x</service>").replace("Content-Length: ", "Content-Length: 9") << true
        << QStringLiteral("Network transport error (2): ") << true;
    // The 300 ms in the text comes from setTransferTimeout(300) in outcomes().
    QTest::newRow("silence") << RecordingHttpServer::Silent << QByteArray() << true
                             << QStringLiteral("Network transport error (4): No data for 300 ms") << false;
    // The 65536 in the text comes from setMaxResponseSize(64 * 1024) in outcomes().
    QTest::newRow("endless answer")
        << RecordingHttpServer::Endless << QByteArray() << true
        << QStringLiteral("Network transport error (299): Answer too large (more than 65536 bytes)") << false;
    // The announced length alone exceeds the limit, so the answer is refused from its header; the
    // body is only "<a>".
    QTest::newRow("announced too large")
        << RecordingHttpServer::Answer
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 40000000000\r\n\r\n<a>") << true
        << QStringLiteral("Network transport error (299): Answer too large (more than 65536 bytes)") << false;
}

void TestSoapTransport::outcomes()
{
    QFETCH(RecordingHttpServer::Behaviour, behaviour);
    QFETCH(QByteArray, canned);
    QFETCH(bool, fault);
    QFETCH(QString, faultString);
    QFETCH(bool, prefixOnly);

    RecordingHttpServer server;
    QVERIFY(server.start());
    server.behaviour = behaviour;
    server.canned = canned;

    SoapTransport transport;
    // Short, so that the silence row ends quickly; both limits reappear in the expected strings.
    transport.setTransferTimeout(300);
    transport.setMaxResponseSize(64 * 1024);
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    transport.submit(server.url(devicePath), statusMessage(QStringLiteral("1")), 7);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 20000);

    // With the timeout out of the way, the barrier must not meet silence.
    transport.setTransferTimeout(SoapTransport::DefaultTransferTimeout);
    barrier(transport, spy);

    // Filtered by id, because the barrier's answer is in the same spy.
    const QList<SoapResponse> responses = responsesFor(spy, 7);
    QCOMPARE(responses.size(), 1);
    const SoapResponse response = responses.first();
    QCOMPARE(response.isFault(), fault);
    // Rows whose text ends with Qt's own message are compared by prefix only.
    if (prefixOnly)
        QVERIFY2(response.faultString().startsWith(faultString), qPrintable(response.faultString()));
    else
        QCOMPARE(response.faultString(), faultString);
    QCOMPARE(transport.pendingCount(), 0);

    if (behaviour == RecordingHttpServer::Endless || behaviour == RecordingHttpServer::Silent) {
        // The transport hung up instead of waiting or reading on.
        QTRY_VERIFY_WITH_TIMEOUT(server.disconnections >= 1, 60000);
    }
}

// A reply trickled one byte every 20 ms takes much longer overall than the 1000 ms timeout but is
// never quiet for that long; it must still succeed, showing that the timer restarts on each byte
// of data.
void TestSoapTransport::timeoutCountsOnlySilence()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    server.behaviour = RecordingHttpServer::Trickle;
    // One byte every 20 ms: the whole body takes several times the timeout,
    // but the line is never silent for long.
    server.canned = httpAnswer(200, "OK", "text/xml", answerEnvelope(QByteArray()));
    // Checks the premise itself: N envelope bytes at 20 ms each must take more than three
    // timeouts, that is N * 20 > 3000.
    QVERIFY(answerEnvelope(QByteArray()).size() * 20 > 3 * 1000);

    SoapTransport transport;
    transport.setTransferTimeout(1000);
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    transport.submit(server.url(devicePath), statusMessage(QStringLiteral("1")), 3);
    // The trickle takes several seconds, and far longer under sanitizers, hence the wide margin.
    QVERIFY(spy.wait(120000));
    const SoapResponse response = spy.at(0).at(0).value<SoapResponse>();
    QVERIFY2(!response.isFault(), qPrintable(response.faultString()));
}

// Points the application-wide proxy at a recording server and expects the request to go there,
// with the target host never resolved.
void TestSoapTransport::applicationProxyApplies()
{
    RecordingHttpServer proxy;
    QVERIFY(proxy.start());
    proxy.canned = okAnswer("<service>customerInfos</service>");

    // Saved so the process-wide setting can be put back for later tests.
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));

    SoapTransport transport;
    QSignalSpy spy(&transport, &SoapTransport::responseReady);
    // The host is never looked up: the proxy is asked for it.
    transport.submit(QUrl(QStringLiteral("http://services.qzm.invalid/people/ws/r/commonServices")),
                     statusMessage(QStringLiteral("1")), 11);
    const bool answered = spy.wait(20000);
    // Reset before any check, so a failed QVERIFY cannot leave the proxy in place.
    QNetworkProxy::setApplicationProxy(previous);

    QVERIFY(answered);
    QCOMPARE(proxy.requests.size(), 1);
    // An HTTP proxy receives the absolute URL in the request line, not just the path.
    QCOMPARE(proxy.requests.first().requestLine,
             QByteArray("POST http://services.qzm.invalid/people/ws/r/commonServices HTTP/1.1"));
    QVERIFY(!spy.at(0).at(0).value<SoapResponse>().isFault());
}

// Deleting the transport while two requests wait on a silent server must close both connections
// and emit nothing.
void TestSoapTransport::destroyedWithRequestsInFlight()
{
    RecordingHttpServer server;
    QVERIFY(server.start());
    // Silent keeps both connections open with no reply, so only the deletion can end them.
    server.behaviour = RecordingHttpServer::Silent;

    auto *transport = new SoapTransport;
    QSignalSpy spy(transport, &SoapTransport::responseReady);
    transport->submit(server.url(devicePath), statusMessage(QStringLiteral("1")), 1);
    transport->submit(server.url(devicePath), statusMessage(QStringLiteral("2")), 2);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 20000);

    delete transport;
    // Two disconnections, one per request, and no responseReady from the abandoned requests.
    QTRY_COMPARE_WITH_TIMEOUT(server.disconnections, 2, 20000);
    QCOMPARE(spy.count(), 0);
}

// Runs under a QCoreApplication, since the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestSoapTransport)
#include "tst_soaptransport.moc"
