// Device and account messages end to end against the simulated services: the status
// answer, registration, sponsor and account look-up, loyalty movements, the exclusive
// movement and the country list.
#include "adminsimkit.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "server/adminserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace AdminKit;

namespace {

// In the simulator's default scenario, paul's IMEI is a registered device (id 1001, status "r")
// and the free IMEI an unowned one (id 1002, status "a"), as the rows below expect.
const QString paulImei = QStringLiteral("356938035643809");
const QString paulIccid = QStringLiteral("89331503190000123451");
const QString freeImei = QStringLiteral("356938035643810");
const QString freeIccid = QStringLiteral("89331503190000123452");

} // namespace

// End-to-end tests against the simulator started in the test process. Each test gets a fresh
// SimFixture, so the request log, faults and simulated state never carry over between tests.
class TestAdminServerDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void statusAnswerFillsTheDevice_data();
    void statusAnswerFillsTheDevice();
    void statusErrorResetsTheIdentity();
    void registrationSucceeds();
    void registrationFails();
    void customerLookUp_data();
    void customerLookUp();
    void movementSentAgainOn128();
    void movementResendsAreBounded();
    void movementOtherErrorStops();
    void requestsAroundTheExclusiveMovement_data();
    void requestsAroundTheExclusiveMovement();
    void countriesAreOffered_data();
    void countriesAreOffered();

private:
    std::unique_ptr<SimFixture> m_fixture;
};

// movement_retries=3 limits resends after error 128 to three, giving four movements in all in
// movementResendsAreBounded.
void TestAdminServerDevice::init()
{
    m_fixture = std::make_unique<SimFixture>(QStringLiteral("movement_retries=3\n"));
    QVERIFY(m_fixture->started);
}

void TestAdminServerDevice::cleanup()
{
    m_fixture.reset();
}

// Rows on the status answer. A report of the build follows only for a known device with a build
// above 0: rows with -1 or 0, and the unknown IMEI, send no SetBuildNumber. The unowned device has
// a slow card, map build 0 and empty account fields.
void TestAdminServerDevice::statusAnswerFillsTheDevice_data()
{
    QTest::addColumn<QString>("imei");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<int>("programBuild");
    QTest::addColumn<int>("mapBuild");
    QTest::addColumn<bool>("sdCardSlow");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("buildReported");

    QTest::newRow("registered device with a build")
        << paulImei << 230020 << "r" << 1001 << "Tessalis de Paul" << 15 << 230020 << 1200 << false << true << 2
        << 501 << "paul.martin" << "tessalis-test" << true;
    QTest::newRow("registered device without a build")
        << paulImei << -1 << "r" << 1001 << "Tessalis de Paul" << 15 << 230020 << 1200 << false << true << 2 << 501
        << "paul.martin" << "tessalis-test" << false;
    QTest::newRow("build 0 is no build")
        << paulImei << 0 << "r" << 1001 << "Tessalis de Paul" << 15 << 230020 << 1200 << false << true << 2 << 501
        << "paul.martin" << "tessalis-test" << false;
    QTest::newRow("device without owner, slow card")
        << freeImei << 191892 << "a" << 1002 << "" << 15 << 191892 << 0 << true << false << 0 << 0 << "" << ""
        << true;
    QTest::newRow("unknown device: status #, no id")
        << QStringLiteral("111111111111111") << 230020 << "#" << 0 << "" << 0 << 0 << 0 << false << false << 0 << 0
        << "" << "" << false;
}

