// The simulated services answer every method as the wire format says and
// keep the state changes the calls make.
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace SimTest;

// Qt Test driver that starts one SimServer on a loopback port and sends it SOAP envelopes through
// a shared QNetworkAccessManager. Private helpers turn argument fragments into a request for the
// device or common services path, and the slots then check the reply XML, the server's stored
// state (devices, POIs, build reports, movements, request log), or both. init reloads the built-in
// default scenario and clears the log before every test function and data row, so each test starts
// from the same devices and accounts and may change them freely. Data-driven checks pair a _data
// table with one checker slot that reads its columns through QFETCH.
class TestSimSoap : public QObject
{
    Q_OBJECT

private:
    // Joins the two by plain string concatenation instead of QUrl resolution, so the path is
    // appended verbatim to the base URL string.
    QUrl endpoint(const QString &path) const { return QUrl(m_server.baseUrl().toString() + path); }
    // args is already-serialised argument XML made from str/num fragments; their order is the
    // order the server records, which requestLogKeepsEveryArgumentInOrder checks.
    Reply call(const QString &method, const QString &args, const QString &path = deviceServices())
    {
        return post(m_nam, endpoint(path), envelope(method, args));
    }
    // Reads back what a later status call reports after a test has changed a device; iccid is
    // empty and device_id is 0, so the IMEI picks the device.
    Reply deviceStatus(const QString &imei)
    {
        return call(QStringLiteral("GetDeviceStatusAndType"),
                    str(QStringLiteral("imei"), imei) + str(QStringLiteral("iccid"), QString())
                        + num(QStringLiteral("device_id"), 0) + num(QStringLiteral("lang_id"), 2));
    }
    // The defaults are a date in MM/dd/yyyy form and country 1, which the default scenario lists,
    // so each refusal row breaks only the field it names; the fragment order here is the exact
    // name and type order asserted in the request log test.
    Reply registerDevice(const QString &login, const QString &password, int deviceId,
                         const QString &date = QStringLiteral("05/14/2012"), int country = 1,
                         const QString &name = QStringLiteral("Ma Tessalis"))
    {
        return call(QStringLiteral("RegisterDevice"),
                    str(QStringLiteral("login"), login) + str(QStringLiteral("password"), password)
                        + num(QStringLiteral("device_id"), deviceId) + str(QStringLiteral("acquisition_date"), date)
                        + str(QStringLiteral("acquisition_place"), QStringLiteral("Nantes"))
                        + num(QStringLiteral("acquisition_country_id"), country)
                        + str(QStringLiteral("device_name"), name) + num(QStringLiteral("lang_id"), 2));
    }
    // person_id is 0 and poi_type is fixed at 48, which GetPois later returns as type_lbl; a
    // caption of removePois clears the device's POIs instead of storing one (see
    // onePoiAtATimeThenRemoval).
    Reply sendOnePoi(int deviceId, const QString &caption, const QString &lat, const QString &lng, int time)
    {
        return call(QStringLiteral("SendOnePoi"),
                    num(QStringLiteral("device_id"), deviceId) + num(QStringLiteral("person_id"), 0)
                        + str(QStringLiteral("caption"), caption) + str(QStringLiteral("latitude"), lat)
                        + str(QStringLiteral("longitude"), lng) + num(QStringLiteral("poi_type"), 48)
                        + num(QStringLiteral("poi_time"), time) + num(QStringLiteral("speed"), 0)
                        + num(QStringLiteral("direction"), 0) + num(QStringLiteral("lang_id"), 2));
    }
    // privacy "d" pairs with a device_id as reference and "p" with an account's user id; another
    // letter such as "q" is answered with BAD_PRIVACY.
    Reply getPois(int reference, const QString &privacy)
    {
        return call(QStringLiteral("GetPois"), num(QStringLiteral("reference_id"), reference)
                                                   + str(QStringLiteral("privacy"), privacy)
                                                   + num(QStringLiteral("lang_id"), 2));
    }

