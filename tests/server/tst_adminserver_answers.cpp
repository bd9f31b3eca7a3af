// How checkResponse reads answers: the look-up rules, server errors and the dispatch by
// service name, on canned answers from a local server.
#include "adminserverkit.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "download/resource.h"
#include "server/adminserver.h"
#include "testenvironment.h"
#include "workflowrecorder.h"

#include <QTemporaryDir>
#include <memory>
#include <QtTest>

using namespace AdminKit;

// Every test answers one request with a canned body from a RecordingHttpServer and checks what
// checkResponse did with it. The request sent is always getCountries, yet the answer's service
// element picks the parser, so a getCountries request can fill the device status or write the POI
// file.
class TestAdminServerAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsStatusFieldsByTheLookUpRules_data();
    void readsStatusFieldsByTheLookUpRules();
    void handlesServerErrorsAndDispatch_data();
    void handlesServerErrorsAndDispatch();
    void sponsorCheckAnswers_data();
    void sponsorCheckAnswers();
    void resourceAnswerWithoutKnownName_data();
    void resourceAnswerWithoutKnownName();
    void poiDownloadReadsTheElements_data();
    void poiDownloadReadsTheElements();

private:
    // Sends one request, answered with body, and waits until it is handled.
    void exchange(const QByteArray &body);

    // Created and started in init and deleted in cleanup, so each test function gets a server with
    // an empty request list and its own port.
    RecordingHttpServer *m_server = nullptr;
    TestEnvironment *m_env = nullptr;
    // Records what the owner is shown; reset before the environment is deleted.
    std::unique_ptr<WorkflowRecorder> m_shown;
};

// The server must start before the environment is built, since the services' settings take its
// port. The device, message and workflow values set next are known starting values, so a row can
// prove a field was left untouched: status "k", message kind 0, position 6/9 and the shown message
// "sentinel".
void TestAdminServerAnswers::init()
{
    m_server = new RecordingHttpServer;
    QVERIFY(m_server->start());
    m_env = new TestEnvironment(TestEnvironment::CoreOnly, TestEnvironment::servicesIni(m_server->port()));
    AppContext &context = appContext();
    appContext().workflow->moveTo(6, 9);
    context.device->imei = QStringLiteral("356938035643809");
    context.device->status = QStringLiteral("k");
    // With build -1, a status answer triggers no build report, so the request count stays at one.
    context.device->build = -1;
    context.messages->kind = 0;
    m_shown = std::make_unique<WorkflowRecorder>();
    m_shown->message = QStringLiteral("sentinel");
}

void TestAdminServerAnswers::cleanup()
{
    // Objects are released in the reverse order of init: recorder, then environment, then server.
    m_shown.reset();
    delete m_env;
    m_env = nullptr;
    delete m_server;
    m_server = nullptr;
}

// The canned reply is returned for whatever request arrives. Exactly one request must be counted
// in flight right after the call. QTRY_VERIFY then polls (5 s by default) until the answer has
// been handled and the count is back to 0.
void TestAdminServerAnswers::exchange(const QByteArray &body)
{
    m_server->canned = httpAnswer(200, body);
    AdminServer *server = appContext().adminServer;
    server->getCountries(0);
    QCOMPARE(server->soaprequests, 1);
    QTRY_VERIFY(server->soaprequests == 0);
}