void TestAdminServerDevice::statusAnswerFillsTheDevice()
{
    QFETCH(QString, imei);
    QFETCH(int, build);
    QFETCH(QString, status);
    QFETCH(int, deviceId);
    QFETCH(QString, deviceName);
    QFETCH(int, typeId);
    QFETCH(int, programBuild);
    QFETCH(int, mapBuild);
    QFETCH(bool, sdCardSlow);
    QFETCH(bool, registered);
    QFETCH(int, role);
    QFETCH(int, userId);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, buildReported);

    AppContext &context = appContext();
    DeviceZu *device = context.device;
    device->imei = imei;
    device->iccid = QStringLiteral("8933");
    device->build = build;
    // Preset to the opposite of the expected value, and the account fields to -1, so each row
    // proves the answer wrote them.
    device->sdCardSlow = !sdCardSlow;
    appContext().account->userId = -1;
    appContext().account->accountRole = -1;

    context.adminServer->getDeviceStatusAndType(device->imei, device->iccid, 0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(device->status, status);
    QCOMPARE(device->deviceId, deviceId);
    QCOMPARE(device->deviceName, deviceName);
    QCOMPARE(device->deviceTypeId, typeId);
    QCOMPARE(context.programResource->reportedBuild, programBuild);
    QCOMPARE(context.geoMapResource->reportedBuild, mapBuild);
    QCOMPARE(device->sdCardSlow, sdCardSlow);
    QCOMPARE(device->registered, registered);
    QCOMPARE(appContext().account->accountRole, role);
    QCOMPARE(appContext().account->userId, userId);
    QCOMPARE(appContext().account->accountLogin, login);
    QCOMPARE(appContext().account->accountPassword, password);
    // The parser sets no position.
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);

    // Exactly one status request carries the device's IMEI and device_id "0".
    const QList<SimRequestRecord> statusRequests = soapRecords(m_fixture->sim, QStringLiteral("GetDeviceStatusAndType"));
    QCOMPARE(statusRequests.size(), 1);
    QCOMPARE(argumentOf(statusRequests.first(), QStringLiteral("imei")), imei);
    QCOMPARE(argumentOf(statusRequests.first(), QStringLiteral("device_id")), QStringLiteral("0"));
    const QList<SimRequestRecord> reports = soapRecords(m_fixture->sim, QStringLiteral("SetBuildNumber"));
    if (!buildReported) {
        QVERIFY(reports.isEmpty());
        return;
    }
    // The report carries the id from the answer, the device's own build and map build 0. The
    // simulator answered it with 200 and kept one report.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(argumentOf(reports.first(), QStringLiteral("device_id")), QString::number(deviceId));
    QCOMPARE(argumentOf(reports.first(), QStringLiteral("program_build")), QString::number(build));
    QCOMPARE(argumentOf(reports.first(), QStringLiteral("geo_map_build")), QStringLiteral("0"));
    QCOMPARE(reports.first().status, 200);
    QCOMPARE(m_fixture->sim.buildReports().size(), 1);
}

void TestAdminServerDevice::statusErrorResetsTheIdentity()
{
    AppContext &context = appContext();
    context.device->imei = paulImei;
    context.device->deviceId = 1001;
    // The simulator answers the status request with error E_44. Its shown message is the
    // simulator's text, a newline and the code.
    m_fixture->sim.addFault(QStringLiteral("GetDeviceStatusAndType:error=E_44@1"));
    context.adminServer->getDeviceStatusAndType(paulImei, paulIccid, 0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QVERIFY(context.adminServer->lastResponseFailed);
    // The error clears the IMEI and device id and sets status "-", but the workflow stays at 6/9.
    QVERIFY(context.device->imei.isEmpty());
    QCOMPARE(context.device->deviceId, 0);
    QCOMPARE(context.device->status, QStringLiteral("-"));
    QCOMPARE(m_fixture->shown->message,
             QStringLiteral("Erreur simulée\ncode E_44"));
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);
}

