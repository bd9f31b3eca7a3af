// The support log: line format, rotation, and the secrets that never reach it.
#include "app/startup.h"
#include "app/stallwatchdog.h"
#include "app/supportlog.h"
#include "app/appcontext.h"
#include "ui/devicemanager.h"

#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Test class for the support log: each private slot is run by QTest in declaration order, and a
// slot with a "_data" twin runs once per row of that table.
class TestSupportLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void masking_data();
    void masking();
    void lineFormat();
    void rotation();
    void handlerMasksSecretsOfTheRunningManager();
    void unopenableFileLeavesMessagesFlowing();
    void stalledWindowIsLogged();
};

namespace {

// Collects every text that reaches the handler installed before the support log, so a test can
// check what the support log passes on to the handler it replaced.
QStringList capturedByPrevious;

// Stands in for the previous message handler; it keeps only the text, dropping type and context,
// so comparisons are on the exact forwarded string.
void capturingHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedByPrevious << text;
}

// Gives an empty array when the file cannot be opened, so a missing log reads as empty rather than
// failing the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestSupportLog::initTestCase()
{
    // CTest turns debug lines off; the log is about them.
    QLoggingCategory::installFilter([](QLoggingCategory *category) {
        // The filter is called for each category, so debug output is switched on everywhere,
        // including categories created later.
        category->setEnabled(QtDebugMsg, true);
    });
}

void TestSupportLog::masking_data()
{
    // Each row gives a line, the secrets known at that moment and the text SupportLog::masked must
    // return.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("expected");
    // Both occurrences of the one secret are replaced, each by four asterisks, whatever the
    // secret's length.
    QTest::newRow("every occurrence") << QStringLiteral("pw=s3cret! again s3cret!") << QStringList{QStringLiteral("s3cret!")}
                                      << QStringLiteral("pw=**** again ****");
    // Two secrets in one line: each is replaced in place and the words around them are kept.
    QTest::newRow("several secrets") << QStringLiteral("login paul cred qzm-service-2012 pass tessalis")
                                     << QStringList{QStringLiteral("qzm-service-2012"), QStringLiteral("tessalis")}
                                     << QStringLiteral("login paul cred **** pass ****");
    // The secret is replaced inside a query string and the separators around it survive, so
    // "Arg=501&Arg=****&Arg=2" keeps its shape.
    QTest::newRow("inside a URL") << QStringLiteral("open http://portal/x?Arg=501&Arg=0123456789abcdef0123456789abcdef&Arg=2")
                                  << QStringList{QStringLiteral("0123456789abcdef0123456789abcdef")}
                                  << QStringLiteral("open http://portal/x?Arg=501&Arg=****&Arg=2");
    // The line comes back unchanged although "1" occurs in it twice, so an empty secret or one
    // this short is not masked.
    QTest::newRow("empty and short values keep the line") << QStringLiteral("Loop for phase 1 step 0")
                                                          << QStringList{QString(), QStringLiteral("1"), QStringLiteral("p 1")}
                                                          << QStringLiteral("Loop for phase 1 step 0");
    // A secret with accented letters is matched as characters, not as bytes.
    QTest::newRow("accented secret") << QStringLiteral("mot de passe été2024") << QStringList{QStringLiteral("été2024")}
                                     << QStringLiteral("mot de passe ****");
}

void TestSupportLog::masking()
{
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    QFETCH(QString, expected);
    QCOMPARE(SupportLog::masked(text, secrets), expected);
}

