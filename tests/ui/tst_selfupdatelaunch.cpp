// The start of a downloaded manager (3/300): only a package whose digest matches and whose
// detached signature, fetched beside it from the download host, verifies against the
// configured key is made executable and started; any other stays where it is, with a
// message saying where and why.
#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "device/os.h"
#include "download/resource.h"
#include "logcapture.h"
#include "managerscenario.h"
#include "recordinghttpserver.h"
#include "simserver.h"
#include "simsigner.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

const QString packageName = QStringLiteral("QuorvelZuManager_97.exe");

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

class TestSelfUpdateLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void verifiedPackageStarts();
    void refusedPackage_data();
    void refusedPackage();
    void verifiedScriptReallyStarts();
    void hostileNameIsNotDownloaded();

private:
    // The package laid in the application directory as the download engine leaves it, the
    // descriptor pointing at hostUrl, and the window at 3/300.
    void prepare(const QByteArray &bytes, const QByteArray &md5, const QString &hostUrl, const QByteArray &key);
    // The launch step runs; answers once nothing is in flight any more.
    void launch();
    int signatureRequests() const;
    QString packagePath() const { return QDir(m_appDir).filePath(packageName); }

    SimServer m_sim;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<WindowDriver> m_driver;
    QString m_appDir;
    std::function<bool(const QString &)> m_realStart;
    QStringList m_started;
    int m_quits = 0;
    bool m_startSucceeds = true;
};

void TestSelfUpdateLaunch::init()
{
    QVERIFY(m_sim.start(0));
    // The packages here are offered and signed as build 97.
    QVERIFY2(m_sim.loadScenarioJson(scenarioOfferingManager(97)), qPrintable(m_sim.errorString()));
    m_sim.clearFaults();
    m_sim.clearLog();
    m_environment = std::make_unique<TestEnvironment>();
    m_appDir = m_environment->makeFolder(QStringLiteral("Quorvel Zu Manager"));
    DeviceManager *window = appContext().window;
    m_driver = std::make_unique<WindowDriver>(window);
    m_started.clear();
    m_quits = 0;
    m_startSucceeds = true;
    m_realStart = window->startProcess;
    window->startProcess = [this](const QString &program) {
        m_started << program;
        return m_startSucceeds;
    };
    window->quitApplication = [this] { ++m_quits; };
}

void TestSelfUpdateLaunch::cleanup()
{
    m_driver.reset();
    m_environment.reset();
    m_sim.stop();
}

