// Registration of an unregistered device against the simulated services: the form's checks
// and their messages, the registration with or without a sponsor and its movements, the
// account look-up and the account page, and the signed links of the portal.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

// Qt Test object whose private slots QTest::qExec runs in declaration order, each *_data slot
// feeding rows to the slot of the same name; every test builds its own DetectionHarness, and only
// m_opened carries state from the helper into a test.
class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void formChecksInOrder_data();
    void formChecksInOrder();
    void registrationWithoutSponsor();
    void registrationWithSponsor_data();
    void registrationWithSponsor();
    void unknownSponsor();
    void accountPageByRole_data();
    void accountPageByRole();
    void portalLinks_data();
    void portalLinks();
    void countriesFillTheList_data();
    void countriesFillTheList();

private:
    // The scenario's unregistered device detected and its registration page shown; the
    // account paul.martin with that role.
    bool startOnTheForm(DetectionHarness &harness, int accountRole = 2);
    // Fills the form with paul.martin's credentials and the given sponsor, then validates.
    void fillAndValidate(DetectionHarness &harness, const QString &sponsor);
    // URLs caught by the openUrl hook that startOnTheForm installs, instead of opening them;
    // cleared on each start so it only holds the current test's pages, while portalLinks collects
    // into a local list instead.
    QList<QUrl> m_opened;
};

namespace {

// Fixed day returned by the window's currentDate hook, so the date checks and signed links never
// depend on the clock; it is sent as 05/14/2012, and the form's default acquisition date, four
// days earlier, as 05/10/2012.
const QDate today(2012, 5, 14);
// IMEI in the detected device's identity; the sim's device record under this key is what the tests
// check for registration, and roqMovement carries it as imei.
const QString freeImei = QStringLiteral("356938035643810");
// Typed into the form; registrationWithoutSponsor searches every captured log line for this exact
// text, and it appears in the expected RegisterDevice arguments.
const QString password = QStringLiteral("tessalis-test");

// Starts from the simulator's built-in default scenario and changes only the role of the first
// account, the one the tests log in as.
QJsonObject scenarioWithRole(int accountRole)
{
    QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
    QJsonArray accounts = scenario.value(QStringLiteral("accounts")).toArray();
    QJsonObject paul = accounts.at(0).toObject();
    paul.insert(QStringLiteral("role"), accountRole);
    // QJsonArray and QJsonObject hold values, so the edited copy must be written back here and the
    // array inserted again below, or the role change would not reach the returned scenario.
    accounts.replace(0, paul);
    scenario.insert(QStringLiteral("accounts"), accounts);
    return scenario;
}

// Waits until nothing is in flight and the engine has stopped.

QStringList logged;

// Records only the text, drops type and context and prints nothing; installed around one
// registration so every message it produced can be searched for the password.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}

} // namespace

bool TestRegistration::startOnTheForm(DetectionHarness &harness, int accountRole)
{
    // Each step returns false as soon as it fails, so the caller's QVERIFY stops the test before
    // the form is touched.
    if (!harness.sim().loadScenarioJson(QJsonDocument(scenarioWithRole(accountRole)).toJson()))
        return false;
    // The identity's build number 191892 matches the one in the program archive's name.
    harness.volume()
        .withIdentity(DetectionHarness::identity(QStringLiteral("89331503190000123452"), freeImei, 191892))
        .withProgramArchive(QStringLiteral("Cx_u_191892.tar"), 4000);
    if (!harness.start() || !harness.detect())
        return false;
    DeviceManager *window = harness.window();
    // m_opened belongs to the test object and outlives each harness, so it is emptied before the
    // new hook can add to it.
    m_opened.clear();
    // Records the URL and reports success without launching anything; capturing this makes it
    // write into m_opened.
    window->openUrl = [this](const QUrl &url) {
        m_opened << url;
        return true;
    };
    window->currentDate = [] { return today; };
    // Sets a valid date four days before today, so only tests that change it reach the date
    // checks.
    harness.driver().control<QDateEdit>(QStringLiteral("dateEdit_acquistionDate"))->setDate(today.addDays(-4));
    // Drops detection's requests from the sim log, so harness.methods() lists only calls the test
    // itself causes.
    harness.sim().clearLog();
    // The workflow must be at phase 6, step 9 with page_enregistrement shown; any other state
    // means detection did not end on the registration form.
    return appContext().workflow->phase == 6 && appContext().workflow->step == 9
        && harness.driver().currentPage() == QLatin1String("page_enregistrement");
}

