// Transport faults and the safe forms: every failed exchange stops the workflow with the
// right message, only quitting offered and nothing left in flight; oversized and DTD answers are refused; passwords
// never reach a debug line.
#include "adminsimkit.h"
#include "logcapture.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "workflowrecorder.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace AdminKit;

namespace {

// The text expected whenever a failure is handled as a connection problem: an HTTP error status, a
// body that is not XML, a cut or silent connection, an oversized answer or any DTD. checkFailure
// appends a newline to it before comparing.
const QString connectionText = QStringLiteral(
    "Problème de connexion au serveur ou dans le traitement de la requete.\nVérifiez la connexion au réseau.\n"
    "Si besoin, désactivez votre antivirus \n et votre pare-feu (firewall)");

// What a failed exchange must leave behind: 6/7, the text in kind 3, nothing in flight.
void checkFailure(const WorkflowRecorder &shown, const QString &text)
{
    // Everything is read through the shared appContext(), so callers must first wait until
    // soaprequests is back to 0.
    const AppContext &context = appContext();
    // A zero counter is what "nothing left in flight" means: no request is still waiting after the
    // failure.
    QCOMPARE(context.adminServer->soaprequests, 0);
    QVERIFY(context.adminServer->lastResponseFailed);
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 7);
    QCOMPARE(context.messages->kind, 3);
    // The recorder keeps the shown message with one trailing newline beyond the text, so the
    // expected text gets one added.
    QCOMPARE(shown.message, text + QStringLiteral("\n"));
}

} // namespace

// Each private slot is a test run by QTEST_MAIN. A slot ending in _data feeds rows to the slot of
// the same name without the suffix.
class TestAdminServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void transportFaultsStopTheWorkflow_data();
    void transportFaultsStopTheWorkflow();
    void faultInTheRegistrationSequence();
    void answerSizeLimit_data();
    void answerSizeLimit();
    void declarationsAndEntitiesRefused_data();
    void declarationsAndEntitiesRefused();
    void passwordsNeverLogged();
};

// Each row gives the fault rule added after "GetCountries:", the message expected, and whether the
// fault counts as a connection problem (status becomes "!") or is a structural error shown as it
// is (status stays "r").
void TestAdminServerFaults::transportFaultsStopTheWorkflow_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("connection");

    QTest::newRow("HTTP status 503") << "http=503" << connectionText << true;
    QTest::newRow("HTTP status 404") << "http=404" << connectionText << true;
    QTest::newRow("not XML") << "notxml" << connectionText << true;
    QTest::newRow("cut connection") << "cut=40" << connectionText << true;
    // With no answer ever coming, the transfer_timeout_ms=300 given to the fixture is what lets
    // this row end.
    QTest::newRow("never answers") << "hang" << connectionText << true;
    QTest::newRow("not an envelope, shown as it is") << "notenvelope" << "SOAP structure invalid" << false;
    QTest::newRow("SOAP fault, shown as it is") << "fault=Service en maintenance" << "Service en maintenance" << false;
}

void TestAdminServerFaults::transportFaultsStopTheWorkflow()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(bool, connection);

    SimFixture fixture(QStringLiteral("transfer_timeout_ms=300\n"));
    QVERIFY(fixture.started);
    AppContext &context = appContext();
    // Status starts at "r" so the check after the failure can tell a connection fault ("!") from
    // one that leaves the device untouched.
    context.device->status = QStringLiteral("r");
    // The recorder's list grows by one for each country list shown, so its size counts the good
    // answers that reached the screen.
    const QList<QList<Country>> &offered = fixture.shown->countryLists;

    // A good answer first: a fault must not replace it.
    context.adminServer->getCountries(0);
    // QTRY_VERIFY keeps running the event loop until the counter drops to 0, that is, until the
    // answer has been handled.
    QTRY_VERIFY(context.adminServer->soaprequests == 0);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().size(), 4);

    // addFault is checked because it returns a bool. The rule is keyed by the SOAP method name, so
    // only the second getCountries call is hit.
    QVERIFY(fixture.sim.addFault(QStringLiteral("GetCountries:") + fault));
    context.adminServer->getCountries(0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    checkFailure(*fixture.shown, text);
    QCOMPARE(context.device->status, connection ? QStringLiteral("!") : QStringLiteral("r"));
    QCOMPARE(offered.size(), 1);
    // The response document still holds the first answer's countries element, so the failed answer
    // did not overwrite it.
    QCOMPARE(context.adminServer->responseDocument.elementsByTagName(QStringLiteral("countries")).size(), 1);
    // Exactly two recorded requests, the good one and the faulted one: the failure caused no
    // retry.
    QCOMPARE(soapRecords(fixture.sim).size(), 2);
}

