// What the command line and the program's folder change in a real run of the program: the
// services host of "--soapServer" replaces the one of qzm.ini, the proxy of "--proxy" (or of
// HTTP_PROXY) carries every request, and the English catalogue is the one beside the program.
#include "managerprocess.h"
#include "recordinghttpserver.h"
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QTest>

class TestStartupWiring : public QObject
{
    Q_OBJECT

private slots:
    void soapServerReplacesTheSettingsHost_data();
    void soapServerReplacesTheSettingsHost();
    void proxyCarriesTheRequests_data();
    void proxyCarriesTheRequests();
    void catalogueBesideTheProgram_data();
    void catalogueBesideTheProgram();
};

namespace {

constexpr int runTimeoutMs = 60000;
// Where the engine rests once the start-up requests are answered and no device is found.
const QString noDeviceRest = QStringLiteral("Loop for phase 6 step 2 pendingRequest 0 soaprequests 0");
// Where it rests when the services do not answer.
const QString failureRest = QStringLiteral("Loop for phase 6 step 7 pendingRequest 0 soaprequests 0");

// Waits until the engine of manager rests at either position; false after the timeout.
bool waitForRest(const ManagerProcess &manager)
{
    QDeadlineTimer deadline(runTimeoutMs);
    while (!deadline.hasExpired()) {
        const QString log = manager.log();
        if (log.contains(noDeviceRest) || log.contains(failureRest))
            return true;
        QTest::qWait(50);
    }
    return false;
}
// A services host that no resolver knows: only a proxy can carry a request to it.
const QString unknownHost = QStringLiteral("http://ws.quorvel.invalid");
const QByteArray unavailable = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The SOAP methods named by the bodies of recorded requests.
QStringList methodsOf(const QList<RecordingHttpServer::Request> &requests)
{
    QStringList methods;
    for (const RecordingHttpServer::Request &request : requests) {
        for (const char *method : {"GetCountries", "GetResourceDetail_lang"}) {
            const QByteArray name(method);
            if (request.body.contains(QByteArray(name + ' ')) || request.body.contains(QByteArray(name + '>')))
                methods << QLatin1String(method);
        }
    }
    return methods;
}

// text with %1 and %2 replaced by the ports of two servers.
QString withPorts(QString text, quint16 first, quint16 second = 0)
{
    return text.replace(QLatin1String("%1"), QString::number(first)).replace(QLatin1String("%2"), QString::number(second));
}

QString requestLines(const QList<RecordingHttpServer::Request> &requests)
{
    QStringList lines;
    for (const RecordingHttpServer::Request &request : requests)
        lines << QString::fromLatin1(request.requestLine);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TestStartupWiring::soapServerReplacesTheSettingsHost_data()
{
    QTest::addColumn<QStringList>("arguments");

    // %1: the simulator's port.
    const QString sim = QStringLiteral("http://127.0.0.1:%1");
    QTest::newRow("--soapServer url") << QStringList{QStringLiteral("--soapServer"), sim};
    QTest::newRow("--soapServer=url") << QStringList{QStringLiteral("--soapServer=") + sim};
    QTest::newRow("-s url") << QStringList{QStringLiteral("-s"), sim};
    QTest::newRow("host and port without scheme") << QStringList{QStringLiteral("--soapServer"), QStringLiteral("127.0.0.1:%1")};
}

void TestStartupWiring::soapServerReplacesTheSettingsHost()
{
    QFETCH(QStringList, arguments);

    ManagerProcess manager;
    SimProcess sim(manager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/requests.jsonl"));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // The host of qzm.ini records whatever reaches it.
    RecordingHttpServer settingsHost;
    settingsHost.canned = unavailable;
    QVERIFY(settingsHost.start());
    manager.writeSettings(settingsHost.url(QString()).toString(), manager.makeFolder(QStringLiteral("volume")));

    for (QString &argument : arguments)
        argument = withPorts(argument, sim.port());
    QVERIFY(manager.start(arguments));
    QVERIFY2(waitForRest(manager), qPrintable(manager.errors()));
    manager.kill();

    // Every start-up request went to the command line's host, none to the settings' one.
    const QStringList methods = sim.soapMethods();
    QCOMPARE(methods.count(QStringLiteral("GetCountries")), 1);
    QCOMPARE(methods.count(QStringLiteral("GetResourceDetail_lang")), 3);
    QVERIFY2(settingsHost.requests.isEmpty(), qPrintable(requestLines(settingsHost.requests)));
    QVERIFY(manager.log().contains(noDeviceRest));
}

void TestStartupWiring::proxyCarriesTheRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");

    // %1: the proxy that must carry the requests; %2: one that must see none.
    const QString proxy = QStringLiteral("http://127.0.0.1:%1");
    const QString other = QStringLiteral("http://127.0.0.1:%2");
    QTest::newRow("--proxy url") << QStringList{QStringLiteral("--proxy"), proxy} << QString();
    QTest::newRow("--proxy=url") << QStringList{QStringLiteral("--proxy=") + proxy} << QString();
    QTest::newRow("-p url") << QStringList{QStringLiteral("-p"), proxy} << QString();
    QTest::newRow("HTTP_PROXY") << QStringList() << proxy;
    QTest::newRow("option before HTTP_PROXY") << QStringList{QStringLiteral("--proxy"), proxy} << other;
    QTest::newRow("empty option takes HTTP_PROXY") << QStringList{QStringLiteral("--proxy"), QString()} << proxy;
}

void TestStartupWiring::proxyCarriesTheRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);