void TestAdminServerDevice::registrationSucceeds()
{
    AppContext &context = appContext();
    context.device->imei = freeImei;
    context.device->iccid = freeIccid;
    context.device->deviceId = 1002;
    context.device->status = QStringLiteral("a");
    appContext().account->userId = 0;
    // Registration starts from 4/700, the position the workflow holds during sign-up.
    appContext().workflow->moveTo(4, 700);

    // What holds when the status request that follows the registration reaches the services.
    struct Seen
    {
        int userId = -1;
        QString status;
        int phase = 0;
        int step = 0;
        int inFlight = 0;
    } seen;
    // Captures the state at the moment the status request reaches the simulator, which the checks
    // below cannot see afterwards.
    connect(&m_fixture->sim, &SimServer::requestLogged, this, [&seen](const SimRequestRecord &record) {
        if (record.soapMethod != QLatin1String("GetDeviceStatusAndType"))
            return;
        const AppContext &context = appContext();
        seen = { appContext().account->userId, context.device->status, appContext().workflow->phase, appContext().workflow->step,
                 context.adminServer->soaprequests };
    });

    context.adminServer->registerDevice(QStringLiteral("paul.martin"), QStringLiteral("tessalis-test"), 1002,
                                        QStringLiteral("05/14/2012"), QStringLiteral("Nantes"), 1,
                                        QStringLiteral("Ma Tessalis"));
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    // A successful registration sends a status request of its own, after RegisterDevice and with
    // no further call from the test.
    QCOMPARE(soapMethods(m_fixture->sim),
             QStringList({ QStringLiteral("RegisterDevice"), QStringLiteral("GetDeviceStatusAndType") }));
    const SimRequestRecord status = soapRecords(m_fixture->sim, QStringLiteral("GetDeviceStatusAndType")).first();
    QCOMPARE(argumentOf(status, QStringLiteral("imei")), freeImei);
    QCOMPARE(argumentOf(status, QStringLiteral("iccid")), freeIccid);
    QCOMPARE(argumentOf(status, QStringLiteral("device_id")), QStringLiteral("0"));
    // When the status request arrives, the registration answer has already set user 501 and status
    // "r" and moved to 4/710. Only the status request itself is still counted.
    QCOMPARE(seen.userId, 501);
    QCOMPARE(seen.status, QStringLiteral("r"));
    QCOMPARE(seen.phase, 4);
    QCOMPARE(seen.step, 710);
    QCOMPARE(seen.inFlight, 1);

    // The simulator's own record shows the registration: the owner and the name given to the
    // device.
    const SimDevice registered = m_fixture->sim.device(freeImei);
    QVERIFY(registered.registered);
    QCOMPARE(registered.owner, QStringLiteral("paul.martin"));
    QCOMPARE(registered.deviceName, QStringLiteral("Ma Tessalis"));
    QCOMPARE(context.device->deviceName, QStringLiteral("Ma Tessalis"));
    QCOMPARE(appContext().workflow->phase, 4);
    QCOMPARE(appContext().workflow->step, 710);
}

// A wrong password: the services' message is shown, no status request follows, the workflow
// returns to 6/9 and status becomes "-".
void TestAdminServerDevice::registrationFails()
{
    AppContext &context = appContext();
    context.device->imei = freeImei;
    appContext().workflow->moveTo(4, 700);
    context.adminServer->registerDevice(QStringLiteral("paul.martin"), QStringLiteral("wrong"), 1002,
                                        QStringLiteral("05/14/2012"), QStringLiteral("Nantes"), 1, QString());
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(soapMethods(m_fixture->sim), QStringList(QStringLiteral("RegisterDevice")));
    QCOMPARE(m_fixture->shown->message,
             QStringLiteral("Identifiant ou mot de passe incorrect\nVérifiez vos identifiants"));
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);
    QCOMPARE(context.device->status, QStringLiteral("-"));
    QVERIFY(!m_fixture->sim.device(freeImei).registered);
}

