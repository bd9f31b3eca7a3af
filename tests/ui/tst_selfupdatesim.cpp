// The whole self-update against the simulated services and download host: build 96 is
// offered build 97, shows the notice, downloads the package beside itself on "Télécharger
// la dernière version", verifies it with the key installed beside the program and starts
// it; a failed download is fetched again on "Continuer". Only a signature of the offered
// name, build and bytes by the installed key starts anything; a key in qzm.ini starts nothing.
// A program folder that cannot be written is left to the system's package manager.
#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "device/os.h"
#include "download/managerkey.h"
#include "download/resource.h"
#include "managerscenario.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "simserver.h"
#include "simsigner.h"
#include "tmpfsmount.h"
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
    void onlyTheRightSignatureStarts_data();
    void onlyTheRightSignatureStarts();
    void readOnlyProgramFolderDownloadsNothing();
    void hostileManagerNames_data();
    void hostileManagerNames();
};

namespace {

// The key as an installation lays it beside the program.
void installKey(const QString &programDir, const QByteArray &pem)
{
    QFile key(ManagerKey::path(programDir));
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(key.write(pem), pem.size());
}

// Start-up of build 96 from executable in programDir, up to the notice of a newer manager.
void startUntilNotice(const QString &programDir, const QString &executable = QStringLiteral("QuorvelZuManager.exe"))
{
    AppContext &context = appContext();
    context.settings->managerPublicKey = QString::fromLatin1(ManagerKey::read(programDir));
    context.os->readSettings(QDir(programDir).filePath(executable));
    DeviceManager *window = context.window;
    appContext().workflow->moveTo(1, 0);
    window->requestResourceDetails();
    window->runEngine();
    QTRY_VERIFY_WITH_TIMEOUT(context.adminServer->soaprequests == 0 && !window->engineBusy(), 20000);
    const QString notice = WindowDriver(window).text(QStringLiteral("l_messages"));
    QVERIFY2(notice.startsWith(utf8("Cette version d'QuorvelZuManager n'est pas à jour.\n")), qPrintable(notice));
}

} // namespace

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
    QVERIFY2(sim.loadScenarioJson(scenarioOfferingManager(97)), qPrintable(sim.errorString()));

    TestEnvironment environment(TestEnvironment::WithWindow, TestEnvironment::servicesIni(sim.port()));
    const QString appDir = environment.makeFolder(QStringLiteral("Quorvel Zu Manager"));
    installKey(appDir, sim.publicKeyPem());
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

    startUntilNotice(appDir);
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
        QTRY_VERIFY_WITH_TIMEOUT(appContext().workflow->pendingRequest == 0 && !window->engineBusy(), 20000);
        QVERIFY(driver.text(QStringLiteral("l_messages")).startsWith(utf8("Erreur fatale durant le téléchargement")));
        QVERIFY(started.isEmpty());
        QVERIFY(driver.isEnabled(QStringLiteral("b_continuer")));
        QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
        driver.click(QStringLiteral("b_continuer"));
    } else {
        driver.click(QStringLiteral("b_nouvelleVersion"));
    }
    const QString package = QDir(appDir).filePath(QStringLiteral("QuorvelZuManager_97.exe"));
    QTRY_COMPARE_WITH_TIMEOUT(started, QStringList({ package }), 30000);
    QCOMPARE(quits, 1);
    QTRY_VERIFY_WITH_TIMEOUT(appContext().workflow->pendingRequest == 0 && !window->engineBusy(), 20000);
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
    QFile downloaded(package);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), sim.packageBytes(QStringLiteral("p"), QStringLiteral("qzm")));
    QVERIFY(downloaded.permissions() & QFileDevice::ExeOwner);
    // Nothing was written into the data directory, where other downloads go.
    QVERIFY(!QFile::exists(environment.dataDir() + QStringLiteral("/QuorvelZuManager.exe")));
}