// Fills every field the form reads, sets the sponsor (empty for none), clicks validate and waits
// until no request is in flight.
void TestRegistration::fillAndValidate(DetectionHarness &harness, const QString &sponsor)
{
    WindowDriver &driver = harness.driver();
    driver.control<QLineEdit>(QStringLiteral("edit_identifier"))->setText(QStringLiteral("paul.martin"));
    driver.control<QLineEdit>(QStringLiteral("edit_password"))->setText(password);
    driver.control<QLineEdit>(QStringLiteral("edit_acquisitionplace"))->setText(QStringLiteral("Nantes"));
    // Index 1 of the country list; registrationWithoutSponsor sees it sent as
    // acquisition_country_id=2.
    driver.control<QComboBox>(QStringLiteral("combo_country"))->setCurrentIndex(1);
    driver.control<QLineEdit>(QStringLiteral("edit_deviceName"))->setText(QStringLiteral("Ma Tessalis"));
    // An empty sponsor sends RegisterDevice first; a non-empty one is first looked up with
    // customerInfos, as the sponsor tests show.
    driver.control<QLineEdit>(QStringLiteral("edit_parrain"))->setText(sponsor);
    driver.click(QStringLiteral("b_validerEnregistrement"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
}

// Where two faults coexist, the expected message shows which check wins: a future or half-typed
// date is reported even when credentials are also missing, so the date checks run before the
// credential check.
void TestRegistration::formChecksInOrder_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("pass");
    // Offset added to today: 1 is tomorrow and rejected, 0 is today and accepted, -4 is the form's
    // default.
    QTest::addColumn<int>("daysFromToday");
    // false erases the end of the date text so the field holds an incomplete date.
    QTest::addColumn<bool>("dateTyped");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");

    const QString credentials = QStringLiteral("Vous devez saisir votre identifiant et votre mot de passe");
    const QString invalid = QStringLiteral("Date d'acquisition invalide");
    const QString future = utf8("Date d'acquisition doit être inférieure à la date du jour");
    QTest::newRow("password missing") << "paul.martin" << "" << -4 << true << credentials << false;
    QTest::newRow("login missing") << "" << "tessalis-test" << -4 << true << credentials << false;
    QTest::newRow("nothing typed, date in the future") << "" << "" << 1 << true << future << false;
    QTest::newRow("complete, date in the future") << "paul.martin" << "tessalis-test" << 1 << true << future << false;
    QTest::newRow("nothing typed, date half typed") << "" << "" << -4 << false << invalid << false;
    QTest::newRow("complete, date half typed") << "paul.martin" << "tessalis-test" << -4 << false << invalid << false;
    // Today itself passes, so only dates strictly after today are refused, and the request carries
    // 05/14/2012.
    QTest::newRow("complete, bought today") << "paul.martin" << "tessalis-test" << 0 << true << QString() << true;
}

void TestRegistration::formChecksInOrder()
{
    QFETCH(QString, login);
    QFETCH(QString, pass);
    QFETCH(int, daysFromToday);
    QFETCH(bool, dateTyped);
    QFETCH(QString, message);
    QFETCH(bool, sent);

    DetectionHarness harness;
    QVERIFY(startOnTheForm(harness));
    WindowDriver &driver = harness.driver();
    driver.control<QLineEdit>(QStringLiteral("edit_identifier"))->setText(login);
    driver.control<QLineEdit>(QStringLiteral("edit_password"))->setText(pass);
    auto *dateEdit = driver.control<QDateEdit>(QStringLiteral("dateEdit_acquistionDate"));
    dateEdit->setDate(today.addDays(daysFromToday));
    if (!dateTyped) {
        // The owner erased the year and stopped there.
        QLineEdit *field = dateEdit->findChild<QLineEdit *>();
        // Puts the cursor at the end so each backspace removes the last character of the displayed
        // text, leaving a date the editor cannot parse.
        field->setCursorPosition(field->text().size());
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
    }
    driver.click(QStringLiteral("b_validerEnregistrement"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // Rejected rows: the message is shown, no request reaches the sim, not even a sponsor lookup,
    // and the form stays usable.
    if (!sent) {
        QCOMPARE(driver.text(QStringLiteral("l_messages")), message);
        QCOMPARE(harness.methods(), QStringList());
        // The form stays, for the owner to correct it.
        QCOMPARE(driver.currentPage(), QStringLiteral("page_enregistrement"));
        QVERIFY(driver.isEnabled(QStringLiteral("b_validerEnregistrement")));
        return;
    }
    // Accepted row: exactly one RegisterDevice, with today's date in month/day/year order.
    const QList<SimRequestRecord> registrations = harness.calls(QStringLiteral("RegisterDevice"));
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(DetectionHarness::argument(registrations.first(), QStringLiteral("acquisition_date")),
             QStringLiteral("05/14/2012"));
}

void TestRegistration::registrationWithoutSponsor()
{
    DetectionHarness harness;
    QVERIFY(startOnTheForm(harness));
    WindowDriver &driver = harness.driver();
    // The expected text includes the trailing "\n " pieces and must match character for character.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Votre appareil doit être enregistré pour pouvoir vous abonner. Vous bénéficierez\n"
                  "alors des services communiquants et des mises à jour du programme et de la cartographie.\n "
                  "A l'issue de l'enregistrement, vous serez redirigé sur votre compte pour vous abonner.\n "));
    QVERIFY(driver.isShown(QStringLiteral("b_validerEnregistrement")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_validerEnregistrement")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));

    // The handler is installed for the registration only and the previous one restored straight
    // after, so later output prints normally; main turns on debug output so the manager's debug
    // lines reach keepMessage.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    fillAndValidate(harness, QString());
    qInstallMessageHandler(previous);

    // Without a sponsor: registration, then status, build number and the owner's account lookup;
    // mid(0, 4) lets further calls follow these four.
    QCOMPARE(harness.methods().mid(0, 4),
             (QStringList{ QStringLiteral("RegisterDevice"), QStringLiteral("GetDeviceStatusAndType"),
                           QStringLiteral("SetBuildNumber"), QStringLiteral("customerInfos") }));
    // No sponsor, so no movement is booked.
    QVERIFY(!harness.methods().contains(QStringLiteral("roqMovement")));
    // Arguments are compared in sending order; the date is today minus four days and the country
    // id comes from combo index 1.
    QCOMPARE(DetectionHarness::arguments(harness.calls(QStringLiteral("RegisterDevice")).first()),
             (QStringList{ QStringLiteral("login=paul.martin"), QStringLiteral("password=tessalis-test"),
                           QStringLiteral("device_id=1002"), QStringLiteral("acquisition_date=05/10/2012"),
                           QStringLiteral("acquisition_place=Nantes"), QStringLiteral("acquisition_country_id=2"),
                           QStringLiteral("device_name=Ma Tessalis"), QStringLiteral("lang_id=2") }));
    QCOMPARE(DetectionHarness::argument(harness.calls(QStringLiteral("customerInfos")).first(), QStringLiteral("login")),
             QStringLiteral("paul.martin"));
    // The sim's own device record is updated, not only the window's display.
    QVERIFY(harness.sim().device(freeImei).registered);
    QCOMPARE(harness.sim().device(freeImei).deviceName, QStringLiteral("Ma Tessalis"));

    // The account's role 2 opens no page; the device page shows the registered device.
    QCOMPARE(m_opened, QList<QUrl>());
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8("Enregistré"));
    QCOMPARE(driver.text(QStringLiteral("deviceName")), QStringLiteral("Ma Tessalis"));
    QVERIFY(!driver.isShown(QStringLiteral("b_validerEnregistrement")));
    // A non-empty capture is required, otherwise the loop below would pass without checking
    // anything.
    QVERIFY(!logged.isEmpty());
    for (const QString &line : std::as_const(logged))
        QVERIFY2(!line.contains(password), qPrintable(line));
}

// fault uses the sim's fault syntax; in the third row roqMovement answers error 128 once, the app
// calls it again, and two calls appear while the sim books a single movement.
void TestRegistration::registrationWithSponsor_data()
{
    QTest::addColumn<QString>("sponsor");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("movements");
    QTest::addColumn<QString>("message");

    // A taxi sponsor books code roq_taxi with the subscription message; a person sponsor books
    // roq_par with the sponsorship message.
    QTest::newRow("taxi sponsor") << "taxi-paris" << "" << "roq_taxi" << 1
                                  << utf8("Votre abonnement a bien été enregistré, cliquez sur le bouton Continuer");
    QTest::newRow("person sponsor") << "parrain01" << "" << "roq_par" << 1
                                    << utf8("Votre parainage a bien été enregistré, cliquez sur le bouton Continuer");
    QTest::newRow("movement answered 128 once")
        << "parrain01" << "roqMovement:error=128@1" << "roq_par" << 2
        << utf8("Votre parainage a bien été enregistré, cliquez sur le bouton Continuer");
}

void TestRegistration::registrationWithSponsor()
{
    QFETCH(QString, sponsor);
    QFETCH(QString, fault);
    QFETCH(QString, code);
    QFETCH(int, movements);
    QFETCH(QString, message);

    DetectionHarness harness;
    QVERIFY(startOnTheForm(harness));
    // Added after startOnTheForm, so the fault only affects the registration.
    if (!fault.isEmpty())
        QVERIFY(harness.sim().addFault(fault));
    fillAndValidate(harness, sponsor);

    WindowDriver &driver = harness.driver();
    // With a sponsor the sponsor's account is looked up before RegisterDevice; then one
    // roqMovement per expected call, two in the retried row.
    QStringList expected{ QStringLiteral("customerInfos"), QStringLiteral("RegisterDevice"),
                          QStringLiteral("GetDeviceStatusAndType"), QStringLiteral("SetBuildNumber") };
    for (int i = 0; i < movements; ++i)
        expected << QStringLiteral("roqMovement");
    QCOMPARE(harness.methods(), expected);
    QCOMPARE(DetectionHarness::argument(harness.calls(QStringLiteral("customerInfos")).first(), QStringLiteral("login")),
             sponsor);
    // last() checks the call that succeeded: the sponsor login as description, sign + and zero
    // points.
    QCOMPARE(DetectionHarness::arguments(harness.calls(QStringLiteral("roqMovement")).last()),
             (QStringList{ QStringLiteral("person_id=501"), QStringLiteral("code=") + code,
                           QStringLiteral("description=") + sponsor, QStringLiteral("roqpoints=0"),
                           QStringLiteral("sign=+"), QStringLiteral("imei=") + freeImei, QStringLiteral("lang_id=2"),
                           QStringLiteral("confirm=0") }));
    // One stored movement even when the call was repeated, so a retry must not book twice.
    QCOMPARE(harness.sim().movements().size(), 1);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), message);
    // After success the form locks: validate and quit disabled, Continuer shown and enabled.
    QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isShown(QStringLiteral("b_continuer")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_continuer")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_validerEnregistrement")));

    // "Continuer" looks up the owner's account and shows the registered device.
    harness.sim().clearLog();
    driver.click(QStringLiteral("b_continuer"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The lookup now uses the owner's login, not the sponsor's.
    QCOMPARE(harness.methods().mid(0, 1), QStringList{ QStringLiteral("customerInfos") });
    QCOMPARE(DetectionHarness::argument(harness.calls(QStringLiteral("customerInfos")).first(), QStringLiteral("login")),
             QStringLiteral("paul.martin"));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8("Enregistré"));
}