void TestSupportLog::lineFormat()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qzm.log"));
    // With no size given, install returns the running log (or null on failure) writing to
    // "qzm.log" in the given folder.
    SupportLog *log = SupportLog::install(dir.path());
    QVERIFY(log);
    QCOMPARE(log->path(), path);
    // A file path inside the text must pass through untouched.
    qWarning("POI file not saved to %s", "/media/zu/poi.bkp");
    qDebug("switchrequest %d", 3);
    qInfo() << "déjà vu";
    qDebug("Message shown: %s", "Espace insuffisant\nVeuillez libérer de la place");
    // Uninstall comes before delete; the message logged afterwards must not reach the file, which
    // the count of four lines below confirms.
    log->uninstall();
    delete log;
    qDebug("after uninstall");

    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Each entry starts with a local time stamp to the millisecond, e.g. "2024-05-01T08:00:00.123
    // ", followed by the level word and the text.
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    QVERIFY2(QRegularExpression(stamp + QStringLiteral("warning POI file not saved to /media/zu/poi.bkp$")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY2(QRegularExpression(stamp + QStringLiteral("debug switchrequest 3$")).match(lines[1]).hasMatch(), qPrintable(lines[1]));
    // Non-ASCII text must come back intact once the file is read as UTF-8.
    QVERIFY2(QRegularExpression(stamp + QStringLiteral("info déjà vu$")).match(lines[2]).hasMatch(), qPrintable(lines[2]));
    // A text of several lines stays one entry.
    QVERIFY2(lines[3].endsWith(QStringLiteral("debug Message shown: Espace insuffisant\\nVeuillez libérer de la place")),
             qPrintable(lines[3]));
}

void TestSupportLog::rotation()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qzm.log"));
    // One line here is about 59 bytes (24 for the stamp, "debug ", 28 of text and the newline), so
    // 100 lines, close to 5900 bytes, force several rotations at 1000 bytes.
    const qint64 maxBytes = 1000;
    SupportLog *log = SupportLog::install(dir.path(), maxBytes);
    QVERIFY(log);
    for (int i = 0; i < 100; ++i)
        qDebug("line %03d of the engine trace", i);
    log->uninstall();
    delete log;

    // One older file, each at most the size kept, and no line lost between the two.
    QVERIFY(QFile::exists(path + QStringLiteral(".1")));
    // However many rotations happen, only one older file is kept; no ".2" may appear.
    QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    const QByteArray older = readAll(path + QStringLiteral(".1"));
    const QByteArray current = readAll(path);
    // The older file was filled to more than half the limit before it was moved aside, so rotation
    // does not happen after every few lines.
    QVERIFY(older.size() <= maxBytes && older.size() > maxBytes / 2);
    QVERIFY(current.size() <= maxBytes);
    QVERIFY(current.endsWith("line 099 of the engine trace\n"));
    // The older file followed by the current one must hold one unbroken run of line numbers ending
    // at 099.
    const QList<QByteArray> lines = QByteArray(older + current).split('\n');
    // Splitting on spaces gives stamp, level, "line" and the number, so field 3 is the line
    // number, e.g. "042" gives 42.
    int expected = QByteArray(lines.first().split(' ').at(3)).toInt();
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        QCOMPARE(line.split(' ').at(3).toInt(), expected++);
    }
    // The run must end just after 99, so the newest line was the last written.
    QCOMPARE(expected, 100);

    // A later start appends to the current file.
    log = SupportLog::install(dir.path(), maxBytes);
    qWarning("started again");
    log->uninstall();
    delete log;
    QVERIFY(readAll(path).startsWith(current));
}