    // Started once in initTestCase and never restarted; init resets its state between tests by
    // reloading a scenario.
    SimServer m_server;
    // One manager serves every request of the run and lives as long as the test object.
    QNetworkAccessManager m_nam;

private slots:
    // Port 0 lets the OS pick a free port, so runs never clash on a fixed number; the checks then
    // confirm the server binds to loopback and reports the port it really got, with errorString
    // printed if start fails.
    void initTestCase()
    {
        QVERIFY2(m_server.start(0), qPrintable(m_server.errorString()));
        QCOMPARE(m_server.baseUrl().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(m_server.port() != 0);
    }

    // Reloading the default scenario undoes registrations, POIs, device types and build numbers
    // stored by earlier tests, and clearing the log means each test sees only its own requests.
    void init()
    {
        QVERIFY(m_server.loadScenarioJson(SimScenario::builtInDefaultJson()));
        m_server.clearLog();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("args");
        // The lower-camel name the reply puts in its service element, which can differ from the
        // SOAP method: GetResourceDetail_lang answers getResourceDetail.
        QTest::addColumn<QString>("service");
        // "element=value": the first element of that name holds that text;
        // "element!" : there is no such element.
        QTest::addColumn<QStringList>("expected");

        const QString dev = deviceServices();
        const QString com = commonServices();
        const QString lang = num(QStringLiteral("lang_id"), 2);
        // The fixed service credential customerInfos checks; a known login with another password
        // gets AUTH_FAILED (the wrong-credential row).
        const QString cred = str(QStringLiteral("password"), QStringLiteral("qzm-service-2012"));
        // Empty person_id, imei and email, so a look-up depends only on the login added after it.
        const QString noPerson = str(QStringLiteral("person_id"), QString()) + str(QStringLiteral("imei"), QString())
            + str(QStringLiteral("email"), QString());

        // A registered device reports its account fields, and the trailing "error!" demands that
        // no error element be present at all.
        QTest::newRow("status of a registered device")
            << "GetDeviceStatusAndType" << dev
            << str(QStringLiteral("imei"), QStringLiteral("356938035643809")) + str(QStringLiteral("iccid"), QStringLiteral("x"))
                   + num(QStringLiteral("device_id"), 0) + lang
            << "getDeviceStatusAndType"
            << strings({ "status=r", "device_id=1001", "device_name=Tessalis de Paul", "devicetype_id=15",
                            "programbuild=230020", "geomapbuild=1200", "sdcard_slow=0", "registered=1", "role_id=2",
                            "user_id=501", "login=paul.martin", "password=tessalis-test", "error!" });
        // An unregistered device answers status "a", registered 0 and user_id 0, with login
        // expected as empty text.
        QTest::newRow("status of an unregistered device")
            << "GetDeviceStatusAndType" << dev
            << str(QStringLiteral("imei"), QStringLiteral("356938035643810")) + str(QStringLiteral("iccid"), QString())
                   + num(QStringLiteral("device_id"), 0) + lang
            << "getDeviceStatusAndType"
            << strings({ "status=a", "registered=0", "sdcard_slow=1", "user_id=0", "login=" });
        // An unknown IMEI is not a fault: the reply has an empty status, no device_id and no error
        // element.
        QTest::newRow("status of an unknown IMEI is empty")
            << "GetDeviceStatusAndType" << dev
            << str(QStringLiteral("imei"), QStringLiteral("999")) + str(QStringLiteral("iccid"), QString())
                   + num(QStringLiteral("device_id"), 0) + lang
            << "getDeviceStatusAndType" << strings({ "status=", "device_id!", "error!" });
        // Only the first country is checked, since text reads the first element with that name.
        QTest::newRow("countries") << "GetCountries" << dev << lang << "getCountries"
                                   << strings({ "id=1", "name=France" });
        // A sponsor login resolves to person 900 with person_role 19 and no error.
        QTest::newRow("sponsor look-up")
            << "customerInfos" << com << noPerson + str(QStringLiteral("login"), QStringLiteral("taxi-paris")) + cred + lang
            << "customerInfos" << strings({ "person_role=19", "person_id=900", "error!" });
        QTest::newRow("account look-up")
            << "customerInfos" << com << noPerson + str(QStringLiteral("login"), QStringLiteral("paul.martin")) + cred + lang
            << "customerInfos" << strings({ "person_role=2", "person_id=501", "login=paul.martin" });
        // A missing account is reported through code and text, and no person fields come back.
        QTest::newRow("unknown login: a real error code")
            << "customerInfos" << com << noPerson + str(QStringLiteral("login"), QStringLiteral("nobody")) + cred + lang
            << "customerInfos" << strings({ "code=UNKNOWN_LOGIN", "text=Identifiant inconnu", "person_role!" });
        // With no login fragment at all the code is NO_LOGIN, distinct from UNKNOWN_LOGIN for a
        // login that matches nothing.
        QTest::newRow("look-up without login")
            << "customerInfos" << com << noPerson + cred + lang << "customerInfos"
            << strings({ "code=NO_LOGIN", "person_role!" });
        QTest::newRow("look-up with a wrong service credential")
            << "customerInfos" << com
            << noPerson + str(QStringLiteral("login"), QStringLiteral("taxi-paris"))
                   + str(QStringLiteral("password"), QStringLiteral("guess")) + lang
            << "customerInfos" << strings({ "code=AUTH_FAILED", "person_role!" });
        // {base} and {md5 type name} are placeholders that answers expands from the running server
        // before comparing.
        QTest::newRow("program descriptor")
            << "GetResourceDetail_lang" << dev
            << resourceDetailArguments(QStringLiteral("program"), QStringLiteral("p")) << "getResourceDetail"
            << strings({ "resource_name=program", "resource_id=11", "resource_type=p", "release=2.3-0100",
                   "build_number=230100", "date=2012-05-14", "file_name=Cx_u_230100.tar", "host_url={base}/downloads",
                   "size=2500000", "part_size=1000000", "location=program/p/230100", "status=1",
                   "md5={md5 p program}" });
        // Type "x" selects another package of a different resource, so its md5 key is "x geo_map"
        // instead of "p program".
        QTest::newRow("PELKO map descriptor")
            << "GetResourceDetail_lang" << dev
            << resourceDetailArguments(QStringLiteral("geo_map"), QStringLiteral("x")) << "getResourceDetail"
            << strings({ "resource_type=x", "file_name=FR-1300-x.stm", "md5={md5 x geo_map}" });
        // The md5 key here is "p qzm", not the resource_name qzm_mac, so the checksum lookup name
        // differs from the name in the request.
        QTest::newRow("qzm_mac names the manager package")
            << "GetResourceDetail_lang" << dev
            << resourceDetailArguments(QStringLiteral("qzm_mac"), QStringLiteral("p")) << "getResourceDetail"
            << strings({ "resource_name=qzm_mac", "file_name=QuorvelZuManager.exe", "part_size=0", "md5={md5 p qzm}" });
        // An empty resource type gets UNKNOWN_RESOURCE and no file_name element.
        QTest::newRow("descriptor of an empty type is refused")
            << "GetResourceDetail_lang" << dev << resourceDetailArguments(QStringLiteral("program"), QString())
            << "getResourceDetail" << strings({ "code=UNKNOWN_RESOURCE", "file_name!" });
        // GetResourceInfo needs only the resource name and returns its type and build number.
        QTest::newRow("resource information")
            << "GetResourceInfo" << dev << str(QStringLiteral("resource_name"), QStringLiteral("geo_map")) + lang
            << "getResourceInfo" << strings({ "resource_name=geo_map", "resource_type=p", "build_number=1300" });
        QTest::newRow("certificate")
            << "GetCertificate_lang" << dev
            << num(QStringLiteral("device_id"), 1001) + num(QStringLiteral("devicetype"), 15)
                   + str(QStringLiteral("identifier"), QString()) + str(QStringLiteral("name"), QString())
                   + str(QStringLiteral("email"), QString()) + lang
            << "getCertificate"
            << strings({ "certificat_id=5001", "pdf_url={base}/certificates/5001.pdf", "error!" });
        // Device 1003 gets code E_201 together with a real certificate id and PDF URL, so a code
        // in this reply does not by itself mean refusal.
        QTest::newRow("certificate with its configured code")
            << "GetCertificate_lang" << dev
            << num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("devicetype"), 17)
                   + str(QStringLiteral("identifier"), QString()) + str(QStringLiteral("name"), QString())
                   + str(QStringLiteral("email"), QString()) + lang
            << "getCertificate"
            << strings({ "code=E_201", "certificat_id=5003", "pdf_url={base}/certificates/5003.pdf" });
        // Device 1002 is refused: code E_230, certificat_id 0 and an empty pdf_url.
        QTest::newRow("certificate refused")
            << "GetCertificate_lang" << dev
            << num(QStringLiteral("device_id"), 1002) + num(QStringLiteral("devicetype"), 15)
                   + str(QStringLiteral("identifier"), QString()) + str(QStringLiteral("name"), QString())
                   + str(QStringLiteral("email"), QString()) + lang
            << "getCertificate" << strings({ "code=E_230", "certificat_id=0", "pdf_url=" });
        // Coordinates come back as text with ten decimals, exactly as the scenario stores them.
        QTest::newRow("POIs of a device")
            << "GetPois" << dev
            << num(QStringLiteral("reference_id"), 1001) + str(QStringLiteral("privacy"), QStringLiteral("d")) + lang
            << "getPois"
            << strings({ "caption=Rue de Rivoli", "type_lbl=Radar", "time=1331200000", "lat=48.8566000000",
                            "lng=2.3522000000", "description=Radar fixe", "speed=50", "direction=90" });
        // Because text reads the first element, this caption shows the account's own POI is listed
        // before its devices' POIs.
        QTest::newRow("POIs of an account: its own first, then its devices'")
            << "GetPois" << dev
            << num(QStringLiteral("reference_id"), 501) + str(QStringLiteral("privacy"), QStringLiteral("p")) + lang
            << "getPois" << strings({ "caption=Quai de la Fosse" });
        QTest::newRow("POIs with an unknown privacy")
            << "GetPois" << dev
            << num(QStringLiteral("reference_id"), 501) + str(QStringLiteral("privacy"), QStringLiteral("q")) + lang
            << "getPois" << strings({ "code=BAD_PRIVACY", "pois!" });
        // A build report for a device id absent from the scenario gets UNKNOWN_DEVICE.
        QTest::newRow("build of an unknown device")
            << "SetBuildNumber" << dev
            << num(QStringLiteral("device_id"), 4242) + num(QStringLiteral("program_build"), 1)
                   + num(QStringLiteral("geo_map_build"), 0) + lang
            << "setBuildNumber" << strings({ "code=UNKNOWN_DEVICE" });
        // Numeric and string fragments are mixed here; the only check is that no error element
        // comes back.
        QTest::newRow("pushcall")
            << "pushcall" << dev
            << num(QStringLiteral("latitude"), 48) + num(QStringLiteral("longitude"), 2) + num(QStringLiteral("time"), 1)
                   + str(QStringLiteral("devicelanguage"), QStringLiteral("fr"))
                   + str(QStringLiteral("imei"), QStringLiteral("356938035643809")) + num(QStringLiteral("direction"), 0)
                   + num(QStringLiteral("speed"), 0)
            << "pushcall" << strings({ "error!" });
    }

