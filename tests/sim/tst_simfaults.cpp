// Injected faults reach the requests they target, as many times as asked,
// and each kind breaks the exchange in its own way.
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"

#include <QTcpSocket>
#include <QtTest>

using namespace SimTest;

// Same setup as the download tests: one server for the run, reset to the default scenario with an
// empty log before each test, so faults from one test never reach the next.
class TestSimFaults : public QObject
{
    Q_OBJECT

    SimServer m_server;
    QNetworkAccessManager m_nam;

    QUrl url(const QString &path) const { return QUrl(m_server.baseUrl().toString() + path); }
    // One GetCountries body, shared by the HTTP helper and the raw-socket exchange.
    QByteArray countries() const { return envelope(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2)); }
    Reply getCountries() { return post(m_nam, url(deviceServices()), countries()); }
    QByteArray movement() const
    {
        // A roqMovement call on the common services; accepted ones show up in
        // m_server.movements().
        return envelope(QStringLiteral("roqMovement"),
                        str(QStringLiteral("person_id"), QStringLiteral("501")) + str(QStringLiteral("code"), QStringLiteral("roq_par"))
                            + str(QStringLiteral("description"), QStringLiteral("parrain01")) + str(QStringLiteral("roqpoints"), QStringLiteral("0"))
                            + str(QStringLiteral("sign"), QStringLiteral("+")) + str(QStringLiteral("imei"), QStringLiteral("356938035643809"))
                            + num(QStringLiteral("lang_id"), 2) + str(QStringLiteral("confirm"), QStringLiteral("0")));
    }
    QByteArray descriptor(const QString &name) const
    {
        // Always asks for the resource under letter p.
        return envelope(QStringLiteral("GetResourceDetail_lang"), resourceDetailArguments(name, QStringLiteral("p")));
    }

    // What came back over a raw socket until the server closed it: the head of the answer
    // (empty when none came whole) and every byte after it.
    struct RawAnswer {
        // Status line and headers, without the blank line that ends them.
        QByteArray head;
        QByteArray body;
    };

    // A raw socket shows exactly what went over the wire: the GET of a download path or the
    // countries request, and everything received until the server closed the connection.
    RawAnswer exchangeUntilClosed(const QString &target)
    {
        // A leading slash means a GET of that download path with an empty body. Any other target
        // sends the countries POST, whatever name the target holds.
        const bool download = target.startsWith(QLatin1Char('/'));
        const QByteArray body = download ? QByteArray() : countries();
        const QByteArray line = download ? QByteArray("GET " + target.toLatin1())
                                         : QByteArray("POST " + deviceServices().toLatin1());
        // Content-Length is always written, as 0 for the GET.
        const QByteArray request = line + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml;charset=utf-8\r\nSOAPAction: POST\r\n"
              "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        // A failed connection returns an empty head, so the callers' check on the status line
        // fails.
        if (!socket.waitForConnected(5000))
            return RawAnswer();
        socket.write(request);
        QByteArray received;
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        // Data is gathered as it arrives, so bytes sent just before the close are kept.
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        // If the server has already closed, there is nothing to wait for; the readAll after this
        // still gathers what is buffered.
        if (socket.state() == QAbstractSocket::ConnectedState)
            closed.wait(10000);
        received += socket.readAll();
        // The first blank line splits head from body; + 4 skips the CR LF CR LF itself. Without
        // one, the answer counts as having no head.
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return RawAnswer();
        return RawAnswer{ received.left(headEnd), received.mid(headEnd + 4) };
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start(0)); }

    void init()
    {
        QVERIFY(m_server.loadScenarioJson(SimScenario::builtInDefaultJson()));
        m_server.clearLog();
    }

    // Rules read target:kind, then =value and @count where present; count is -1 without @. The
    // text up to the first colon is the target, so a value may contain colons. Invalid rows carry
    // placeholder expectations that are never checked.
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("status") << "GetPois:http=503" << true << "GetPois" << int(SimFault::HttpStatus) << "503" << -1;
        QTest::newRow("fault text with a colon") << "GetPois:fault=Server: busy@3" << true << "GetPois"
                                                 << int(SimFault::SoapFault) << "Server: busy" << 3;
        QTest::newRow("fault without text") << "*:fault" << true << "*" << int(SimFault::SoapFault) << "" << -1;
        QTest::newRow("error code") << "roqMovement:error=128@2" << true << "roqMovement"
                                    << int(SimFault::ServiceError) << "128" << 2;
        QTest::newRow("path prefix") << "/downloads/*:cut=100" << true << "/downloads/*" << int(SimFault::Cut) << "100" << -1;
        QTest::newRow("rate") << "/Cx_e_appstop.tar:rate=2048@1" << true << "/Cx_e_appstop.tar"
                              << int(SimFault::SlowRate) << "2048" << 1;
        QTest::newRow("badmd5") << "GetResourceDetail_lang:badmd5" << true << "GetResourceDetail_lang"
                                << int(SimFault::WrongMd5) << "" << -1;
        QTest::newRow("hang once") << "GetCountries:hang@1" << true << "GetCountries" << int(SimFault::Hang) << "" << 1;
        QTest::newRow("short") << "/downloads/*:short=10" << true << "/downloads/*" << int(SimFault::Short) << "10" << -1;
        QTest::newRow("long once") << "/downloads/*:long=1@1" << true << "/downloads/*" << int(SimFault::Long) << "1" << 1;
        QTest::newRow("stall") << "/downloads/*:stall=0" << true << "/downloads/*" << int(SimFault::Stall) << "0" << -1;
        QTest::newRow("garbage") << "GetPois:garbage=100@1" << true << "GetPois" << int(SimFault::Garbage) << "100" << 1;
        QTest::newRow("garbage without size") << "GetPois:garbage" << false << "" << 0 << "" << 0;
        QTest::newRow("short without length") << "/downloads/*:short" << false << "" << 0 << "" << 0;
        QTest::newRow("no colon") << "GetPois" << false << "" << 0 << "" << 0;
        QTest::newRow("no target") << ":http=500" << false << "" << 0 << "" << 0;
        QTest::newRow("unknown kind") << "GetPois:explode" << false << "" << 0 << "" << 0;
        QTest::newRow("status not a number") << "GetPois:http=abc" << false << "" << 0 << "" << 0;
        QTest::newRow("status out of range") << "GetPois:http=42" << false << "" << 0 << "" << 0;
        QTest::newRow("error without code") << "GetPois:error" << false << "" << 0 << "" << 0;
        QTest::newRow("rate of zero") << "GetPois:rate=0" << false << "" << 0 << "" << 0;
        QTest::newRow("negative delay") << "GetPois:delay=-5" << false << "" << 0 << "" << 0;
    }

    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(bool, valid);
        SimFault fault;
        QString error;
        // parse and addFault must agree on whether the rule is valid.
        QCOMPARE(SimFault::parse(rule, &fault, &error), valid);
        QCOMPARE(m_server.addFault(rule), valid);
        if (!valid) {
            QVERIFY(!error.isEmpty());
            // A refused rule adds nothing to the faults in force.
            QVERIFY(m_server.faults().isEmpty());
            return;
        }
        QTEST(fault.target, "target");
        QTEST(int(fault.kind), "kind");
        QTEST(fault.value, "value");
        QTEST(fault.count, "count");
        // toRule must give back the exact rule text, which makes parsing a round trip.
        QCOMPARE(fault.toRule(), rule);
    }

    void replacingKinds_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expect"); // "fault:TEXT", "error:CODE", "notxml", "notenvelope", "plain"
        QTest::newRow("HTTP status") << "GetCountries:http=503" << 503 << "plain";
        QTest::newRow("HTTP 404") << "GetCountries:http=404" << 404 << "plain";
        QTest::newRow("SOAP fault") << "GetCountries:fault=Service en maintenance" << 500
                                    << "fault:Service en maintenance";
        QTest::newRow("SOAP fault, default text") << "GetCountries:fault" << 500 << "fault:Simulated server fault";
        QTest::newRow("not XML") << "GetCountries:notxml" << 200 << "notxml";
        QTest::newRow("not an envelope") << "GetCountries:notenvelope" << 200 << "notenvelope";
        QTest::newRow("internal error") << "GetCountries:error=INTERNAL_7" << 200 << "error:INTERNAL_7";
        QTest::newRow("certificate code") << "GetCountries:error=E_201" << 200 << "error:E_201";
    }

    // Each fault replaces the whole answer; expect names the way it must look.
    void replacingKinds()
    {
        QFETCH(QString, rule);
        QFETCH(int, status);
        QFETCH(QString, expect);
        QVERIFY(m_server.addFault(rule));
        const Reply reply = getCountries();
        QCOMPARE(reply.status, status);
        if (expect.startsWith(QStringLiteral("fault:"))) {
            QCOMPARE(text(reply.body, QStringLiteral("faultcode")), QStringLiteral("SOAP-ENV:Server"));
            // mid(6) skips the six characters of "fault:" or "error:", leaving the expected text
            // or code.
            QCOMPARE(text(reply.body, QStringLiteral("faultstring")), expect.mid(6));
        } else if (expect.startsWith(QStringLiteral("error:"))) {
            // A service error keeps status 200 and reports the service with a lowercase first
            // letter, a code and a text, but no countries.
            QCOMPARE(text(reply.body, QStringLiteral("service")), QStringLiteral("getCountries"));
            QCOMPARE(text(reply.body, QStringLiteral("code")), expect.mid(6));
            QVERIFY(!text(reply.body, QStringLiteral("text")).isEmpty());
            QVERIFY(text(reply.body, QStringLiteral("countries")).isNull());
        } else if (expect == QLatin1String("notxml")) {
            QVERIFY(!isWellFormed(reply.body));
        } else if (expect == QLatin1String("notenvelope")) {
            QVERIFY(isWellFormed(reply.body));
            QVERIFY(!reply.body.contains("Envelope"));
        } else {
            // A bare HTTP status carries no service error.
            QVERIFY(text(reply.body, QStringLiteral("service")).isNull());
        }
        // The log names the rules that were applied to each request.
        QCOMPARE(m_server.requestLog().last().faults, QStringList{ rule });
        // Without a count the fault stays.
        QCOMPARE(getCountries().status, status);
    }

    void errorForTheFirstCallsOnly()
    {
        // @2 limits the error to two calls; neither refused call records a movement, and the third
        // call is accepted.
        QVERIFY(m_server.addFault(QStringLiteral("roqMovement:error=128@2")));
        for (int i = 0; i < 2; ++i) {
            const Reply refused = post(m_nam, url(commonServices()), movement());
            QCOMPARE(text(refused.body, QStringLiteral("code")), QStringLiteral("128"));
            QCOMPARE(text(refused.body, QStringLiteral("service")), QStringLiteral("roqMovement"));
        }
        QVERIFY(m_server.movements().isEmpty());
        const Reply accepted = post(m_nam, url(commonServices()), movement());
        QVERIFY(text(accepted.body, QStringLiteral("error")).isNull());
        QCOMPARE(m_server.movements().size(), 1);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("request"); // "countries", "pois", "program part", "map part", "appstop"
        QTest::addColumn<bool>("hit");
        QTest::newRow("method, same method") << "GetCountries:http=502" << "countries" << true;
        QTest::newRow("method, other method") << "GetCountries:http=502" << "pois" << false;
        QTest::newRow("endpoint path") << "/people/ws/r/deviceservices/QuorvelZuServices:http=502" << "countries" << true;
        QTest::newRow("path prefix, inside") << "/downloads/program/*:http=502" << "program part" << true;
        QTest::newRow("path prefix, outside") << "/downloads/program/*:http=502" << "map part" << false;
        QTest::newRow("exact path") << "/Cx_e_appstop.tar:http=502" << "appstop" << true;
        QTest::newRow("exact path, other file") << "/Cx_e_appstop.tar:http=502" << "program part" << false;
        QTest::newRow("everything, SOAP") << "*:http=502" << "pois" << true;
        QTest::newRow("everything, download") << "*:http=502" << "map part" << true;
        QTest::newRow("method name never matches a download") << "GetCountries:http=502" << "appstop" << false;
        // Rules whose kind only applies to SOAP answers, or only to descriptors, leave other
        // requests untouched, whatever their target says.
        QTest::newRow("service error means nothing to a download") << "*:error=128" << "appstop" << false;
        QTest::newRow("wrong md5 means nothing to other calls") << "*:badmd5" << "countries" << false;
    }

    void targets()
    {
        QFETCH(QString, rule);
        QFETCH(QString, request);
        QFETCH(bool, hit);
        QVERIFY(m_server.addFault(rule));
        Reply reply;
        if (request == QLatin1String("countries"))
            reply = getCountries();
        else if (request == QLatin1String("pois"))
            reply = post(m_nam, url(deviceServices()),
                         envelope(QStringLiteral("GetPois"), num(QStringLiteral("reference_id"), 1001)
                                                                 + str(QStringLiteral("privacy"), QStringLiteral("d"))
                                                                 + num(QStringLiteral("lang_id"), 2)));
        else if (request == QLatin1String("program part"))
            reply = get(m_nam, m_server.partUrl(QStringLiteral("p"), QStringLiteral("program"), 0));
        else if (request == QLatin1String("map part"))
            reply = get(m_nam, m_server.partUrl(QStringLiteral("p"), QStringLiteral("geo_map"), 0));
        else
            reply = get(m_nam, url(QStringLiteral("/Cx_e_appstop.tar")));
        // A hit gives the 502 from the rule; a miss gives the normal 200 answer.
        QCOMPARE(reply.status, hit ? 502 : 200);
        // The log lists faults only for a request that a fault hit.
        QCOMPARE(m_server.requestLog().last().faults.isEmpty(), !hit);
        if (!hit)
            QVERIFY(!reply.body.isEmpty());
    }

    void firstReplacingFaultWinsAndOnlyItIsCounted()
    {
        // Both rules match and both have @1. Only the first added applies and spends its count, so
        // the second is still there for the next call, and the third call gets a normal answer.
        QVERIFY(m_server.addFault(QStringLiteral("GetCountries:http=503@1")));
        QVERIFY(m_server.addFault(QStringLiteral("GetCountries:fault=second@1")));
        QCOMPARE(getCountries().status, 503);
        QCOMPARE(text(getCountries().body, QStringLiteral("faultstring")), QStringLiteral("second"));
        QCOMPARE(getCountries().status, 200);
    }

    void wrongMd5InTheDescriptor()
    {
        QVERIFY(m_server.addFault(QStringLiteral("GetResourceDetail_lang:badmd5@1")));
        const Reply bad = post(m_nam, url(deviceServices()), descriptor(QStringLiteral("program")));
        const QString wrong = text(bad.body, QStringLiteral("md5"));
        const QString real = QString::fromLatin1(m_server.packageMd5(QStringLiteral("p"), QStringLiteral("program")));
        // The wrong md5 still looks like one, 32 characters of hex, so a client only finds out
        // after downloading.
        QCOMPARE(wrong.size(), 32);
        QVERIFY(wrong != real);
        // Only the md5 changes; the size is still the default program's 2500000.
        QCOMPARE(text(bad.body, QStringLiteral("size")), QStringLiteral("2500000"));
        const Reply good = post(m_nam, url(deviceServices()), descriptor(QStringLiteral("program")));
        QCOMPARE(text(good.body, QStringLiteral("md5")), real);
    }

    void delayHoldsTheAnswer()
    {
        const int delayMs = 1000;
        QVERIFY(m_server.addFault(QStringLiteral("GetCountries:delay=%1").arg(delayMs)));
        // requestLogged fires when the request is received, before the delayed answer is sent.
        QSignalSpy logged(&m_server, &SimServer::requestLogged);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = startPost(m_nam, url(deviceServices()), countries());
        QVERIFY(logged.wait());
        QVERIFY(!reply->isFinished()); // received, but not answered yet
        const Reply answer = finish(reply);
        // The answer arrives no sooner than the delay, and unchanged.
        QVERIFY(clock.elapsed() >= delayMs);
        QCOMPARE(answer.status, 200);
        QCOMPARE(text(answer.body, QStringLiteral("name")), QStringLiteral("France"));
    }

    void slowRateStillDeliversEveryByte()
    {
        // A 4096-byte preparation file at 2048 bytes per second takes about two seconds.
        QVERIFY(m_server.loadScenarioJson(R"({"appstop":{"size":4096}})"));
        const qint64 rate = 2048;
        QVERIFY(m_server.addFault(QStringLiteral("/Cx_e_appstop.tar:rate=%1").arg(rate)));
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = m_nam.get(QNetworkRequest(url(QStringLiteral("/Cx_e_appstop.tar"))));
        // The spy is connected before finish runs the event loop, so no progress signal is missed.
        QSignalSpy progress(reply, &QNetworkReply::downloadProgress);
        const Reply answer = finish(reply);
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.body, m_server.appStopBytes());
        // The bytes came in pieces, and no faster than the rate allows.
        QVERIFY(progress.size() > 2);
        // 4096 * 1000 / 2048 = 2000 ms, less 100 ms of margin, so at least 1900 ms.
        QVERIFY(clock.elapsed() >= 4096 * 1000 / rate - 100);
    }

    void cutConnectionAfterSomeBytes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("bytes");
        QTest::newRow("a part, early") << "/downloads/program/p/230100/part00" << 1000;
        // A cut at 0 bytes sends the head and then closes before any body.
        QTest::newRow("a part, nothing") << "/downloads/program/p/230100/part01" << 0;
        QTest::newRow("a SOAP answer") << "GetCountries" << 50;
    }

    void cutConnectionAfterSomeBytes()
    {
        QFETCH(QString, target);
        QFETCH(int, bytes);
        // For example "/downloads/program/p/230100/part00:cut=1000".
        QVERIFY(m_server.addFault(QStringLiteral("%1:cut=%2").arg(target).arg(bytes)));
        // A raw socket shows exactly what went over the wire.
        const bool download = target.startsWith(QLatin1Char('/'));
        const RawAnswer answer = exchangeUntilClosed(target);
        const QByteArray &head = answer.head;
        const QByteArray &got = answer.body;
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        const qsizetype at = head.indexOf("Content-Length: ") + 16;
        // Reads the number after "Content-Length: ", up to the carriage return that ends the
        // header line.
        const qint64 declared = head.mid(at, head.indexOf('\r', at) - at).toLongLong();
        QCOMPARE(got.size(), bytes);
        // The head promised more than came, so a client can notice the cut.
        QVERIFY(declared > bytes); // the answer was announced whole and cut short
        if (download)
            QCOMPARE(got, m_server.packageBytes(QStringLiteral("p"), QStringLiteral("program"))
                              .mid(target.endsWith(QLatin1String("01")) ? 1000000 : 0, bytes));
    }

    void garbageWithoutLength_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a part") << "/downloads/program/p/230100/part00";
        QTest::newRow("a SOAP answer") << "GetCountries";
    }

    void garbageWithoutLength()
    {
        QFETCH(QString, target);
        // 300000 bytes with @1, so only this one answer is garbage.
        const int size = 300000;
        QVERIFY(m_server.addFault(QStringLiteral("%1:garbage=%2@1").arg(target).arg(size)));
        const RawAnswer answer = exchangeUntilClosed(target);
        const QByteArray &head = answer.head;
        const QByteArray &got = answer.body;
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        // Nothing tells the client how long the answer is: only the close ends it.
        QVERIFY2(!head.contains("Content-Length"), head.constData());
        QCOMPARE(got.size(), size);
        // The garbage must differ from the real package bytes of the same length.
        QVERIFY(got != m_server.packageBytes(QStringLiteral("p"), QStringLiteral("program")).left(size));
        QCOMPARE(m_server.requestLog().last().faults, QStringList(QStringLiteral("%1:garbage=%2@1").arg(target).arg(size)));
    }

    void hangNeverAnswers()
    {
        QVERIFY(m_server.addFault(QStringLiteral("GetCountries:hang@1")));
        QNetworkRequest request(url(deviceServices()));
        request.setRawHeader("Content-Type", "text/xml;charset=utf-8");
        request.setRawHeader("SOAPAction", "POST");
        // The transfer timeout lets Qt abort the request after 500 ms without progress, instead of
        // waiting for an answer that never comes.
        request.setTransferTimeout(500);
        const Reply hung = finish(m_nam.post(request, countries()));
        QVERIFY(hung.error != QNetworkReply::NoError);
        // No head ever came, so there is no status; the log also records 0.
        QCOMPARE(hung.status, 0);
        QCOMPARE(m_server.requestLog().last().status, 0);
        // The next call is answered.
        QCOMPARE(getCountries().status, 200);
    }

    void shapingCombinesWithAnError()
    {
        // A delay only shapes the answer, so it combines with the error rule, and both count as
        // applied.
        QVERIFY(m_server.addFault(QStringLiteral("roqMovement:delay=200@1")));
        QVERIFY(m_server.addFault(QStringLiteral("roqMovement:error=128@1")));
        const Reply reply = post(m_nam, url(commonServices()), movement());
        QCOMPARE(text(reply.body, QStringLiteral("code")), QStringLiteral("128"));
        // Both rules are listed, in the order they were added.
        QCOMPARE(m_server.requestLog().last().faults,
                 QStringList({ QStringLiteral("roqMovement:delay=200@1"), QStringLiteral("roqMovement:error=128@1") }));
    }

    void faultsFromTheScenario()
    {
        // Added without checking the result; loading the scenario must remove it.
        m_server.addFault(QStringLiteral("GetPois:http=500"));
        // A fault may be given as rule text or as an object with target, kind, value and count.
        // Each has @1 or count 1, so the calls get E_7, then 418, then a normal answer.
        QVERIFY(m_server.loadScenarioJson(
            R"({"faults":["GetCountries:error=E_7@1",
                          {"target":"GetCountries","kind":"http","value":418,"count":1}]})"));
        // Loading a scenario replaces the faults in force.
        QCOMPARE(m_server.faults().size(), 2);
        QCOMPARE(text(getCountries().body, QStringLiteral("code")), QStringLiteral("E_7"));
        QCOMPARE(getCountries().status, 418);
        QCOMPARE(getCountries().status, 200);
    }
};

QTEST_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