// Rows on how a field is found in an answer. An unprefixed element name is found at any depth, and
// the first match in document order wins. Prefixed tags and empty elements read as missing. A
// number must be plain digits within 32 bits, and only "1" makes registered true. A missing field
// gives status "#", id 0, false and "".
void TestAdminServerAnswers::readsStatusFieldsByTheLookUpRules_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("deviceName");

    // Binds the prefix to the same namespace as the service, so the row shows that the prefix
    // alone hides the field.
    const QByteArray ns("xmlns:fjs1=\"http://ws.quorvel.com/webservices\"");
    QTest::newRow("plain fields") << QByteArray("<status>r</status><device_id>1001</device_id><registered>1</registered>"
                                                "<device_name>Tessalis</device_name>")
                                  << "r" << 1001 << true << "Tessalis";
    QTest::newRow("prefixed tags are not found")
        << QByteArray("<fjs1:status " + ns + ">r</fjs1:status><fjs1:device_id " + ns + ">1001</fjs1:device_id>"
                      "<fjs1:registered " + ns + ">1</fjs1:registered>")
        << "#" << 0 << false << "";
    QTest::newRow("empty elements") << QByteArray("<status></status><device_id/><registered></registered>"
                                                  "<device_name/>")
                                    << "#" << 0 << false << "";
    QTest::newRow("missing elements") << QByteArray() << "#" << 0 << false << "";
    // A field whose first child is an element reads as missing, even when text follows it ("Nom"
    // is not taken).
    QTest::newRow("element before the text") << QByteArray("<status><b>r</b></status><device_name><i>x</i>Nom"
                                                           "</device_name>")
                                             << "#" << 0 << false << "";
    // The nested status "s" and id 7 come before the outer "r" and 8 in document order, so they
    // are read. The search goes through descendants, not only direct children.
    QTest::newRow("first in document order, at any depth")
        << QByteArray("<x><status>s</status><device_id>7</device_id></x><status>r</status><device_id>8</device_id>")
        << "s" << 7 << false << "";
    QTest::newRow("negative number") << QByteArray("<status>r</status><device_id>-5</device_id>")
                                     << "r" << -5 << false << "";
    QTest::newRow("trailing letters give 0") << QByteArray("<status>r</status><device_id>12x</device_id>")
                                             << "r" << 0 << false << "";
    QTest::newRow("leading space gives 0") << QByteArray("<status>r</status><device_id> 12</device_id>")
                                           << "r" << 0 << false << "";
    QTest::newRow("plus sign gives 0") << QByteArray("<status>r</status><device_id>+12</device_id>")
                                       << "r" << 0 << false << "";
    // 2147483648 is one more than the largest 32-bit int, so the field reads as 0 instead of
    // wrapping to a negative value.
    QTest::newRow("beyond 32 bits gives 0") << QByteArray("<status>r</status><device_id>2147483648</device_id>")
                                            << "r" << 0 << false << "";
    QTest::newRow("registered as true is false") << QByteArray("<status>r</status><registered>true</registered>")
                                                 << "r" << 0 << false << "";
    QTest::newRow("registered as 2 is false") << QByteArray("<status>r</status><registered>2</registered>")
                                              << "r" << 0 << false << "";
}

void TestAdminServerAnswers::readsStatusFieldsByTheLookUpRules()
{
    QFETCH(QByteArray, fields);
    QFETCH(QString, status);
    QFETCH(int, deviceId);
    QFETCH(bool, registered);
    QFETCH(QString, deviceName);

    // The device is preset to 99, true and "before". Each row then proves the fields were
    // overwritten, including with 0, false and "" when the answer lacks them.
    DeviceZu *device = appContext().device;
    device->deviceId = 99;
    device->registered = true;
    device->deviceName = QStringLiteral("before");
    exchange(answerEnvelope("getDeviceStatusAndType", fields));

    QCOMPARE(device->status, status);
    QCOMPARE(device->deviceId, deviceId);
    QCOMPARE(device->registered, registered);
    QCOMPARE(device->deviceName, deviceName);
    QVERIFY(!appContext().adminServer->lastResponseFailed);
    // Only the request itself: a device without a build reports none.
    QCOMPARE(m_server->requests.size(), 1);
}

