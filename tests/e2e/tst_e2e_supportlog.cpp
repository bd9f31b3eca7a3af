// The support log "qzm.log" as an owner would send it to the maker: written by the real program
// (timestamped, rotated at its real size), and free of every secret after a registration that
// ends on the account page. Typing into the registration form needs the window itself, so that
// run drives the real window in this process, with the log installed as the program installs it.
#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "app/startup.h"
#include "app/supportlog.h"
#include "detectionharness.h"
#include "managerprocess.h"
#include "simprocess.h"
#include "simscenario.h"
#include "ui/devicemanager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

class TestE2eSupportLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realRunRotatesAndHoldsNoSecret();
    void registrationAndAccountPageHoldNoSecret();
};

namespace {

constexpr int runTimeoutMs = 60000;
const QString registeredImei = QStringLiteral("356938035643809");
const QString freeImei = QStringLiteral("356938035643810");
// The account password the services know, typed by the owner or sent back with the device's status.
const QString accountPassword = QStringLiteral("tessalis-test");
const QString serviceCredential = SimScenario::defaultServiceCredential();
const QRegularExpression stampedLine(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (debug|info|warning|critical|fatal) "));

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a log that do not start with a time stamp and a kind.
QStringList unstampedLines(const QByteArray &log)
{
    QStringList unstamped;
    const QStringList lines = QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!stampedLine.match(line).hasMatch())
            unstamped << line;
    }
    return unstamped;
}

// The secrets of the list that the text holds.
QStringList secretsIn(const QByteArray &text, const QStringList &secrets)
{
    QStringList found;
    for (const QString &secret : secrets) {
        if (!secret.isEmpty() && text.contains(secret.toUtf8()))
            found << secret;
    }
    return found;
}

// The PEM of the simulator's signing key as one qzm.ini value, and its body (the key material).
QString iniPem(const QByteArray &pem)
{
    return QString::fromLatin1(pem).trimmed().replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString pemBody(const QByteArray &pem)
{
    QStringList lines = QString::fromLatin1(pem).trimmed().split(QLatin1Char('\n'));
    lines.removeFirst();
    lines.removeLast();
    return lines.join(QString());
}

// The default scenario whose owner account has a role that is sent to the account page after
// a registration.
QByteArray scenarioOpeningTheAccountPage()
{
    QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
    QJsonArray accounts = scenario.value(QStringLiteral("accounts")).toArray();
    QJsonObject paul = accounts.at(0).toObject();
    paul.insert(QStringLiteral("role"), 3);
    accounts.replace(0, paul);
    scenario.insert(QStringLiteral("accounts"), accounts);
    return QJsonDocument(scenario).toJson();
}

QStringList passedOn;

void keepPassedOn(QtMsgType, const QMessageLogContext &, const QString &text)
{
    passedOn << text;
}

} // namespace

void TestE2eSupportLog::initTestCase()
{
    // CTest turns debug lines off; the log is made of the program's own.
    static QLoggingCategory::CategoryFilter rules = nullptr;
    rules = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        if (rules)
            rules(category);
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
}