// A 502 on the movement request must stop the workflow inside the registration sequence just as a
// fault on a single request does. The IMEI and sponsor are set first so the sequence can reach
// that request.
void TestAdminServerFaults::faultInTheRegistrationSequence()
{
    SimFixture fixture;
    QVERIFY(fixture.started);
    AppContext &context = appContext();
    context.device->imei = QStringLiteral("356938035643810");
    context.device->sponsorId = QStringLiteral("parrain01");
    QVERIFY(fixture.sim.addFault(QStringLiteral("roqMovement:http=502")));

    QVERIFY(runMovementStep());

    checkFailure(*fixture.shown, connectionText);
    // A fault is no "128": the movement is not sent again.
    QCOMPARE(soapRecords(fixture.sim, QStringLiteral("roqMovement")).size(), 1);
}

// The rows bracket the max_answer_bytes=1000 set below: a body of exactly 1000 bytes is accepted
// and 1001 bytes is refused.
void TestAdminServerFaults::answerSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("refused");

    QTest::newRow("at the limit") << 1000 << false;
    QTest::newRow("one byte over") << 1001 << true;
    QTest::newRow("far over") << 200000 << true;
}

void TestAdminServerFaults::answerSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, refused);

    RecordingHttpServer server;
    QVERIFY(server.start());
    // A bare recording server rather than the simulator answers, so the body received is exactly
    // the bytes built here.
    TestEnvironment env(TestEnvironment::CoreOnly,
        TestEnvironment::servicesIni(server.port(), QStringLiteral("max_answer_bytes=1000\n")));
    WorkflowRecorder shown;
    AppContext &context = appContext();
    // checkFailure expects phase 6, step 7 afterwards, so a refused answer visibly moves the
    // workflow from 6/9.
    appContext().workflow->moveTo(6, 9);
    // Starting at "k" makes both outcomes change the status: "r" when the answer is parsed, "!"
    // when it is refused.
    context.device->status = QStringLiteral("k");
    // The envelope with an empty device_name is the fixed overhead. Padding with size -
    // empty.size() bytes of 'n' makes the body exactly size bytes; for example, a 300-byte
    // overhead and size 1000 give 700 'n'.
    const QByteArray empty = answerEnvelope("getDeviceStatusAndType", "<status>r</status><device_name></device_name>");
    QByteArray body = answerEnvelope("getDeviceStatusAndType",
                                     "<status>r</status><device_name>" + QByteArray(size - empty.size(), 'n')
                                         + "</device_name>");
    // This guards the padding arithmetic, so each row really tests the size it names.
    QCOMPARE(body.size(), size);
    server.canned = httpAnswer(200, body);

    context.adminServer->getDeviceStatusAndType(QStringLiteral("1"), QStringLiteral("2"), 0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    if (refused) {
        checkFailure(shown, connectionText);
        QCOMPARE(context.device->status, QStringLiteral("!"));
    } else {
        QVERIFY(!context.adminServer->lastResponseFailed);
        QCOMPARE(context.device->status, QStringLiteral("r"));
        // The device name holds all the padding, so the accepted answer was read in full and was
        // not cut.
        QCOMPARE(context.device->deviceName.size(), size - empty.size());
    }
}

// Each row puts a DOCTYPE before the envelope and uses the same value for status and device_name.
// Every row must be refused, even the bare declaration whose status is a plain "r".
void TestAdminServerFaults::declarationsAndEntitiesRefused_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<QByteArray>("status");

    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY s \"r\">]>")
                                     << QByteArray("&s;");
    // Each reference to c expands to 6 b, each b to 6 a, each a to 10 characters: 6 × 6 × 10 = 360
    // characters from one reference.
    QTest::newRow("nested entities")
        << QByteArray("<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>")
        << QByteArray("&c;");
    // If this entity were resolved, the device name would take the content of a local file.
    QTest::newRow("external entity") << QByteArray("<!DOCTYPE SOAP-ENV:Envelope [<!ENTITY s SYSTEM \"file:///etc/hostname\">]>")
                                     << QByteArray("&s;");
    QTest::newRow("declaration alone") << QByteArray("<!DOCTYPE SOAP-ENV:Envelope>") << QByteArray("r");
}