// An unknown sponsor stops after the lookup: no RegisterDevice, the message names the login on a
// second line, the device stays unregistered and validation can be tried again.
void TestRegistration::unknownSponsor()
{
    DetectionHarness harness;
    QVERIFY(startOnTheForm(harness));
    fillAndValidate(harness, QStringLiteral("inconnu"));

    QCOMPARE(harness.methods(), QStringList{ QStringLiteral("customerInfos") });
    QCOMPARE(harness.driver().text(QStringLiteral("l_messages")), QStringLiteral("Identifiant inconnu\ninconnu"));
    QCOMPARE(harness.driver().currentPage(), QStringLiteral("page_enregistrement"));
    QVERIFY(!harness.sim().device(freeImei).registered);
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_validerEnregistrement")));
}

// Splits roles into those after which registration opens no page and those after which it opens
// the signed internal portal link once.
void TestRegistration::accountPageByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("opened");

    for (int role : { 1, 2, 9, 12 })
        QTest::addRow("role %d", role) << role << false;
    for (int role : { 0, 3, 19 })
        QTest::addRow("role %d", role) << role << true;
}

void TestRegistration::accountPageByRole()
{
    QFETCH(int, role);
    QFETCH(bool, opened);

    DetectionHarness harness;
    QVERIFY(startOnTheForm(harness, role));
    fillAndValidate(harness, QString());

    // MD5 of "qzm120514.501.tessalis-test.zuq": the date, the user id and the password.
    const QList<QUrl> expected{ QUrl(QStringLiteral(
        "http://127.0.0.1:1/people/wa/r/internal_portal?Arg=501&Arg=f678f5532dcbdf75c79570db3b72b8bc&Arg=1")) };
    QCOMPARE(m_opened, opened ? expected : QList<QUrl>());
    // The role from the scenario ends up in the app's account state after registration.
    QCOMPARE(appContext().account->accountRole, role);
}