// Mode 1 looks up the owner's account by accountLogin, and mode 2 checks the sponsor by the
// device's sponsorId. On success, a sponsor moves to 4/700 and mode 0, while an account stays at
// 4/810 with its role stored. Any refusal ends at 6/9 with the mode kept and the services' message
// shown.
void TestAdminServerDevice::customerLookUp_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("emptyErrorElement");
    QTest::addColumn<int>("sponsorRole");
    QTest::addColumn<int>("accountRole");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QString>("message");

    const QString none = QStringLiteral("sentinel");
    const bool plain = false;
    const bool emptyErrors = true;
    QTest::newRow("sponsor taxi") << 2 << "taxi-paris" << "" << plain << 19 << -1 << 4 << 700 << 0 << none;
    QTest::newRow("sponsor person") << 2 << "parrain01" << "" << plain << 3 << -1 << 4 << 700 << 0 << none;
    // An error element whose code is empty is no server error: the sponsor is valid.
    QTest::newRow("sponsor, answer with an empty error element")
        << 2 << "parrain01" << "" << emptyErrors << 3 << -1 << 4 << 700 << 0 << none;
    QTest::newRow("unknown sponsor: the services' error")
        << 2 << "inconnu" << "" << plain << -1 << -1 << 6 << 9 << 2 << "Identifiant inconnu\ninconnu";
    QTest::newRow("sponsor check refused with a code")
        << 2 << "parrain01" << "customerInfos:error=E_9@1" << plain << -1 << -1 << 6 << 9 << 2
        << "Erreur simulée\ncode E_9";
    QTest::newRow("account look-up") << 1 << "paul.martin" << "" << plain << -1 << 2 << 4 << 810 << 0 << none;
    QTest::newRow("account look-up, answer with an empty error element")
        << 1 << "paul.martin" << "" << emptyErrors << -1 << 2 << 4 << 810 << 0 << none;
    QTest::newRow("unknown account")
        << 1 << "personne" << "" << plain << -1 << -1 << 6 << 9 << 1 << "Identifiant inconnu\npersonne";
    QTest::newRow("account look-up refused with a code")
        << 1 << "paul.martin" << "customerInfos:error=E_9@1" << plain << -1 << -1 << 6 << 9 << 1
        << "Erreur simulée\ncode E_9";
}

void TestAdminServerDevice::customerLookUp()
{
    QFETCH(int, mode);
    QFETCH(QString, login);
    QFETCH(QString, fault);
    QFETCH(bool, emptyErrorElement);
    QFETCH(int, sponsorRole);
    QFETCH(int, accountRole);
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(int, modeAfter);
    QFETCH(QString, message);

    AppContext &context = appContext();
    // Loads the built-in default scenario with empty_error_element set, so answers carry an error
    // element whose code is empty.
    if (emptyErrorElement) {
        QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
        scenario.insert(QStringLiteral("settings"), QJsonObject{ { QStringLiteral("empty_error_element"), true } });
        QVERIFY(m_fixture->sim.loadScenarioJson(QJsonDocument(scenario).toJson()));
    }
    if (!fault.isEmpty())
        QVERIFY(m_fixture->sim.addFault(fault));
    // The roles are reset to -1 and the workflow moved to 4/810 so each row shows which role the
    // answer set and where it moved.
    appContext().account->registrationMode = mode;
    appContext().account->sponsorRole = -1;
    appContext().account->accountRole = -1;
    appContext().workflow->moveTo(4, 810);
    if (mode == 1)
        appContext().account->accountLogin = login;
    else
        context.device->sponsorId = login;
    m_fixture->shown->message = QStringLiteral("sentinel");

    context.adminServer->customerInfos();
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim, QStringLiteral("customerInfos"));
    QCOMPARE(sent.size(), 1);
    // customerInfos goes to the common services' path, not the device path.
    QCOMPARE(sent.first().path, QString::fromLatin1(commonPath()));
    QCOMPARE(argumentOf(sent.first(), QStringLiteral("login")), login);
    QCOMPARE(appContext().account->sponsorRole, sponsorRole);
    QCOMPARE(appContext().account->accountRole, accountRole);
    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    QCOMPARE(appContext().account->registrationMode, modeAfter);
    QCOMPARE(m_fixture->shown->message, message);
}