// Rows on server errors and on dispatch by the answer's service element. The columns are the
// expected failure flag, position, message kind, shown message, stored error code and device
// status.
void TestAdminServerAnswers::handlesServerErrorsAndDispatch_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");

    // The error template's %1 is replaced by each row's code. The shown text is the error's text
    // and comments joined by a newline, so "D" from detail never appears.
    const QByteArray error("<error><code>%1</code><text>Texte</text><comments>Commentaire</comments>"
                           "<detail>D</detail></error>");
    auto withCode = [&error](const char *code) { return QByteArray(error).replace("%1", code); };
    const QString shown = QStringLiteral("Texte\nCommentaire");
    const QString sentinel = QStringLiteral("sentinel");

    // An error element counts only when its code holds text. The first three rows are no error, so
    // the same answer's status "r" is still read.
    QTest::newRow("empty code element is no error")
        << answerEnvelope("getDeviceStatusAndType", "<error><code></code><text></text><comments></comments></error>"
                                                    "<status>r</status>")
        << false << 6 << 9 << 0 << sentinel << "" << "r";
    QTest::newRow("error without children is no error")
        << answerEnvelope("getDeviceStatusAndType", "<error></error><status>r</status>")
        << false << 6 << 9 << 0 << sentinel << "" << "r";
    QTest::newRow("error holding only text is no error")
        << answerEnvelope("getDeviceStatusAndType", "<error>INTERNAL</error><status>r</status>")
        << false << 6 << 9 << 0 << sentinel << "" << "r";
    QTest::newRow("server error shows text and comments")
        << answerEnvelope("getCountries", withCode("E_12")) << true << 6 << 9 << 0 << shown << "E_12" << "k";
    // INTERNAL moves the workflow to 6/7 and sets message kind 3.
    QTest::newRow("INTERNAL sets 6/7 and kind 3")
        << answerEnvelope("getCountries", withCode("INTERNAL")) << true << 6 << 7 << 3 << shown << "INTERNAL" << "k";
    QTest::newRow("INTERNAL_7 sets 6/7 and kind 3")
        << answerEnvelope("setBuildNumber", withCode("INTERNAL_7")) << true << 6 << 7 << 3 << shown << "INTERNAL_7"
        << "k";
    // INTERNALS_7 is handled as an ordinary code: the position stays 6/9 and the kind stays 0.
    QTest::newRow("INTERNALS_7 is another code")
        << answerEnvelope("getCountries", withCode("INTERNALS_7")) << true << 6 << 9 << 0 << shown << "INTERNALS_7"
        << "k";
    // The kind is still set to 3, but a failed registration ends at 6/9, not 6/7.
    QTest::newRow("INTERNAL_7 on a registration ends at 6/9")
        << answerEnvelope("registerDevice", withCode("INTERNAL_7")) << true << 6 << 9 << 3 << shown << "INTERNAL_7"
        << "k";
    // The error wins over the status in the same answer: the device status becomes "-" and not
    // "r".
    QTest::newRow("status error resets the identity")
        << answerEnvelope("getDeviceStatusAndType", withCode("E_1") + "<status>r</status>") << true << 6 << 9 << 0
        << shown << "E_1" << "-";
    // Without a service element, an error is still shown and recorded. Without one, the next row
    // shows nothing is read and status stays "k".
    QTest::newRow("error without a service name")
        << answerEnvelope(QByteArray(), withCode("E_3")) << true << 6 << 9 << 0 << shown << "E_3" << "k";
    QTest::newRow("no service name: nothing")
        << answerEnvelope(QByteArray(), "<status>r</status>") << false << 6 << 9 << 0 << sentinel << "" << "k";
    QTest::newRow("prefixed service name: nothing")
        << answerEnvelope(QByteArray(), "<fjs1:service xmlns:fjs1=\"http://ws.quorvel.com/webservices\">"
                                        "getDeviceStatusAndType</fjs1:service><status>r</status>")
        << false << 6 << 9 << 0 << sentinel << "" << "k";
    // The service name is compared with its case, so an uppercase first letter matches no parser.
    QTest::newRow("service name compared with its case")
        << answerEnvelope("GetDeviceStatusAndType", "<status>r</status>") << false << 6 << 9 << 0 << sentinel << ""
        << "k";
    // These services' answers carry a status and a country list, but neither is read: status stays
    // "k" and no country list is offered.
    for (const char *service : {"getLanguages", "setBuildNumber", "setDeviceType", "sendPois", "sendOnePoi"}) {
        QTest::addRow("%s has no parser", service)
            << answerEnvelope(service, "<status>r</status><countries><element><id>9</id><name>X</name></element>"
                                       "</countries>")
            << false << 6 << 9 << 0 << sentinel << "" << "k";
    }
}