// link picks the entry point: "site" clicks the button, "accountN" calls linkToAccount(N), "news"
// and "reader" their own functions; pages lists every URL opened, in order.
void TestRegistration::portalLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QStringList>("pages");

    auto portal = [](const char *page) -> QString { return QStringLiteral("http://127.0.0.1:1/") + QLatin1String(page); };
    QTest::newRow("site, role 9") << "site" << 9 << "tessalis-test"
                                  << QStringList{ portal("people/wa/r/internal_portal?Arg=501&Arg="
                                                           "f678f5532dcbdf75c79570db3b72b8bc&Arg=1") };
    // With role 0 the site button opens two pages, the English identification page first.
    QTest::newRow("site, role 0") << "site" << 0 << "tessalis-test"
                                  << QStringList{ portal("portail/identification.php?lang=en"),
                                                  portal("portail/identification.php") };
    // Same signature as after registration, but on quorvel_main with Arg=2.
    QTest::newRow("account, mode 0") << "account0" << 2 << "tessalis-test"
                                     << QStringList{ portal("people/wa/r/quorvel_main?Arg=501&Arg="
                                                              "f678f5532dcbdf75c79570db3b72b8bc&Arg=2") };
    // The password is a value: "%1" in it is no placeholder of the template.
    QTest::newRow("account, password with %1") << "account0" << 2 << "a%1b"
                                               << QStringList{ portal("people/wa/r/quorvel_main?Arg=501&Arg="
                                                                        "f7cfb93d81b6bd6b55266d2bd429aedf&Arg=2") };
    // Mode 5 opens nothing.
    QTest::newRow("account, other mode") << "account5" << 2 << "tessalis-test" << QStringList();
    // News and reader links take no password and carry no signature.
    QTest::newRow("news") << "news" << 0 << "" << QStringList{ portal("news/") };
    QTest::newRow("reader") << "reader" << 0 << "" << QStringList{ portal("fr/reader") };
}