void TestAdminServerDevice::movementSentAgainOn128()
{
    AppContext &context = appContext();
    context.device->imei = paulImei;
    context.device->sponsorId = QStringLiteral("parrain01");
    appContext().account->userId = 501;
    appContext().account->sponsorRole = 3;
    // The expected counts show the trace: three requests were sent and one movement kept, so two
    // 128 answers were followed by a success.
    QVERIFY(m_fixture->sim.addFault(QStringLiteral("roqMovement:error=128@2")));

    QVERIFY(runMovementStep());

    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim, QStringLiteral("roqMovement"));
    QCOMPARE(sent.size(), 3);
    for (const SimRequestRecord &record : sent) {
        // Every resend carries the same arguments. person_id comes from user 501, and the code is
        // roq_par because sponsor role 3 is not 19. The description is the sponsor id.
        QCOMPARE(argumentOf(record, QStringLiteral("person_id")), QStringLiteral("501"));
        QCOMPARE(argumentOf(record, QStringLiteral("code")), QStringLiteral("roq_par"));
        QCOMPARE(argumentOf(record, QStringLiteral("description")), QStringLiteral("parrain01"));
        QCOMPARE(argumentOf(record, QStringLiteral("imei")), paulImei);
    }
    QCOMPARE(m_fixture->sim.movements().size(), 1);
    // The success goes on to step 720 (which thanks the owner) and shows nothing itself; the
    // account look-up waits for the owner's click.
    QCOMPARE(appContext().workflow->phase, 4);
    QCOMPARE(appContext().workflow->step, 720);
    QVERIFY(m_fixture->shown->messages.isEmpty());
    QVERIFY(!soapMethods(m_fixture->sim).contains(QStringLiteral("customerInfos")));
}

void TestAdminServerDevice::movementResendsAreBounded()
{
    AppContext &context = appContext();
    context.device->imei = paulImei;
    context.device->sponsorId = QStringLiteral("taxi-paris");
    appContext().account->userId = 501;
    appContext().account->sponsorRole = 19;
    // Every movement is answered with 128.
    QVERIFY(m_fixture->sim.addFault(QStringLiteral("roqMovement:error=128")));

    QVERIFY(runMovementStep());

    // The first movement and movement_retries more.
    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim, QStringLiteral("roqMovement"));
    // The code is roq_taxi because the sponsor role is 19.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(argumentOf(sent.last(), QStringLiteral("code")), QStringLiteral("roq_taxi"));
    // The registration sequence stops there, with the services' message.
    QCOMPARE(soapMethods(m_fixture->sim), QStringList(4, QStringLiteral("roqMovement")));
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);
    QCOMPARE(m_fixture->shown->message, QStringLiteral("Erreur simulée\ncode 128"));

    // A new attempt gets the whole allowance again.
    m_fixture->sim.clearLog();
    // After a failed sequence, runMovementStep starts again from 4/710 and the resend count starts
    // over, so four requests are sent again.
    QVERIFY(runMovementStep());
    QCOMPARE(soapRecords(m_fixture->sim, QStringLiteral("roqMovement")).size(), 4);
}

void TestAdminServerDevice::movementOtherErrorStops()
{
    AppContext &context = appContext();
    context.device->sponsorId = QStringLiteral("parrain01");
    // 1280 is not 128, so the movement is not sent again. runMovementStep still returns true,
    // because the answer was handled.
    QVERIFY(m_fixture->sim.addFault(QStringLiteral("roqMovement:error=1280@1")));

    QVERIFY(runMovementStep());

    // The registration sequence stops there, with the services' message.
    QCOMPARE(soapMethods(m_fixture->sim), QStringList(QStringLiteral("roqMovement")));
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);
    QCOMPARE(m_fixture->shown->message, QStringLiteral("Erreur simulée\ncode 1280"));
}

