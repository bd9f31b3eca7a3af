// The whole self-update against the simulated services and download host: build 96 is
// offered build 97, shows the notice, downloads the package beside itself on "Télécharger
// la dernière version", verifies it with the host's public key from qzm.ini and starts it;
// a failed download is fetched again on "Continuer".
#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "device/os.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "simserver.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <memory>

class TestSelfUpdateSim : public QObject
{
    Q_OBJECT

private slots:
    void newerManagerIsDownloadedVerifiedAndStarted_data();
    void newerManagerIsDownloadedVerifiedAndStarted();
};

void TestSelfUpdateSim::newerManagerIsDownloadedVerifiedAndStarted_data()
{
    QTest::addColumn<bool>("firstAttemptFails");
    QTest::newRow("at once") << false;
    QTest::newRow("after a failed download") << true;
}

void TestSelfUpdateSim::newerManagerIsDownloadedVerifiedAndStarted()
{
    QFETCH(bool, firstAttemptFails);
    SimServer sim;
    QVERIFY(sim.start(0));
    QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
    QJsonObject resources = scenario.value(QStringLiteral("resources")).toObject();
    QJsonObject zu = resources.value(QStringLiteral("p")).toObject();
    QJsonObject manager = zu.value(QStringLiteral("qzm")).toObject();
    manager.insert(QStringLiteral("build"), 97);
    zu.insert(QStringLiteral("qzm"), manager);
    resources.insert(QStringLiteral("p"), zu);
    scenario.insert(QStringLiteral("resources"), resources);
    QVERIFY2(sim.loadScenarioJson(QJsonDocument(scenario).toJson()), qPrintable(sim.errorString()));

    // The key as an installation writes it into qzm.ini: one quoted value with "\n" escapes.
    const QString key
        = QString::fromLatin1(sim.publicKeyPem()).trimmed().replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    TestEnvironment environment(TestEnvironment::WithWindow,
        TestEnvironment::servicesIni(sim.port(), QStringLiteral("manager_public_key=\"%1\\n\"\n").arg(key)));
    QCOMPARE(appContext().settings->managerPublicKey.toLatin1(), sim.publicKeyPem());
    const QString appDir = environment.makeFolder(QStringLiteral("Quorvel Zu Manager"));
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    QStringList started;
    int quits = 0;
    window->startProcess = [&started](const QString &program) {
        started << program;
        return true;
    };
    window->quitApplication = [&quits] { ++quits; };
    WindowDriver driver(window);

    // Start-up of build 96 from QuorvelZuManager.exe: settings, then the start-up requests.
    context.os->readSettings(QDir(appDir).filePath(QStringLiteral("QuorvelZuManager.exe")));
    window->phase = 1;
    window->step = 0;
    window->requestResourceDetails();
    window->runEngine();
    QTRY_VERIFY_WITH_TIMEOUT(context.adminServer->soaprequests == 0 && !window->engineBusy(), 20000);
    QCOMPARE(window->phase, 6);
    QCOMPARE(window->step, 10);
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
        utf8("Cette version d'QuorvelZuManager n'est pas à jour.\nVeuillez la mettre à jour à l'aide du "
             "bouton \"Télécharger la dernière version\""));
    QVERIFY(driver.isShown(QStringLiteral("b_nouvelleVersion")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_nouvelleVersion")));
    QSettings ini(environment.dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("last_build")).toInt(), 96);

    if (firstAttemptFails) {
        QVERIFY(sim.addFault(QStringLiteral("/downloads/QuorvelZuManager.exe:http=500@1")));
        driver.click(QStringLiteral("b_nouvelleVersion"));
        QTRY_VERIFY_WITH_TIMEOUT(window->pendingRequest == 0 && !window->engineBusy(), 20000);
        QCOMPARE(window->phase, 6);
        QCOMPARE(window->step, 6);
        QVERIFY(driver.text(QStringLiteral("l_messages")).startsWith(utf8("Erreur fatale durant le téléchargement")));
        QVERIFY(started.isEmpty());
        QVERIFY(driver.isEnabled(QStringLiteral("b_continuer")));
        driver.click(QStringLiteral("b_continuer"));
    } else {
        driver.click(QStringLiteral("b_nouvelleVersion"));
    }
    const QString package = QDir(appDir).filePath(QStringLiteral("QuorvelZuManager_97.exe"));
    QTRY_COMPARE_WITH_TIMEOUT(started, QStringList({ package }), 30000);
    QCOMPARE(quits, 1);
    QTRY_VERIFY_WITH_TIMEOUT(window->pendingRequest == 0 && !window->engineBusy(), 20000);
    QCOMPARE(window->phase, 6);
    QCOMPARE(window->step, 0);
    QFile downloaded(package);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), sim.packageBytes(QStringLiteral("p"), QStringLiteral("qzm")));
    QVERIFY(downloaded.permissions() & QFileDevice::ExeOwner);
    // Nothing was written into the data directory, where other downloads go.
    QVERIFY(!QFile::exists(environment.dataDir() + QStringLiteral("/QuorvelZuManager.exe")));
}

QTEST_MAIN(TestSelfUpdateSim)
#include "tst_selfupdatesim.moc"
