// Start-up of the real program: exit statuses of the command line and the data directory,
// and the choice of the proxy.
#include "app/startup.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void uncreatableDataDirectory();
    void proxyChoice_data();
    void proxyChoice();
};

namespace {

struct Run
{
    int exitCode = -1;
    QString errors;
};

Run runProgram(const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("HTTP_PROXY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QZM_BIN_DIR "/QuorvelZuManager"), arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

void TestStartup::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");

    const QString usage = QStringLiteral("; \"options: \n-h/--help: ; \n-s/--soapServer: url for soap server; "
                                         "\n-p/--proxy: url for proxy; \"");
    QTest::newRow("long help") << QStringList{QStringLiteral("--help")} << 0 << usage;
    QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << 0 << usage;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 0 << QStringLiteral("Unknown option --bogus");
    QTest::newRow("unknown usage") << QStringList{QStringLiteral("-x")} << 0 << usage;
    QTest::newRow("missing value") << QStringList{QStringLiteral("--proxy")} << 0
                                   << QStringLiteral("Expected an argument after 'proxy' option");
    QTest::newRow("lone double dash") << QStringList{QStringLiteral("--")} << 2
                                      << QStringLiteral("'--' feature not supported, yet");
}

void TestStartup::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);

    QTemporaryDir home;
    const Run run = runProgram(arguments, home.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(warning), qPrintable(run.errors));
    // Nothing was created: the program ended before the data directory step.
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/quorvel")));
}

void TestStartup::uncreatableDataDirectory()
{
    QTemporaryDir folder;
    // A home that is a plain file: no folder can be created below it.
    const QString home = folder.path() + QStringLiteral("/home-file");
    QFile file(home);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const Run run = runProgram({}, home);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("cannot create")), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(home + QStringLiteral("/quorvel")), qPrintable(run.errors));
}

void TestStartup::proxyChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const int http = QNetworkProxy::HttpProxy;
    const int none = QNetworkProxy::DefaultProxy;
    QTest::newRow("option wins") << QStringLiteral("http://opt.example:3128") << QByteArray("http://env.example:8000")
                                 << http << QStringLiteral("opt.example") << 3128;
    QTest::newRow("empty option takes environment") << QString() << QByteArray("http://env.example:8000") << http
                                                    << QStringLiteral("env.example") << 8000;
    QTest::newRow("neither") << QString() << QByteArray() << none << QString() << 0;
    QTest::newRow("credentials not used") << QStringLiteral("http://user:secret@opt.example:81") << QByteArray()
                                          << http << QStringLiteral("opt.example") << 81;
    QTest::newRow("no port uses 8080") << QStringLiteral("http://opt.example") << QByteArray() << http
                                       << QStringLiteral("opt.example") << 8080;
    // Not a URL with a host: the scheme is needed.
    QTest::newRow("host:port ignored") << QStringLiteral("proxy.example:3128") << QByteArray() << none << QString() << 0;
    QTest::newRow("address:port ignored") << QStringLiteral("127.0.0.1:3128") << QByteArray() << none << QString() << 0;
    QTest::newRow("invalid url ignored") << QStringLiteral("http://exa mple:x") << QByteArray() << none << QString() << 0;
}

void TestStartup::proxyChoice()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, environment);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);

    const QNetworkProxy proxy = proxyFor(option, environment);
    QCOMPARE(int(proxy.type()), type);
    if (type == QNetworkProxy::HttpProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), port);
        QVERIFY(proxy.user().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