    void answers()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, args);
        QFETCH(QString, service);
        QFETCH(QStringList, expected);

        // Service errors still arrive as HTTP 200, with the failure in the body's error element,
        // so status 200 is expected on every row.
        const Reply reply = call(method, args, path);
        QCOMPARE(reply.status, 200);
        // startsWith allows a charset parameter after the media type.
        QVERIFY(reply.contentType.startsWith("text/xml"));
        QCOMPARE(text(reply.body, QStringLiteral("service")), service);
        // Exactly one ns1:<method>Response element, named after the SOAP method including any
        // _lang suffix, while the service element carries the lower-camel name.
        QCOMPARE(count(reply.body, QStringLiteral("ns1:") + method + QStringLiteral("Response")), 1);
        for (const QString &item : expected) {
            // A trailing '!' means the element must be absent, which text reports as a null
            // string.
            if (item.endsWith(QLatin1Char('!'))) {
                QVERIFY2(text(reply.body, item.chopped(1)).isNull(), qPrintable(item));
                continue;
            }
            // The name is everything before the first '=', and section(1) keeps everything after
            // it, so an item such as "login=" yields an empty expected value.
            const QString name = item.section(QLatin1Char('='), 0, 0);
            QString value = item.section(QLatin1Char('='), 1);
            value.replace(QStringLiteral("{base}"), m_server.baseUrl().toString());
            // Example: "{md5 p program}" loses its first five characters and the closing brace to
            // give "p program", which splits into type "p" and name "program" for packageMd5.
            if (value.startsWith(QStringLiteral("{md5 "))) {
                const QStringList key = value.mid(5).chopped(1).split(QLatin1Char(' '));
                value = QString::fromLatin1(m_server.packageMd5(key.at(0), key.at(1)));
                // A hex MD5 digest has 32 characters, so an empty or malformed checksum from a bad
                // lookup fails here instead of matching an empty element.
                QCOMPARE(value.size(), 32);
            }
            QCOMPARE(text(reply.body, name), value);
        }
    }

    void answerHasTheExactWireForm()
    {
        // The scenario replaces the default countries; the second name holds '&', '<', '>' and a
        // non-ASCII letter to test escaping and UTF-8 output.
        QVERIFY(m_server.loadScenarioJson(
            R"({"countries":[{"id":1,"name":"France"},{"id":7,"name":"Côte & <Lac>"}]})"));
        const Reply reply = call(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2));
        // The whole body is compared byte for byte, so any change in prefixes, namespace
        // declarations, element order or whitespace breaks this test.
        QCOMPARE(reply.body,
                 QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<SOAP-ENV:Body><ns1:GetCountriesResponse xmlns:ns1=\"http://ws.quorvel.com/webservices\">"
                                "<service>getCountries</service><countries><element><id>1</id><name>France</name></element>"
                                "<element><id>7</id><name>Côte &amp; &lt;Lac&gt;</name></element></countries>"
                                "</ns1:GetCountriesResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                     .toUtf8());
    }

    void serviceErrorHasCodeTextCommentsDetailInOrder()
    {
        // Device 9 is absent from the default scenario, so SetDeviceType fails.
        const Reply reply = call(QStringLiteral("SetDeviceType"), num(QStringLiteral("device_id"), 9)
                                                                      + num(QStringLiteral("device_type"), 17)
                                                                      + num(QStringLiteral("lang_id"), 2));
        // Only the tags around the error text are pinned: code comes first, then text, then
        // comments carrying the offending device_id, then an empty detail.
        QVERIFY(reply.body.contains("<service>setDeviceType</service><error><code>UNKNOWN_DEVICE</code><text>"));
        QVERIFY(reply.body.contains("</text><comments>device_id 9</comments><detail></detail></error>"));
    }

    void registrationMarksTheDevice()
    {
        // 02/29/2012 is a leap day, accepted because 2012 is a leap year; the device name holds
        // '&' and '<' so the round trip through XML escaping is tested.
        const Reply reply = registerDevice(QStringLiteral("claire.durand"), QStringLiteral("pelko-test"), 1002,
                                           QStringLiteral("02/29/2012"), 2, QStringLiteral("Zu & <moi>"));
        // Empty code text here means the registration raised no error.
        QCOMPARE(text(reply.body, QStringLiteral("code")), QString());
        QCOMPARE(text(reply.body, QStringLiteral("user_id")), QStringLiteral("502"));

        // Device 1002 is the one with IMEI 356938035643810, the unregistered device of the default
        // scenario.
        const SimDevice device = m_server.device(QStringLiteral("356938035643810"));
        QVERIFY(device.registered);
        QCOMPARE(device.status, QStringLiteral("r"));
        QCOMPARE(device.owner, QStringLiteral("claire.durand"));
        QCOMPARE(device.acquisitionDate, QStringLiteral("02/29/2012"));
        QCOMPARE(device.acquisitionCountryId, 2);

        // What the next status request sees.
        const Reply status = deviceStatus(QStringLiteral("356938035643810"));
        QCOMPARE(text(status.body, QStringLiteral("status")), QStringLiteral("r"));
        QCOMPARE(text(status.body, QStringLiteral("registered")), QStringLiteral("1"));
        QCOMPARE(text(status.body, QStringLiteral("login")), QStringLiteral("claire.durand"));
        QCOMPARE(text(status.body, QStringLiteral("user_id")), QStringLiteral("502"));
        // The name returns in its original unescaped form, so storage keeps the decoded text.
        QCOMPARE(text(status.body, QStringLiteral("device_name")), QStringLiteral("Zu & <moi>"));
    }

    void refusedRegistrationChangesNothing_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("deviceId");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("code");
        // Each row breaks one condition of an otherwise valid registration of device 1002 and
        // names the code it should get.
        QTest::newRow("wrong password") << "claire.durand" << "nope" << 1002 << "05/14/2012" << 1 << "AUTH_FAILED";
        QTest::newRow("unknown login") << "ghost" << "pelko-test" << 1002 << "05/14/2012" << 1 << "AUTH_FAILED";
        // A sponsor login with an empty password is refused like any failed authentication.
        QTest::newRow("a sponsor cannot log in") << "taxi-paris" << "" << 1002 << "05/14/2012" << 1 << "AUTH_FAILED";
        QTest::newRow("date not MM/dd/yyyy") << "claire.durand" << "pelko-test" << 1002 << "2012-05-14" << 1 << "BAD_DATE";
        // 14/05/2012 has month 14, so a date in day/month order is refused.
        QTest::newRow("day and month swapped") << "claire.durand" << "pelko-test" << 1002 << "14/05/2012" << 1 << "BAD_DATE";
        QTest::newRow("unknown country") << "claire.durand" << "pelko-test" << 1002 << "05/14/2012" << 99 << "BAD_COUNTRY";
        QTest::newRow("unknown device") << "claire.durand" << "pelko-test" << 77 << "05/14/2012" << 1 << "UNKNOWN_DEVICE";
    }

    void refusedRegistrationChangesNothing()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, deviceId);
        QFETCH(QString, date);
        QFETCH(int, country);
        QFETCH(QString, code);
        // Only the date and country columns override the helper's defaults; the device name keeps
        // its default.
        const Reply reply = registerDevice(login, password, deviceId, date, country);
        QCOMPARE(reply.status, 200);
        QCOMPARE(text(reply.body, QStringLiteral("code")), code);
        // A refused registration must not report a user at all.
        QVERIFY(text(reply.body, QStringLiteral("user_id")).isNull());
        // Whatever the refusal reason, device 1002 must stay unregistered with status "a" and no
        // owner.
        const SimDevice device = m_server.device(QStringLiteral("356938035643810"));
        QVERIFY(!device.registered);
        QCOMPARE(device.status, QStringLiteral("a"));
        QVERIFY(device.owner.isEmpty());
    }

    void buildNumbersAreRecorded()
    {
        // Each call reports one pair of builds for device 1001, the device with IMEI
        // 356938035643809.
        const auto report = [this](int program, int map) {
            return call(QStringLiteral("SetBuildNumber"),
                        num(QStringLiteral("device_id"), 1001) + num(QStringLiteral("program_build"), program)
                            + num(QStringLiteral("geo_map_build"), map) + num(QStringLiteral("lang_id"), 2));
        };
        QCOMPARE(report(230100, 0).status, 200);
        QCOMPARE(report(0, 1300).status, 200);

        // Reports are kept in arrival order with the raw values, zeros included.
        const QList<SimBuildReport> reports = m_server.buildReports();
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0).programBuild, 230100);
        QCOMPARE(reports.at(0).geoMapBuild, 0);
        QCOMPARE(reports.at(1).geoMapBuild, 1300);
        // 0 reports nothing: the first report's program build stays.
        const Reply status = deviceStatus(QStringLiteral("356938035643809"));
        // 230100 survives from the first report although the second sent program_build 0, and 1300
        // comes from the second.
        QCOMPARE(text(status.body, QStringLiteral("programbuild")), QStringLiteral("230100"));
        QCOMPARE(text(status.body, QStringLiteral("geomapbuild")), QStringLiteral("1300"));
    }

    void deviceTypeIsRecorded()
    {
        // The reply is not checked; the test looks only at the stored type and at what a later
        // status call shows.
        call(QStringLiteral("SetDeviceType"), num(QStringLiteral("device_id"), 1001) + num(QStringLiteral("device_type"), 17)
                                                  + num(QStringLiteral("lang_id"), 2));
        QCOMPARE(m_server.device(QStringLiteral("356938035643809")).typeId, 17);
        QCOMPARE(text(deviceStatus(QStringLiteral("356938035643809")).body, QStringLiteral("devicetype_id")),
                 QStringLiteral("17"));
    }

    void onePoiAtATimeThenRemoval()
    {
        // Device 1003 starts without POIs.
        sendOnePoi(1003, QStringLiteral("Pont d'Iéna"), QStringLiteral("48.8600000000"), QStringLiteral("2.2930000000"),
                   -1);
        // The caption holds '&' and '<' so XML escaping on the way in is checked against the
        // stored text.
        sendOnePoi(1003, QStringLiteral("A7 & sortie <12>"), QStringLiteral("45.5000000000"),
                   QStringLiteral("4.8000000000"), 1331200000);
        // Device 1003 has IMEI 356938035643811; stored POIs keep the order they were sent in.
        const QList<SimPoi> stored = m_server.devicePois(QStringLiteral("356938035643811"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).caption, QStringLiteral("A7 & sortie <12>"));
        QCOMPARE(stored.at(1).lat, QStringLiteral("45.5000000000"));
        // The time is stored as text, so -1 stays "-1".
        QCOMPARE(stored.at(0).time, QStringLiteral("-1"));

        const Reply download = getPois(1003, QStringLiteral("d"));
        QCOMPARE(count(download.body, QStringLiteral("element")), 2);
        // text reads the first element, so this is the first POI sent.
        QCOMPARE(text(download.body, QStringLiteral("caption")), QStringLiteral("Pont d'Iéna"));
        // type_lbl carries the poi_type number sent, 48, as its text.
        QCOMPARE(text(download.body, QStringLiteral("type_lbl")), QStringLiteral("48"));

        // With caption removePois the call clears every stored POI of the device instead of adding
        // one.
        sendOnePoi(1003, QStringLiteral("removePois"), QStringLiteral("0.0000000000"), QStringLiteral("0.0000000000"), 48);
        QVERIFY(m_server.devicePois(QStringLiteral("356938035643811")).isEmpty());
        const Reply empty = getPois(1003, QStringLiteral("d"));
        // The reply still has a pois element, empty and without children.
        QCOMPARE(text(empty.body, QStringLiteral("pois")), QStringLiteral(""));
        QCOMPARE(count(empty.body, QStringLiteral("element")), 0);
    }

    void poiWithBadCoordinatesIsRefused()
    {
        // "north" is not a number, so the POI is refused and nothing is stored.
        const Reply reply = sendOnePoi(1003, QStringLiteral("x"), QStringLiteral("north"), QStringLiteral("2.0"), 1);
        QCOMPARE(text(reply.body, QStringLiteral("code")), QStringLiteral("BAD_POI"));
        QVERIFY(m_server.devicePois(QStringLiteral("356938035643811")).isEmpty());
    }

    void poiListIsStored_data()
    {
        QTest::addColumn<QStringList>("items");
        // An empty list must be accepted and store nothing without raising an error.
        QTest::newRow("empty list") << QStringList();
        // 4294967296 is 2^32, one more than the largest unsigned 32-bit value, so it fits in
        // neither int nor unsigned int.
        QTest::newRow("two POIs") << QStringList{ poiItem(QStringLiteral("Rocade"), QStringLiteral("44.8000000000"),
                                                          QStringLiteral("-0.5800000000"), QStringLiteral("4294967296")),
                                                  poiItem(QStringLiteral("Port"), QStringLiteral("43.3000000000"),
                                                          QStringLiteral("5.3700000000"), QStringLiteral("12")) };
    }

    void poiListIsStored()
    {
        QFETCH(QStringList, items);
        const Reply reply = call(QStringLiteral("SendPois"), num(QStringLiteral("device_id"), 1003)
                                                                 + num(QStringLiteral("person_id"), 0)
                                                                 + num(QStringLiteral("lang_id"), 2) + poiList(items));
        QCOMPARE(text(reply.body, QStringLiteral("service")), QStringLiteral("sendPois"));
        QVERIFY(text(reply.body, QStringLiteral("error")).isNull());
        const QList<SimPoi> stored = m_server.devicePois(QStringLiteral("356938035643811"));
        // The stored count equals the number of items sent: 0 or 2.
        QCOMPARE(stored.size(), items.size());
        if (!items.isEmpty()) {
            // The time travels as text: a value beyond 32 bits is kept whole.
            QCOMPARE(stored.at(0).time, QStringLiteral("4294967296"));
            QCOMPARE(stored.at(1).caption, QStringLiteral("Port"));
            // Account 502's listing includes the POIs stored on device 1003, and the count of
            // exactly 2 shows it has no others in the default scenario.
            QCOMPARE(count(getPois(502, QStringLiteral("p")).body, QStringLiteral("element")), 2);
        }
    }

    void movementIsRecorded()
    {
        // Sent to the common services path, with every argument, numbers included, as a string
        // fragment.
        const Reply reply = call(QStringLiteral("roqMovement"),
                                 str(QStringLiteral("person_id"), QStringLiteral("501")) + str(QStringLiteral("code"), QStringLiteral("roq_taxi"))
                                     + str(QStringLiteral("description"), QStringLiteral("taxi-paris"))
                                     + str(QStringLiteral("roqpoints"), QStringLiteral("0")) + str(QStringLiteral("sign"), QStringLiteral("+"))
                                     + str(QStringLiteral("imei"), QStringLiteral("356938035643809"))
                                     + num(QStringLiteral("lang_id"), 2) + str(QStringLiteral("confirm"), QStringLiteral("0")),
                                 commonServices());
        QCOMPARE(text(reply.body, QStringLiteral("service")), QStringLiteral("roqMovement"));
        const QList<SimMovement> movements = m_server.movements();
        // One call records exactly one movement, with its fields kept as the strings sent.
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.at(0).personId, QStringLiteral("501"));
        QCOMPARE(movements.at(0).code, QStringLiteral("roq_taxi"));
        QCOMPARE(movements.at(0).description, QStringLiteral("taxi-paris"));
        QCOMPARE(movements.at(0).sign, QStringLiteral("+"));
        QCOMPARE(movements.at(0).imei, QStringLiteral("356938035643809"));
    }

    void otherNamespaceFromTheScenario()
    {
        // A scenario holding only settings still loads; init restores the default namespace for
        // the next test.
        QVERIFY(m_server.loadScenarioJson(R"({"settings":{"namespace":"urn:other"}})"));
        // The envelope is built with the scenario's namespace, so this request matches what the
        // server now expects.
        const Reply ours = post(m_nam, endpoint(deviceServices()),
                                envelope(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2),
                                         QStringLiteral("urn:other")));
        QCOMPARE(ours.status, 200);
        QVERIFY(ours.body.contains("xmlns:ns1=\"urn:other\""));
        // The helper's envelope uses the default namespace, which this server now rejects with
        // HTTP 500 instead of a SOAP error in a 200 reply.
        QCOMPARE(call(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2)).status, 500);
    }

    void requestLogKeepsEveryArgumentInOrder()
    {
        // The temporary directory and the log file in it are removed when this function returns.
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("requests.jsonl"));
        QVERIFY(m_server.setLogFile(logPath));
        // The spy counts one requestLogged signal for each handled request.
        QSignalSpy logged(&m_server, &SimServer::requestLogged);

        registerDevice(QStringLiteral("claire.durand"), QStringLiteral("pelko-test"), 1002);
        call(QStringLiteral("SendPois"), num(QStringLiteral("device_id"), 1003) + num(QStringLiteral("person_id"), 0)
                                             + num(QStringLiteral("lang_id"), 2)
                                             + poiList({ poiItem(QStringLiteral("A"), QStringLiteral("1.0"),
                                                                 QStringLiteral("2.0"), QStringLiteral("3")) }));
        get(m_nam, m_server.partUrl(QStringLiteral("p"), QStringLiteral("program"), 1));
        // All three requests, the GET included, emitted the signal.
        QCOMPARE(logged.size(), 3);

        const QList<SimRequestRecord> log = m_server.requestLog();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0).path, deviceServices());
        QCOMPARE(log.at(0).httpMethod, QStringLiteral("POST"));
        QCOMPARE(log.at(0).soapMethod, QStringLiteral("RegisterDevice"));
        QStringList names;
        // Each argument is recorded with its name and its xsd type.
        for (const SimSoapArgument &a : log.at(0).arguments)
            names << a.name + QLatin1Char(':') + a.type;
        QCOMPARE(names, strings({ "login:xsd:string", "password:xsd:string", "device_id:xsd:int",
                                      "acquisition_date:xsd:string", "acquisition_place:xsd:string",
                                      "acquisition_country_id:xsd:int", "device_name:xsd:string",
                                      "lang_id:xsd:int" }));
        // Values are logged in full, the password included.
        QCOMPARE(log.at(0).arguments.at(1).value, QStringLiteral("pelko-test"));
        // The fourth SendPois argument is the POI array; items holds one list of fields for each
        // POI, so the fifth field of the only POI is poi_type.
        QCOMPARE(log.at(1).arguments.at(3).type, QStringLiteral("SOAP-ENC:Array"));
        QCOMPARE(log.at(1).arguments.at(3).items.size(), 1);
        QCOMPARE(log.at(1).arguments.at(3).items.at(0).at(4).name, QStringLiteral("poi_type"));
        // A download has no SOAP method, but its HTTP status is still recorded.
        QCOMPARE(log.at(2).httpMethod, QStringLiteral("GET"));
        QVERIFY(log.at(2).soapMethod.isEmpty());
        QCOMPARE(log.at(2).status, 200);

        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds one JSON object per line; trimming the final newline makes the split give
        // exactly three lines.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(first.value(QStringLiteral("soapMethod")).toString(), QStringLiteral("RegisterDevice"));
        QCOMPARE(first.value(QStringLiteral("path")).toString(), deviceServices());
        QCOMPARE(first.value(QStringLiteral("httpMethod")).toString(), QStringLiteral("POST"));
        const QJsonObject login = first.value(QStringLiteral("arguments")).toArray().at(0).toObject();
        QCOMPARE(login.value(QStringLiteral("name")).toString(), QStringLiteral("login"));
        QCOMPARE(login.value(QStringLiteral("type")).toString(), QStringLiteral("xsd:string"));
        QCOMPARE(login.value(QStringLiteral("value")).toString(), QStringLiteral("claire.durand"));
        // Array arguments are written as nested arrays: items, then each POI's fields as objects
        // with a value.
        const QJsonArray items = QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("arguments"))
                                     .toArray().at(3).toObject().value(QStringLiteral("items")).toArray();
        QCOMPARE(items.at(0).toArray().at(0).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("A"));

        // clearLog empties the in-memory log as well.
        m_server.clearLog();
        QVERIFY(m_server.requestLog().isEmpty());
    }

    void twoSimulatorsGetTheirOwnPorts()
    {
        SimServer other;
        // A second server on port 0 receives its own free port.
        QVERIFY(other.start(0));
        QVERIFY(other.port() != m_server.port());
        SimServer clash;
        // Starting on the port the main server already holds must fail and set an error string;
        // both servers are destroyed at the end of this scope.
        QVERIFY(!clash.start(m_server.port()));
        QVERIFY(!clash.errorString().isEmpty());
    }

    void brokenScenarioKeepsTheState_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row is one invalid scenario: broken syntax, a wrong top-level type or a broken
        // cross-reference.
        QTest::newRow("not JSON") << QByteArray("{devices:");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("device without imei") << QByteArray(R"({"devices":[{"device_id":1}]})");
        QTest::newRow("same imei twice")
            << QByteArray(R"({"devices":[{"imei":"1","device_id":1},{"imei":"1","device_id":2}]})");
        QTest::newRow("unknown owner") << QByteArray(R"({"devices":[{"imei":"1","device_id":1,"owner":"x"}]})");
        QTest::newRow("unknown resource name") << QByteArray(R"({"resources":{"p":{"firmware":{"file_name":"f"}}}})");
        // A file name with a folder component, here one that climbs out of the host folder, is
        // refused.
        QTest::newRow("file name with a folder")
            << QByteArray(R"({"resources":{"p":{"program":{"file_name":"../etc/passwd","size":1}}}})");
        // A location that leaves the download host's folder is refused even when the file name
        // itself is plain.
        QTest::newRow("parts outside the host")
            << QByteArray(R"({"resources":{"p":{"program":{"file_name":"a.tar","size":10,"part_size":5,"location":"../x"}}}})");
        // Two resource types with the same file name would share one download path, so the load is
        // refused.
        QTest::newRow("two packages at one path")
            << QByteArray(R"({"resources":{"p":{"program":{"file_name":"a.tar"}},"x":{"program":{"file_name":"a.tar"}}}})");
        // A fault entry whose kind the server does not know fails the whole load.
        QTest::newRow("bad fault") << QByteArray(R"({"faults":["GetPois:explode"]})");
    }

    void brokenScenarioKeepsTheState()
    {
        QFETCH(QByteArray, json);
        // A failed load must set an error string and leave the scenario loaded by init untouched.
        QVERIFY(!m_server.loadScenarioJson(json));
        QVERIFY(!m_server.errorString().isEmpty());
        QVERIFY(m_server.device(QStringLiteral("356938035643809")).isValid());
        // The default device is still registered, so the failed load changed nothing.
        QCOMPARE(text(deviceStatus(QStringLiteral("356938035643809")).body, QStringLiteral("status")), QStringLiteral("r"));
    }

    void shippedScenarioFileLoads()
    {
        // QZM_SIM_SCENARIO_DIR is a string macro joined to the literal at compile time, so the
        // path is fixed at build time.
        QVERIFY2(m_server.loadScenario(QStringLiteral(QZM_SIM_SCENARIO_DIR "/default.json")),
                 qPrintable(m_server.errorString()));
        // The shipped scenario file defines three devices.
        QCOMPARE(m_server.state().devices.size(), 3);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSimSoap)
#include "tst_simsoap.moc"