void TestSelfUpdateLaunch::prepare(
    const QByteArray &bytes, const QByteArray &md5, const QString &hostUrl, const QByteArray &key)
{
    QFile file(packagePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    Resource *manager = appContext().managerResource;
    manager->file_name = QStringLiteral("QuorvelZuManager.exe");
    manager->build_number = 97;
    manager->host_url = hostUrl;
    manager->md5 = md5;
    manager->downloadFile.setFileName(packagePath());
    appContext().settings->managerPublicKey = QString::fromUtf8(key);
    DeviceManager *window = appContext().window;
    m_driver->button(QStringLiteral("b_nouvelleVersion"))->setEnabled(true);
    appContext().workflow->moveTo(3, 300);
}

void TestSelfUpdateLaunch::launch()
{
    DeviceManager *window = appContext().window;
    window->runEngine();
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 0, 20000);
    QVERIFY(!window->checkingNewManager());
    QVERIFY(m_driver->isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(m_driver->isEnabled(QStringLiteral("b_autreAppareil")));
}

int TestSelfUpdateLaunch::signatureRequests() const
{
    int count = 0;
    for (const SimRequestRecord &record : m_sim.requestLog())
        count += record.path == QLatin1String("/downloads/QuorvelZuManager.exe.sig") ? 1 : 0;
    return count;
}

void TestSelfUpdateLaunch::verifiedPackageStarts()
{
    const QByteArray bytes = m_sim.packageBytes(QStringLiteral("p"), QStringLiteral("qzm"));
    prepare(bytes, md5Hex(bytes), m_sim.baseUrl().toString() + QStringLiteral("/downloads"), m_sim.publicKeyPem());
    QVERIFY(!(QFile::permissions(packagePath()) & QFileDevice::ExeOwner));

    DeviceManager *window = appContext().window;
    window->runEngine();
    // The engine waits for the signature; nothing starts the check a second time.
    QCOMPARE(appContext().workflow->pendingRequest, 1);
    QVERIFY(window->checkingNewManager());
    window->runEngine();
    window->launchNewManager();
    m_driver->click(QStringLiteral("b_nouvelleVersion"));
    QVERIFY(m_started.isEmpty());

    launch();
    QCOMPARE(signatureRequests(), 1);
    QCOMPARE(m_started, QStringList({ packagePath() }));
    QCOMPARE(m_quits, 1);
#ifndef Q_OS_WIN
    QVERIFY(QFile::permissions(packagePath()) & QFileDevice::ExeOwner);
#endif
}

void TestSelfUpdateLaunch::refusedPackage_data()
{
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<bool>("digestMatches");
    QTest::addColumn<bool>("keyConfigured");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");

    const QString unverified
        = utf8("La nouvelle version de QuorvelZuManager n'a pas été lancée : son origine n'a pas pu "
               "être vérifiée (%1).\nLe fichier téléchargé est conservé dans %2");
    const QString unverifiedEnglish = QStringLiteral("The new version of QuorvelZuManager was not started: its origin "
                                                     "could not be verified (%1).\nThe downloaded file is kept in %2");
    QTest::newRow("tampered package, digest made to match")
        << true << true << true << QString() << true << 1 << unverified.arg(QStringLiteral("signature invalide"))
        << unverifiedEnglish.arg(QStringLiteral("invalid signature"));
    QTest::newRow("signature missing on the host")
        << false << true << true << QStringLiteral("/downloads/QuorvelZuManager.exe.sig:http=404") << true << 1
        << unverified.arg(QStringLiteral("signature introuvable"))
        << unverifiedEnglish.arg(QStringLiteral("signature not found"));
    QTest::newRow("no key configured") << false << true << false << QString() << true << 0
                                       << unverified.arg(utf8("aucune clé de vérification n'est configurée"))
                                       << unverifiedEnglish.arg(QStringLiteral("no verification key is configured"));
    QTest::newRow("digest does not match")
        << false << false << true << QString() << true << 0
        << utf8("La nouvelle version de QuorvelZuManager n'a pas été lancée : le fichier téléchargé est "
                "endommagé.\nIl est conservé dans %1")
        << QStringLiteral("The new version of QuorvelZuManager was not started: the downloaded file is "
                          "damaged.\nIt is kept in %1");
    QTest::newRow("verified but the system cannot start it")
        << false << true << true << QString() << false << 1
        << utf8("La nouvelle version de QuorvelZuManager n'a pas pu être démarrée.\nLe fichier téléchargé est "
                "conservé dans %1")
        << QStringLiteral("The new version of QuorvelZuManager could not be started.\nThe downloaded file is "
                          "kept in %1");
}

void TestSelfUpdateLaunch::refusedPackage()
{
    QFETCH(bool, tampered);
    QFETCH(bool, digestMatches);
    QFETCH(bool, keyConfigured);
    QFETCH(QString, fault);
    QFETCH(bool, startSucceeds);
    QFETCH(int, fetches);
    QFETCH(QString, french);
    QFETCH(QString, english);

    QByteArray bytes = m_sim.packageBytes(QStringLiteral("p"), QStringLiteral("qzm"));
    if (tampered)
        bytes[1000] = char(bytes[1000] ^ 0x20);
    if (!fault.isEmpty())
        QVERIFY(m_sim.addFault(fault));
    m_startSucceeds = startSucceeds;
    const QByteArray md5 = digestMatches ? md5Hex(bytes) : QByteArray(32, '0');
    const QByteArray key = keyConfigured ? m_sim.publicKeyPem() : QByteArray();
    const QString hostUrl = m_sim.baseUrl().toString() + QStringLiteral("/downloads");

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm")));
    for (const QString &expected : { french, english }) {
        if (expected == english)
            QCoreApplication::installTranslator(&translator);
        prepare(bytes, md5, hostUrl, key);
        // A package of the same name may have been made executable before.
        QFile::setPermissions(packagePath(), QFile::permissions(packagePath()) | QFileDevice::ExeOwner);
        LogCapture capture;
        launch();
        QVERIFY(LogCapture::lines().contains(QStringLiteral("new qzm not launched")));
        QCOMPARE(m_driver->text(QStringLiteral("l_messages")), expected.arg(QDir::toNativeSeparators(packagePath())));
        QVERIFY(!m_driver->isEnabled(QStringLiteral("b_nouvelleVersion")));
        QCOMPARE(m_quits, 0);
        QFile kept(packagePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
#ifndef Q_OS_WIN
        // Only a package that passed its checks may be left executable.
        QCOMPARE(bool(QFile::permissions(packagePath()) & QFileDevice::ExeOwner), !startSucceeds);
#endif
    }
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(signatureRequests(), 2 * fetches);
    QCOMPARE(m_started.size(), startSucceeds ? 0 : 2);
    QCOMPARE(QDir(m_appDir).entryList(QDir::Files), QStringList({ packageName }));
}

void TestSelfUpdateLaunch::verifiedScriptReallyStarts()
{
#ifdef Q_OS_WIN
    QSKIP("the package is a shell script");
#endif
    // The real detached start: a script, signed by a key of this test, served with its
    // signature by a local host, leaves a mark when it runs.
    const QString mark = m_environment->makeFolder(QStringLiteral("marks")) + QStringLiteral("/started");
    const QByteArray script = "#!/bin/sh\necho \"started from $0\" > '" + mark.toUtf8() + "'\n";
    SimSigner maker;
    QString error;
    QVERIFY2(maker.generate(&error), qPrintable(error));
    const QByteArray signature = maker.sign("QZM-PACKAGE-1\nQuorvelZuManager.exe\n97\n"
        + QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex() + "\n");
    RecordingHttpServer host;
    host.canned = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(signature.size())
        + "\r\nConnection: close\r\n\r\n" + signature;
    QVERIFY(host.start());

    DeviceManager *window = appContext().window;
    window->startProcess = m_realStart;
    prepare(script, md5Hex(script), host.url(QStringLiteral("/downloads")).toString(), maker.publicKeyPem());
    QVERIFY(!(QFile::permissions(packagePath()) & QFileDevice::ExeOwner));
    launch();

    QCOMPARE(host.requests.size(), 1);
    QCOMPARE(host.requests.first().requestLine, QByteArray("GET /downloads/QuorvelZuManager.exe.sig HTTP/1.1"));
    auto markText = [&mark] {
        QFile marked(mark);
        return marked.open(QIODevice::ReadOnly) ? marked.readAll() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(markText(), "started from " + packagePath().toUtf8() + "\n", 20000);
    QCOMPARE(m_quits, 1);
}

void TestSelfUpdateLaunch::hostileNameIsNotDownloaded()
{
    AppContext &context = appContext();
    context.os->readSettings(QDir(m_appDir).filePath(QStringLiteral("QuorvelZuManager.exe")));
    Resource *manager = context.managerResource;
    manager->file_name = QStringLiteral("../QuorvelZuManager.exe");
    manager->build_number = 97;
    manager->prepareSelfUpdate();
    DeviceManager *window = context.window;
    appContext().workflow->moveTo(6, 10);
    window->runEngine();
    QVERIFY(m_driver->isEnabled(QStringLiteral("b_nouvelleVersion")));

    m_driver->click(QStringLiteral("b_nouvelleVersion"));
    QCOMPARE(m_driver->text(QStringLiteral("l_messages")),
        utf8("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
             "Contactez le support au 0 899 555 014"));
    QVERIFY(!m_driver->isEnabled(QStringLiteral("b_nouvelleVersion")));
    QCOMPARE(appContext().workflow->pendingRequest, 0);
    QCOMPARE(QDir(m_appDir).entryList(QDir::Files), QStringList());
    QVERIFY(!QFile::exists(m_environment->home() + QStringLiteral("/QuorvelZuManager_97.exe")));
}

QTEST_MAIN(TestSelfUpdateLaunch)
#include "tst_selfupdatelaunch.moc"