void TestSupportLog::handlerMasksSecretsOfTheRunningManager()
{
    // The configuration text gives the environment a service credential, one of the secrets the
    // log must hide.
    TestEnvironment environment(TestEnvironment::WithWindow, QStringLiteral("service_credential=cred-4711-xyz\n"));
    AppContext &context = appContext();
    capturedByPrevious.clear();
    // Installed before the support log, so the capturing handler becomes the one the support log
    // forwards to.
    const QtMessageHandler outer = qInstallMessageHandler(&capturingHandler);
    SupportLog *log = SupportLog::install(environment.dataDir());
    QVERIFY(log);
    // Secrets are taken from this source rather than fixed at install, so values set below, after
    // install, are still masked.
    log->setSecretSource(&knownSecrets);

    // Both passwords are set after the secret source is attached; masking them proves the source
    // is asked again when messages arrive.
    appContext().account->accountPassword = QStringLiteral("kept-password");
    context.window->findChild<QLineEdit *>(QStringLiteral("edit_password"))->setText(QStringLiteral("typed-password"));
    qDebug("customerInfos password %s", "cred-4711-xyz");
    qDebug("RegisterDevice paul typed-password 1001");
    qWarning("answer password kept-password");
    // The account signature may be empty in this environment; it is then neither logged nor
    // checked.
    const QString signature = context.window->accountSignature();
    if (!signature.isEmpty())
        qDebug("open account Arg=501&Arg=%s&Arg=2", qPrintable(signature));
    log->uninstall();
    delete log;
    // Restored after the support log is gone, leaving the process's handler as it was before the
    // test.
    qInstallMessageHandler(outer);

    const QByteArray written = readAll(environment.dataDir() + QStringLiteral("/qzm.log"));
    for (const char *secret : {"cred-4711-xyz", "typed-password", "kept-password"}) {
        QVERIFY2(!written.contains(secret), secret);
        // The forwarded texts must be masked too, not only the lines written to the file.
        QVERIFY2(!capturedByPrevious.join(QLatin1Char('\n')).contains(QLatin1String(secret)), secret);
    }
    if (!signature.isEmpty())
        QVERIFY(!written.contains(signature.toUtf8()));
    QVERIFY(written.contains("customerInfos password ****\n"));
    QVERIFY(written.contains("RegisterDevice paul **** 1001\n"));
    QVERIFY(written.contains("answer password ****\n"));
    // The previous handler receives the masked text alone, without the stamp or level added in the
    // file.
    QVERIFY(capturedByPrevious.contains(QStringLiteral("answer password ****")));
}

void TestSupportLog::unopenableFileLeavesMessagesFlowing()
{
    QTemporaryDir dir;
    capturedByPrevious.clear();
    const QtMessageHandler outer = qInstallMessageHandler(&capturingHandler);
    // The folder does not exist, so install returns null.
    QVERIFY(!SupportLog::install(dir.filePath(QStringLiteral("missing/folder"))));
    qWarning("still shown");
    qInstallMessageHandler(outer);
    // Exactly one message reaches the previous handler: a failed install leaves the handler chain
    // working as before.
    QCOMPARE(capturedByPrevious, QStringList{QStringLiteral("still shown")});
}

void TestSupportLog::stalledWindowIsLogged()
{
    TestEnvironment environment(TestEnvironment::WithWindow);
    AppContext &context = appContext();
    SupportLog *log = SupportLog::install(environment.dataDir());
    QVERIFY(log);
    // The watchdog watches the window's thread and logs when that thread stops answering.
    StallWatchdog *watchdog = startWindowWatchdog(context.window);
    // The window's thread is held 700 ms at a copy's position, as long file work on it would.
    appContext().workflow->moveTo(3, 200);
    // Running the event loop first lets the watchdog's probes be answered while nothing is
    // blocked.
    QTest::qWait(300);
    // Sleeping blocks the window's thread itself, so no event is handled for 700 ms.
    QThread::msleep(700);
    const QRegularExpression stall(QStringLiteral(" debug Window blocked for (\\d+) ms at phase 3 step 200\n"));
    const QString path = environment.dataDir() + QStringLiteral("/qzm.log");
    // QTRY_VERIFY_WITH_TIMEOUT processes events while polling, for up to 10 s, which lets the
    // delayed probe complete and the stall be written.
    QTRY_VERIFY_WITH_TIMEOUT(stall.match(QString::fromUtf8(readAll(path))).hasMatch(), 10000);
    // Once: the probe that measured the stall is the only one that waited.
    QCOMPARE(QString::fromUtf8(readAll(path)).count(stall), 1);
    // The watchdog is stopped before the log is uninstalled, so any last line it writes still has
    // a log to reach.
    delete watchdog;
    log->uninstall();
    delete log;
}

// QTEST_MAIN provides the application object the test window needs.
QTEST_MAIN(TestSupportLog)
#include "tst_supportlog.moc"