    // The network stack goes straight to loopback addresses and "localhost" whatever the
    // proxy, so the services are named by a host that does not resolve: a request can only
    // leave through the proxy, which sees the whole URL in its request line.
    RecordingHttpServer proxy;
    proxy.canned = unavailable;
    QVERIFY(proxy.start());
    RecordingHttpServer other;
    other.canned = unavailable;
    QVERIFY(other.start());
    ManagerProcess manager;
    manager.writeSettings(unknownHost, manager.makeFolder(QStringLiteral("volume")));
    for (QString &argument : arguments)
        argument = withPorts(argument, proxy.port(), other.port());
    if (!environment.isEmpty())
        manager.setVariable(QStringLiteral("HTTP_PROXY"), withPorts(environment, proxy.port(), other.port()));

    QVERIFY(manager.start(arguments));
    QVERIFY2(waitForRest(manager), qPrintable(manager.errors()));
    manager.kill();

    // The start-up requests, in the absolute form a proxy is asked with.
    QVERIFY2(!proxy.requests.isEmpty(), qPrintable(manager.log()));
    for (const RecordingHttpServer::Request &request : proxy.requests) {
        const QByteArray start = QByteArray("POST ") + unknownHost.toLatin1();
        QVERIFY2(request.requestLine.startsWith(QByteArray(start + ':')) || request.requestLine.startsWith(QByteArray(start + '/')),
                 request.requestLine.constData());
        QVERIFY2(request.requestLine.contains("/people/ws/r/deviceservices"), request.requestLine.constData());
    }
    const QStringList methods = methodsOf(proxy.requests);
    QCOMPARE(methods.count(QStringLiteral("GetCountries")), 1);
    QCOMPARE(methods.count(QStringLiteral("GetResourceDetail_lang")), 3);
    QVERIFY2(other.requests.isEmpty(), qPrintable(requestLines(other.requests)));
}

void TestStartupWiring::catalogueBesideTheProgram_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inStartFolder");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("translatorLine");

    const QString english = QStringLiteral("Message shown: Problem connecting to the server or processing the request.");
    const QString french = QStringLiteral("Message shown: Problème de connexion au serveur ou dans le traitement de la requete.");
    const QString notLoaded = QStringLiteral("Translator not loaded\n");
    QTest::newRow("English owner, catalogue beside") << true << false << QStringLiteral("en_US.UTF-8") << english << QString();
    QTest::newRow("English owner, no catalogue") << false << false << QStringLiteral("en_US.UTF-8") << french << notLoaded;
    // The folder the program is started from is not where the catalogue is looked for.
    QTest::newRow("English owner, catalogue in the start folder only")
        << false << true << QStringLiteral("en_US.UTF-8") << french << notLoaded;
    QTest::newRow("French owner, catalogue beside") << true << false << QStringLiteral("fr_FR.UTF-8") << french
                                                    << QStringLiteral("Translator not loaded: the owner reads French");
}

void TestStartupWiring::catalogueBesideTheProgram()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, inStartFolder);
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(QString, translatorLine);

    ManagerProcess manager;
    manager.runFromOwnFolder(besideProgram);
    const QString startFolder = manager.makeFolder(QStringLiteral("start"));
    if (inStartFolder)
        QVERIFY(QFile::copy(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm"), startFolder + QStringLiteral("/qzm_en.qm")));
    manager.setWorkingDirectory(startFolder);
    manager.setLanguage(language);
    // Services that do not answer: the owner is told so, in the owner's language.
    manager.writeSettings(QStringLiteral("http://127.0.0.1:9"), manager.makeFolder(QStringLiteral("volume")));

    QVERIFY(manager.start());
    QVERIFY2(waitForRest(manager), qPrintable(manager.errors()));
    manager.kill();
    const QString log = manager.log();
    QVERIFY2(log.contains(shown), qPrintable(log));
    if (translatorLine.isEmpty())
        QVERIFY2(!log.contains(QLatin1String("Translator not loaded")), qPrintable(log));
    else
        QVERIFY2(log.contains(translatorLine), qPrintable(log));
}

QTEST_GUILESS_MAIN(TestStartupWiring)
#include "tst_startupwiring.moc"