// Needs no detection: the account's id, role and password are set directly before the link is
// triggered.
void TestRegistration::portalLinks()
{
    QFETCH(QString, link);
    QFETCH(int, role);
    QFETCH(QString, pass);
    QFETCH(QStringList, pages);

    DetectionHarness harness;
    QVERIFY(harness.start());
    DeviceManager *window = harness.window();
    QList<QUrl> opened;
    // A local list captured by reference, so this test leaves m_opened untouched.
    window->openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    window->currentDate = [] { return today; };
    // 501 is the id that appears as the first Arg of the signed links.
    appContext().account->userId = 501;
    appContext().account->accountRole = role;
    appContext().account->accountPassword = pass;
    WindowDriver &driver = harness.driver();
    if (link == QLatin1String("site")) {
        driver.click(QStringLiteral("b_siteLink"));
    } else if (link.startsWith(QLatin1String("account"))) {
        // "account5" gives 5: mid(7) skips the seven letters of "account".
        window->linkToAccount(link.mid(7).toInt());
    } else if (link == QLatin1String("news")) {
        window->linkToFirmwareUpdates();
    } else {
        // The reader button is shown and enabled first, so the checks below prove downloadReader
        // hides and disables it.
        driver.button(QStringLiteral("b_downloadReader"))->show();
        driver.button(QStringLiteral("b_downloadReader"))->setEnabled(true);
        window->downloadReader();
        QVERIFY(!driver.isEnabled(QStringLiteral("b_downloadReader")));
        QVERIFY(driver.button(QStringLiteral("b_downloadReader"))->isHidden());
    }
    QStringList seen;
    for (const QUrl &url : std::as_const(opened))
        seen << url.toString();
    QCOMPARE(seen, pages);
}