void TestE2eSupportLog::realRunRotatesAndHoldsNoSecret()
{
    ManagerProcess manager;
    SimProcess sim(manager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/requests.jsonl"));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QString volume = manager.makeFolder(QStringLiteral("volume"));
    QVERIFY(SimProcess::makeVolume(volume, registeredImei));
    SimServer keys;
    const QByteArray publicKey = keys.publicKeyPem();
    QVERIFY(!publicKey.isEmpty());
    manager.writeSettings(sim.baseUrl(), volume,
                          QStringLiteral("service_credential=%1\nmanager_public_key=\"%2\\n\"\n")
                              .arg(serviceCredential, iniPem(publicKey)));

    // The log of earlier runs is just below its size: the run passes it.
    const QString logPath = manager.dataDir() + QStringLiteral("/qzm.log");
    QByteArray earlier;
    const QByteArray oldLine = "2026-01-02T03:04:05.678 debug Loop for phase 1 step 0 pendingRequest 0 soaprequests 0\n";
    while (earlier.size() + oldLine.size() < SupportLog::defaultMaxBytes - 200)
        earlier += oldLine;
    {
        QFile file(logPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    // A detection of a registered device: the status answer carries the account password,
    // every request the service credential.
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(sim.soapMethods().contains(QStringLiteral("GetDeviceStatusAndType"))
                                 && readAll(logPath).contains("Loop for phase 6 step 0 pendingRequest 0 soaprequests 0"),
                             runTimeoutMs);
    QVERIFY2(manager.isRunning(), qPrintable(manager.errors()));
    manager.kill();

    // The earlier lines moved whole to the one older file; the new file holds this run only.
    const QByteArray older = readAll(logPath + QStringLiteral(".1"));
    const QByteArray current = readAll(logPath);
    QVERIFY(older.startsWith(earlier));
    QVERIFY(older.size() <= SupportLog::defaultMaxBytes);
    QVERIFY(!QFile::exists(logPath + QStringLiteral(".2")));
    QVERIFY(!current.isEmpty());
    QVERIFY(current.size() < earlier.size());
    QCOMPARE(unstampedLines(older + current), QStringList());

    // No secret in either file nor on the console, and none masked: no line ever held one.
    const QStringList secrets{ accountPassword, serviceCredential, iniPem(publicKey), pemBody(publicKey) };
    QCOMPARE(secretsIn(older + current, secrets), QStringList());
    QCOMPARE(secretsIn(manager.errors().toUtf8(), secrets), QStringList());
    QVERIFY(!current.contains("****"));
}

void TestE2eSupportLog::registrationAndAccountPageHoldNoSecret()
{
    DetectionHarness harness;
    QVERIFY(harness.sim().loadScenarioJson(scenarioOpeningTheAccountPage()));
    harness.extraIni = QStringLiteral("service_credential=%1\n").arg(serviceCredential);
    harness.volume()
        .withIdentity(DetectionHarness::identity(QStringLiteral("89331503190000123452"), freeImei, 191892))
        .withProgramArchive(QStringLiteral("Cx_u_191892.tar"), 4000);
    QVERIFY(harness.start());
    QCOMPARE(appContext().settings->serviceCredential, serviceCredential);
    // The key as start-up reads it from beside the program.
    appContext().settings->managerPublicKey = QString::fromLatin1(harness.sim().publicKeyPem());

    // The log as the program installs it, in front of the console.
    passedOn.clear();
    const QtMessageHandler console = qInstallMessageHandler(&keepPassedOn);
    SupportLog *log = SupportLog::install(harness.dataDir());
    QVERIFY(log);
    log->setSecretSource(&knownSecrets);

    DeviceManager *window = harness.window();
    QList<QUrl> opened;
    window->openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    const bool detected = harness.detect();

    // The owner fills the form and registers without a sponsor; the account page opens.
    WindowDriver &driver = harness.driver();
    const bool onTheForm = driver.currentPage() == QLatin1String("page_enregistrement");
    if (onTheForm) {
        driver.control<QDateEdit>(QStringLiteral("dateEdit_acquistionDate"))->setDate(QDate::currentDate().addDays(-3));
        driver.control<QLineEdit>(QStringLiteral("edit_identifier"))->setText(QStringLiteral("paul.martin"));
        driver.control<QLineEdit>(QStringLiteral("edit_password"))->setText(accountPassword);
        driver.control<QLineEdit>(QStringLiteral("edit_acquisitionplace"))->setText(QStringLiteral("Nantes"));
        driver.control<QLineEdit>(QStringLiteral("edit_deviceName"))->setText(QStringLiteral("Ma Tessalis"));
        driver.click(QStringLiteral("b_validerEnregistrement"));
    }
    const bool quiet = DetectionHarness::waitUntilQuiet();
    const QString signature = window->accountSignature();
    log->uninstall();
    delete log;
    qInstallMessageHandler(console);

    QVERIFY(detected);
    QVERIFY(onTheForm);
    QVERIFY(quiet);
    QVERIFY(harness.sim().device(freeImei).registered);
    QCOMPARE(appContext().account->accountPassword, accountPassword);
    QCOMPARE(opened.size(), 1);
    const QUrl accountPage = opened.first();
    QCOMPARE(accountPage.path(), QStringLiteral("/people/wa/r/internal_portal"));
    QVERIFY(QUrlQuery(accountPage).toString().contains(signature));
    QCOMPARE(signature.size(), 32);

    const QByteArray written = readAll(harness.dataDir() + QStringLiteral("/qzm.log"));
    // The engine's lines from the unregistered status to the registered one.
    QVERIFY(written.contains(" debug status a\n"));
    QVERIFY(written.contains(" debug status r\n"));
    QCOMPARE(unstampedLines(written), QStringList());
    const QString publicKey = QString::fromLatin1(harness.sim().publicKeyPem());
    const QStringList secrets{ accountPassword, serviceCredential, signature, publicKey.trimmed(),
                               pemBody(harness.sim().publicKeyPem()) };
    QCOMPARE(secretsIn(written, secrets), QStringList());
    QCOMPARE(secretsIn(passedOn.join(QLatin1Char('\n')).toUtf8(), secrets), QStringList());
    // Nothing had to be masked: the lines are written without secrets in the first place.
    QVERIFY(!written.contains("****"));
}

QTEST_MAIN(TestE2eSupportLog)
#include "tst_e2e_supportlog.moc"