void TestSelfUpdateSim::onlyTheRightSignatureStarts_data()
{
    QTest::addColumn<QJsonObject>("signedFor");
    QTest::addColumn<QString>("installedKey"); // "simulator", "other" or "" (none)
    QTest::addColumn<bool>("keyInSettingsFile");
    QTest::addColumn<QString>("reason"); // empty: the new manager starts

    QTest::newRow("offered name and build, installed key")
        << QJsonObject() << QStringLiteral("simulator") << false << QString();
    QTest::newRow("signed for an older build")
        << QJsonObject{ { QStringLiteral("signed_build"), 96 } } << QStringLiteral("simulator") << false
        << QStringLiteral("signature invalide");
    QTest::newRow("signed under another name")
        << QJsonObject{ { QStringLiteral("signed_file_name"), QStringLiteral("QuorvelZuManager-x.exe") } }
        << QStringLiteral("simulator") << false << QStringLiteral("signature invalide");
    QTest::newRow("another key installed")
        << QJsonObject() << QStringLiteral("other") << false << QStringLiteral("signature invalide");
    QTest::newRow("key only in qzm.ini")
        << QJsonObject() << QString() << true << utf8("aucune clé de vérification n'est configurée");
    QTest::newRow("key in qzm.ini, another installed")
        << QJsonObject() << QStringLiteral("other") << true << QStringLiteral("signature invalide");
}

void TestSelfUpdateSim::onlyTheRightSignatureStarts()
{
    QFETCH(QJsonObject, signedFor);
    QFETCH(QString, installedKey);
    QFETCH(bool, keyInSettingsFile);
    QFETCH(QString, reason);

    SimServer sim;
    QVERIFY(sim.start(0));
    QVERIFY2(sim.loadScenarioJson(scenarioOfferingManager(97, signedFor)), qPrintable(sim.errorString()));
    // The key as it used to be written into qzm.ini: one quoted value with "\n" escapes.
    const QString iniKey = QString::fromLatin1(sim.publicKeyPem()).trimmed().replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    TestEnvironment environment(TestEnvironment::WithWindow,
        TestEnvironment::servicesIni(sim.port(),
            keyInSettingsFile ? QStringLiteral("manager_public_key=\"%1\\n\"\n").arg(iniKey) : QString()));
    const QString appDir = environment.makeFolder(QStringLiteral("Quorvel Zu Manager"));
    if (installedKey == QLatin1String("simulator")) {
        installKey(appDir, sim.publicKeyPem());
    } else if (installedKey == QLatin1String("other")) {
        SimSigner other;
        QString error;
        QVERIFY2(other.generate(&error), qPrintable(error));
        installKey(appDir, other.publicKeyPem());
    }
    DeviceManager *window = appContext().window;
    QStringList started;
    window->startProcess = [&started](const QString &program) {
        started << program;
        return true;
    };
    window->quitApplication = [] {};
    WindowDriver driver(window);
    // qzm.ini is written by the manager and by whoever answers in place of the services.
    QVERIFY(appContext().settings->managerPublicKey.isEmpty());

    startUntilNotice(appDir);
    driver.click(QStringLiteral("b_nouvelleVersion"));
    const QString package = QDir(appDir).filePath(QStringLiteral("QuorvelZuManager_97.exe"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(package) && appContext().workflow->pendingRequest == 0 && !window->engineBusy()
                                 && appContext().workflow->phase == 6 && appContext().workflow->step == 0,
        30000);
    QFile downloaded(package);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), sim.packageBytes(QStringLiteral("p"), QStringLiteral("qzm")));
    if (reason.isEmpty()) {
        QCOMPARE(started, QStringList({ package }));
        QVERIFY(downloaded.permissions() & QFileDevice::ExeOwner);
        return;
    }
    QVERIFY(started.isEmpty());
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
        utf8("La nouvelle version de QuorvelZuManager n'a pas été lancée : son origine n'a pas pu être vérifiée "
             "(%1).\nLe fichier téléchargé est conservé dans %2")
            .arg(reason, QDir::toNativeSeparators(package)));
    // The refused package stays for support, not executable.
    QVERIFY(!(downloaded.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                           | QFileDevice::ExeOther)));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_nouvelleVersion")));
}