// In the first row, both requests are on their way together, so each arrives with 2 counted. In
// the second, the movement waits for the countries answer (3 counted) and arrives with 2, and the
// resource request waits for the movement and arrives with 1. In the third, the movement leaves at
// once with 3 counted, and the other two follow together with 2.
void TestAdminServerDevice::requestsAroundTheExclusiveMovement_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("arrivals");

    // Each arrival: the method and the requests counted when the services received it.
    QTest::newRow("ordinary requests go together")
        << QStringList{ QStringLiteral("countries"), QStringLiteral("resource") }
        << QStringList{ QStringLiteral("GetCountries 2"), QStringLiteral("GetResourceDetail_lang 2") };
    QTest::newRow("movement goes alone, the next request waits for it")
        << QStringList{ QStringLiteral("countries"), QStringLiteral("movement"), QStringLiteral("resource") }
        << QStringList{ QStringLiteral("GetCountries 3"), QStringLiteral("roqMovement 2"),
                        QStringLiteral("GetResourceDetail_lang 1") };
    QTest::newRow("movement alone goes at once, then the next waits")
        << QStringList{ QStringLiteral("movement"), QStringLiteral("countries"), QStringLiteral("resource") }
        << QStringList{ QStringLiteral("roqMovement 3"), QStringLiteral("GetCountries 2"),
                        QStringLiteral("GetResourceDetail_lang 2") };
}

void TestAdminServerDevice::requestsAroundTheExclusiveMovement()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, arrivals);

    AppContext &context = appContext();
    AdminServer *server = context.adminServer;
    context.device->sponsorId = QStringLiteral("parrain01");
    // Slow answers leave time for every request that does not wait to arrive meanwhile.
    QVERIFY(m_fixture->sim.addFault(QStringLiteral("*:delay=100")));

    QStringList seen;
    // Records each arrival as the method and the number of requests the server still counts at
    // that moment.
    connect(&m_fixture->sim, &SimServer::requestLogged, this, [&seen, server](const SimRequestRecord &record) {
        seen << QStringLiteral("%1 %2").arg(record.soapMethod).arg(server->soaprequests);
    });
    for (const QString &operation : operations) {
        if (operation == QLatin1String("countries"))
            server->getCountries(0);
        else if (operation == QLatin1String("movement"))
            server->roqMovement(QStringLiteral("roq_par"));
        else
            server->getResourceDetail(QStringLiteral("program"), 0, QString());
    }
    // Every request is counted as soon as it is made, including those held back behind the
    // movement.
    QCOMPARE(server->soaprequests, operations.size());
    QTRY_VERIFY(server->soaprequests == 0);

    // Requests sent together may reach the services in either order; the counts tell
    // which answers had been handled when each one arrived.
    seen.sort();
    arrivals.sort();
    QCOMPARE(seen, arrivals);
    QVERIFY(!server->lastResponseFailed);
}

// Rows with the simulator's country list and the names and ids expected to be offered in the same
// order. An empty list must still be offered once.
void TestAdminServerDevice::countriesAreOffered_data()
{
    using Countries = QList<QPair<int, QString>>;
    QTest::addColumn<Countries>("offered");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("services' order") << Countries{ { 7, QStringLiteral("Allemagne") }, { 1, QStringLiteral("France") },
                                                   { 2, QStringLiteral("Belgique") } }
                                     << QStringList{ QStringLiteral("Allemagne"), QStringLiteral("France"),
                                                     QStringLiteral("Belgique") }
                                     << QList<int>{ 7, 1, 2 };
    QTest::newRow("no element") << Countries() << QStringList() << QList<int>();
}

void TestAdminServerDevice::countriesAreOffered()
{
    using Countries = QList<QPair<int, QString>>;
    QFETCH(Countries, offered);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);

    AppContext &context = appContext();
    // Replaces the countries the simulator answers with.
    m_fixture->sim.state().countries = offered;

    context.adminServer->getCountries(0);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QCOMPARE(argumentOf(soapRecords(m_fixture->sim).first(), QStringLiteral("lang_id")), QStringLiteral("2"));
    // The list is offered whole, once, in the services' order.
    QCOMPARE(m_fixture->shown->countryLists.size(), 1);
    QStringList shownNames;
    QList<int> shownIds;
    for (const Country &country : m_fixture->shown->countryLists.first()) {
        shownNames << country.name;
        shownIds << country.id;
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownIds, ids);
    // The server keeps the countries element of the last answer, even when it holds no element.
    QCOMPARE(context.adminServer->countriesNode.nodeName(), QStringLiteral("countries"));
}

QTEST_MAIN(TestAdminServerDevice)
#include "tst_adminserver_device.moc"