// Countries appear in the services' order, not sorted by name or id; an empty answer leaves only
// France with id 1.
void TestRegistration::countriesFillTheList_data()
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
    QTest::newRow("no element: France") << Countries() << QStringList{ QStringLiteral("France") } << QList<int>{ 1 };
}

void TestRegistration::countriesFillTheList()
{
    using Countries = QList<QPair<int, QString>>;
    QFETCH(Countries, offered);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);

    DetectionHarness harness;
    QVERIFY(harness.start());
    AppContext &context = appContext();
    // Set before the request so the sim answers with these rows.
    harness.sim().state().countries = offered;
    auto *combo = harness.driver().control<QComboBox>(QStringLiteral("combo_country"));
    // A leftover entry with id 99 must be gone afterwards, proving the list is rebuilt rather than
    // appended to.
    combo->addItem(QStringLiteral("stale"), 99);

    context.adminServer->getCountries(0);
    // The test treats soaprequests reaching 0 as the answer having been handled; QTRY_VERIFY polls
    // until then or until its timeout.
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    QStringList shownNames;
    QList<int> shownIds;
    for (int index = 0; index < combo->count(); ++index) {
        shownNames << combo->itemText(index);
        shownIds << combo->itemData(index).toInt();
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownIds, ids);
    // The first entry ends up selected.
    QCOMPARE(combo->currentIndex(), 0);
}

// A hand-written main instead of QTEST_MAIN so the logging rules are set before the application
// object exists.
int main(int argc, char **argv)
{
    // Every debug line of the manager is looked at for the password.
    qputenv("QT_LOGGING_RULES", "default.debug=true");
    QApplication application(argc, argv);
    TestRegistration test;
    // Records this file's location for QFINDTESTDATA before the tests run.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_registration.moc"