void TestAdminServerFaults::declarationsAndEntitiesRefused()
{
    QFETCH(QByteArray, prologue);
    QFETCH(QByteArray, status);

    RecordingHttpServer server;
    QVERIFY(server.start());
    TestEnvironment env(TestEnvironment::CoreOnly, TestEnvironment::servicesIni(server.port()));
    WorkflowRecorder shown;
    AppContext &context = appContext();
    appContext().workflow->moveTo(6, 9);
    // The name is seeded so that the check at the end proves no part of the refused answer was
    // applied.
    context.device->deviceName = QStringLiteral("kept");
    const QByteArray body = prologue
        + answerEnvelope("getDeviceStatusAndType", "<status>" + status + "</status><device_name>" + status
                                                       + "</device_name>");
    server.canned = httpAnswer(200, body);

    context.adminServer->getDeviceStatusAndType(QStringLiteral("1"), QStringLiteral("2"), 0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    checkFailure(shown, connectionText);
    QCOMPARE(context.device->status, QStringLiteral("!"));
    QCOMPARE(context.device->deviceName, QStringLiteral("kept"));
}

void TestAdminServerFaults::passwordsNeverLogged()
{
    const QString credential = QStringLiteral("cred-secret-42");
    const QString password = QStringLiteral("tessalis-test");
    SimFixture fixture(QStringLiteral("service_credential=%1\n").arg(credential));
    QVERIFY(fixture.started);
    // The same credential is given both to the client's ini and to the simulator's state.
    fixture.sim.state().serviceCredential = credential;
    AppContext &context = appContext();
    context.device->imei = QStringLiteral("356938035643810");
    context.device->iccid = QStringLiteral("89331503190000123452");
    context.device->build = 191892;

    // LogCapture gathers the lines logged while it lives; they are read through
    // LogCapture::lines() once both rounds are over.
    LogCapture capture;
    // The registration, the status answer that follows (carrying the account's password),
    // then the account look-up with the service credential.
    context.adminServer->registerDevice(QStringLiteral("paul.martin"), password, 1002, QStringLiteral("05/14/2012"),
                                        QStringLiteral("Nantes"), 1, QStringLiteral("Tessalis"));
    QTRY_VERIFY(context.adminServer->soaprequests == 0);
    // The status answer put the password into the account, so it really passed through the client
    // during the captured round.
    QCOMPARE(appContext().account->accountPassword, password);
    appContext().account->registrationMode = 1;
    appContext().account->accountLogin = QStringLiteral("paul.martin");
    context.adminServer->customerInfos();
    QTRY_VERIFY(context.adminServer->soaprequests == 0);
    // And once more when everything fails.
    QVERIFY(fixture.sim.addFault(QStringLiteral("*:notxml")));
    context.adminServer->registerDevice(QStringLiteral("paul.martin"), password, 1002, QStringLiteral("05/14/2012"),
                                        QStringLiteral("Nantes"), 1, QStringLiteral("Tessalis"));
    // customerInfos is issued without waiting for registerDevice, so both requests are in flight
    // together.
    context.adminServer->customerInfos();
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(appContext().account->accountRole, 2);
    QStringList methods = soapMethods(fixture.sim);
    // Four methods come from the good round (registration, status, build number, account look-up)
    // and two from the failing round.
    QCOMPARE(methods.size(), 6);
    // The last two went together.
    std::sort(methods.begin() + 4, methods.end());
    QCOMPARE(methods,
             QStringList({ QStringLiteral("RegisterDevice"), QStringLiteral("GetDeviceStatusAndType"),
                           QStringLiteral("SetBuildNumber"), QStringLiteral("customerInfos"),
                           QStringLiteral("RegisterDevice"), QStringLiteral("customerInfos") }));
    const QStringList lines = LogCapture::lines();
    // These lines prove the capture saw the client's debug output, so the absence checks below are
    // not passing on an empty log.
    QVERIFY(lines.contains(QStringLiteral("switchrequest 2")));
    QVERIFY(lines.contains(QStringLiteral("switchrequest 11")));
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(password), "a log line holds the account password");
        QVERIFY2(!line.contains(credential), "a log line holds the service credential");
    }
}

QTEST_MAIN(TestAdminServerFaults)
#include "tst_adminserver_faults.moc"