// The checks run after every row. None of these answers is dispatched as getCountries, so the
// recorder must hold no country list at all.
void TestAdminServerAnswers::handlesServerErrorsAndDispatch()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, failed);
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, status);

    AppContext &context = appContext();
    exchange(answer);

    QCOMPARE(context.adminServer->lastResponseFailed, failed);
    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    QCOMPARE(context.messages->kind, kind);
    QCOMPARE(m_shown->message, message);
    QCOMPARE(context.messages->code, code);
    QCOMPARE(context.device->status, status);
    // The country list is left as it was.
    QVERIFY(m_shown->countryLists.isEmpty());
}

// customerInfos answers received while the account is in registration mode 2. A successful answer
// moves to 4/700, stores person_role as the sponsor role and resets the mode to 0. An error with a
// code keeps mode 2 and shows the services' text.
void TestAdminServerAnswers::sponsorCheckAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("sponsorRole");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QString>("message");

    const QString sentinel = QStringLiteral("sentinel");
    QTest::newRow("successful answer with an empty error element")
        << answerEnvelope("customerInfos", "<error><code></code><text></text><comments></comments></error>"
                                           "<person_role>19</person_role>")
        << 4 << 700 << 19 << 0 << sentinel;
    QTest::newRow("successful answer with a self-closed code")
        << answerEnvelope("customerInfos", "<error><code/><text/></error><person_role>3</person_role>")
        << 4 << 700 << 3 << 0 << sentinel;
    QTest::newRow("server error with a code")
        << answerEnvelope("customerInfos", "<error><code>UNKNOWN_LOGIN</code><text>Identifiant inconnu</text>"
                                           "<comments>x</comments></error>")
        << 6 << 9 << -1 << 2 << "Identifiant inconnu\nx";
    // A code element that holds an element has no value: the sponsor is unknown.
    QTest::newRow("server error with an empty code")
        << answerEnvelope("customerInfos", "<error><code><none/></code><text>T</text></error>")
        << 6 << 9 << -1 << 0 << "identifiant du parrain invalide";
}

// Mode 2 and sponsor role -1 are set before each exchange, so a role other than -1 can only come
// from the answer.
void TestAdminServerAnswers::sponsorCheckAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(int, sponsorRole);
    QFETCH(int, modeAfter);
    QFETCH(QString, message);

    appContext().account->registrationMode = 2;
    appContext().account->sponsorRole = -1;
    exchange(answer);

    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    QCOMPARE(appContext().account->sponsorRole, sponsorRole);
    QCOMPARE(appContext().account->registrationMode, modeAfter);
    QCOMPARE(m_shown->message, message);
}

// A resource answer whose resource_name is missing, empty or unknown (here "firmware") must not
// fill any resource.
void TestAdminServerAnswers::resourceAnswerWithoutKnownName_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("<resource_name></resource_name>");
    QTest::newRow("other name") << QByteArray("<resource_name>firmware</resource_name>");
}