void TestSelfUpdateSim::readOnlyProgramFolderDownloadsNothing()
{
    SimServer sim;
    QVERIFY(sim.start(0));
    QVERIFY2(sim.loadScenarioJson(scenarioOfferingManager(97)), qPrintable(sim.errorString()));
    TestEnvironment environment(TestEnvironment::WithWindow, TestEnvironment::servicesIni(sim.port()));
    const QString appDir = environment.makeFolder(QStringLiteral("quorvelzumanager"));
    installKey(appDir, sim.publicKeyPem());
    ReadOnlySwitch readOnly(appDir);
    if (!readOnly.isMounted())
        QSKIP(qPrintable(readOnly.failure()));
    QVERIFY2(readOnly.setReadOnly(true), qPrintable(readOnly.failure()));
    WindowDriver driver(appContext().window);

    startUntilNotice(appDir);
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
        utf8("Cette version d'QuorvelZuManager n'est pas à jour.\nVeuillez la mettre à jour avec le gestionnaire de "
             "paquets de votre système."));
    QVERIFY(!driver.isShown(QStringLiteral("b_nouvelleVersion")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(appContext().managerResource->downloadFile.fileName().isEmpty());
    for (const SimRequestRecord &record : sim.requestLog())
        QVERIFY2(!record.path.startsWith(QLatin1String("/downloads/")), qPrintable(record.path));
    QCOMPARE(QDir(appDir).entryList(QDir::Files), QStringList({ QStringLiteral("manager-key.pem") }));
}

void TestSelfUpdateSim::hostileManagerNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("executable");

    const QString installed = QStringLiteral("QuorvelZuManager.exe");
    QTest::newRow("settings one folder up") << QStringLiteral("../qzm.ini") << installed;
    QTest::newRow("backslashes") << QStringLiteral("..\\QuorvelZuManager.exe") << installed;
    QTest::newRow("absolute path") << QStringLiteral("/tmp/QuorvelZuManager.exe") << installed;
    // Offered as build 97, "QuorvelZuManager" is kept as "QuorvelZuManager_97": the running program.
    QTest::newRow("the running executable") << QStringLiteral("QuorvelZuManager") << QStringLiteral("QuorvelZuManager_97");
    QTest::newRow("the running executable, other case")
        << QStringLiteral("quorvelzumanager") << QStringLiteral("QuorvelZuManager_97");
}

void TestSelfUpdateSim::hostileManagerNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, executable);

    SimServer sim;
    QVERIFY(sim.start(0));
    QVERIFY2(sim.loadScenarioJson(scenarioOfferingManager(97)), qPrintable(sim.errorString()));
    // The scenario itself refuses such names: they are put into the loaded state.
    for (SimResource &resource : sim.state().resources) {
        if (resource.name == QLatin1String("qzm"))
            resource.fileName = fileName;
    }
    TestEnvironment environment(TestEnvironment::WithWindow, TestEnvironment::servicesIni(sim.port()));
    const QString appDir = environment.makeFolder(QStringLiteral("Quorvel Zu Manager"));
    installKey(appDir, sim.publicKeyPem());
    const QByteArray program("the running manager");
    QFile running(QDir(appDir).filePath(executable));
    QVERIFY(running.open(QIODevice::WriteOnly));
    running.write(program);
    running.close();
    DeviceManager *window = appContext().window;
    QStringList started;
    window->startProcess = [&started](const QString &path) {
        started << path;
        return true;
    };
    window->quitApplication = [] {};
    WindowDriver driver(window);

    startUntilNotice(appDir, executable);
    QVERIFY(appContext().managerResource->downloadFile.fileName().isEmpty());
    driver.click(QStringLiteral("b_nouvelleVersion"));
    QTRY_VERIFY_WITH_TIMEOUT(appContext().workflow->pendingRequest == 0 && !window->engineBusy(), 20000);

    QCOMPARE(driver.text(QStringLiteral("l_messages")),
        utf8("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
             "Contactez le support au 0 899 555 014"));
    QVERIFY(started.isEmpty());
    for (const SimRequestRecord &record : sim.requestLog())
        QVERIFY2(!record.path.startsWith(QLatin1String("/downloads/")), qPrintable(record.path));
    QVERIFY(running.open(QIODevice::ReadOnly));
    QCOMPARE(running.readAll(), program);
    QCOMPARE(QDir(appDir).entryList(QDir::Files), QStringList({ QStringLiteral("manager-key.pem"), executable }));
    // The start-up records the running manager, and nothing of the offered package.
    QSettings ini(environment.dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("last_build")).toInt(), 96);
    QCOMPARE(ini.value(QStringLiteral("last_application_name")).toString(), executable);
}

QTEST_MAIN(TestSelfUpdateSim)
#include "tst_selfupdatesim.moc"