// Both service names are tried with the same body. After each, all three resources keep an empty
// file name and build 0, and the step stays 9.
void TestAdminServerAnswers::resourceAnswerWithoutKnownName()
{
    QFETCH(QByteArray, name);

    // A complete descriptor, so only the name decides whether anything is stored.
    const QByteArray descriptor("<resource_type>p</resource_type><build_number>99</build_number>"
                                "<file_name>x.tar</file_name><size>10</size>");
    for (const QByteArray &service : { QByteArray("getResourceDetail"), QByteArray("getResourceInfo") }) {
        exchange(answerEnvelope(service, name + descriptor));
        const AppContext &context = appContext();
        for (const Resource *resource : { context.programResource, context.geoMapResource, context.managerResource }) {
            QVERIFY(resource->file_name.isEmpty());
            QCOMPARE(resource->build_number, 0);
        }
        QCOMPARE(appContext().workflow->step, 9);
    }
}

// Rows on writing poi.vq from a getPois answer. Reading starts at the first child named element
// and then takes every following sibling, whatever its name. The fields map as time to FIX_SEC,
// lat to LAT, lng to LON, direction to ALT, speed to TRACK, caption to RNAME and type_lbl to
// POITYPE. A missing value leaves the field empty.
void TestAdminServerAnswers::poiDownloadReadsTheElements_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("sibling of another name, missing values")
        << QByteArray("<pois><element><type_lbl>Radar</type_lbl><time>1</time><lat>2</lat><lng>3</lng>"
                      "<caption>A</caption><speed>4</speed><direction>5</direction></element>"
                      "<poi><caption>B</caption></poi></pois>")
        << QByteArray("TYPE=POI;FIX_SEC=1;LAT=2;LON=3;ALT=5;TRACK=4;RNAME=A;POITYPE=Radar;DESC=;TRANSFER=true\n"
                      "TYPE=POI;FIX_SEC=;LAT=;LON=;ALT=;TRACK=;RNAME=B;POITYPE=;DESC=;TRANSFER=true\n");
    QTest::newRow("elements before the first one are skipped")
        << QByteArray("<pois><poi><caption>X</caption></poi><element><caption>A</caption></element></pois>")
        << QByteArray("TYPE=POI;FIX_SEC=;LAT=;LON=;ALT=;TRACK=;RNAME=A;POITYPE=;DESC=;TRANSFER=true\n");
    // With no pois element, or none named element under it, the file holds only ";".
    QTest::newRow("no pois element") << QByteArray() << QByteArray(";");
    QTest::newRow("pois without element") << QByteArray("<pois><poi/></pois>") << QByteArray(";");
}

void TestAdminServerAnswers::poiDownloadReadsTheElements()
{
    QFETCH(QByteArray, fields);
    QFETCH(QByteArray, content);

    // The temporary directory stands for a device volume. The zu/zu.vq file inside it makes the
    // volume pass as a detected device before the POI files are prepared.
    QTemporaryDir volume;
    // The volume of a detected device, which holds its identity file.
    QVERIFY(QDir(volume.path()).mkpath(QStringLiteral("zu")));
    QFile identity(volume.filePath(QStringLiteral("zu/zu.vq")));
    QVERIFY(identity.open(QIODevice::WriteOnly));
    identity.close();
    AppContext &context = appContext();
    context.os->deviceRoot.setPath(volume.path());
    context.device->volumeRoot = volume.path();
    context.os->preparePoiFiles();
    // One POI is already held, so the check after the download shows that the list is emptied.
    context.poisAdmin->pois.append(new Pois(1, QString(), 2.0, 1.0, 0.0, 0, QStringLiteral("r"), QString(),
                                            QStringLiteral("false")));
    exchange(answerEnvelope("getPois", fields));

    // poi.vq is written at the volume root. After it is written, one information message confirms
    // the download.
    QFile written(volume.filePath(QStringLiteral("poi.vq")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), content);
    QVERIFY(context.poisAdmin->pois.isEmpty());
    QCOMPARE(m_shown->informations, QStringList(QStringLiteral("Le fichier des POI (poi.vq) a été correctement téléchargé")));
}

QTEST_MAIN(TestAdminServerAnswers)
#include "tst_adminserver_answers.moc"
