// One manager at a time, and the owner's language: a second start against the data folder of
// a running manager tells the owner and ends with the folder untouched; a lock left by a
// manager that died is taken over; the catalogue follows the system's UI language.
//
// The second start is a real second process: this test program started again with
// "--second-start", which runs the manager's own start-up with the message box answered by
// writing its text on the standard output.
#include "app/onemanager.h"
#include "app/startup.h"
#include "folderstate.h"
#include "managerprocess.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

class TestOneManager : public QObject
{
    Q_OBJECT

private slots:
    void secondStartChangesNothing();
    void lockOfADeadManagerIsTakenOver();
    void languageChoice_data();
    void languageChoice();
    void catalogueByLocale_data();
    void catalogueByLocale();
};

namespace {

constexpr int runTimeoutMs = 60000;
// Where a manager whose services do not answer comes to rest.
const QString restLine = QStringLiteral("Loop for phase 6 step 7 pendingRequest 0 soaprequests 0");

const char *const frenchText = "QuorvelZuManager est déjà ouvert.\n"
                               "Utilisez la fenêtre déjà ouverte, ou fermez-la avant de relancer QuorvelZuManager.";
const char *const englishText = "QuorvelZuManager is already open.\n"
                                "Use the window already open, or close it before starting QuorvelZuManager again.";

struct SecondStart
{
    int exitCode = -1;
    QString told;
    QString errors;
};

// This program started again as a second manager for the home folder home, with only the
// language variables given (the others of the test's environment removed).
SecondStart startSecond(const QString &program, const QString &home, const QStringList &languageVariables = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QLatin1String(name));
    for (const QString &variable : languageVariables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--second-start")});
    SecondStart run;
    if (!process.waitForFinished(runTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.told = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A manager at rest without a device, its services at a port where nothing answers.
bool startResting(ManagerProcess &manager)
{
    manager.writeSettings(QStringLiteral("http://127.0.0.1:9"), manager.makeFolder(QStringLiteral("volume")));
    return manager.start();
}

} // namespace

void TestOneManager::secondStartChangesNothing()
{
    ManagerProcess manager;
    QVERIFY(startResting(manager));
    QTRY_VERIFY_WITH_TIMEOUT(manager.log().contains(restLine), runTimeoutMs);
    QVERIFY(QFile::exists(manager.dataDir() + QLatin1Char('/') + OneManager::fileName()));
    // The running manager may still add lines to its own log, never anything else.
    const QString log = manager.dataDir() + QStringLiteral("/qzm.log");
    const QStringList before = folderState(manager.home(), {QStringLiteral("quorvel/qzm.log"), QStringLiteral("errors.txt")});
    const QByteArray logBefore = readAll(log);

    const SecondStart second = startSecond(QCoreApplication::applicationFilePath(), manager.home());
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.told, QString::fromUtf8(frenchText));

    QCOMPARE(folderState(manager.home(), {QStringLiteral("quorvel/qzm.log"), QStringLiteral("errors.txt")}), before);
    QVERIFY(readAll(log).startsWith(logBefore));
    QVERIFY(manager.isRunning());
}

void TestOneManager::lockOfADeadManagerIsTakenOver()
{
    ManagerProcess manager;
    QVERIFY(startResting(manager));
    QTRY_VERIFY_WITH_TIMEOUT(manager.log().contains(restLine), runTimeoutMs);
    manager.kill();
    // Killed at once: its lock is still in the data folder.
    QVERIFY(QFile::exists(manager.dataDir() + QLatin1Char('/') + OneManager::fileName()));
    const int firstRests = manager.logCount(restLine);

    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(manager.logCount(restLine) > firstRests, runTimeoutMs);
    // Not refused: the new run goes on.
    QVERIFY(manager.isRunning());
}

void TestOneManager::languageChoice_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("french");

    QTest::newRow("French") << QStringList{QStringLiteral("fr-FR"), QStringLiteral("fr")} << true;
    QTest::newRow("Canadian French") << QStringList{QStringLiteral("fr_CA")} << true;
    QTest::newRow("English") << QStringList{QStringLiteral("en-GB"), QStringLiteral("en")} << false;
    QTest::newRow("German alone") << QStringList{QStringLiteral("de-DE"), QStringLiteral("de")} << false;
    QTest::newRow("German, then French") << QStringList{QStringLiteral("de"), QStringLiteral("fr")} << true;
    QTest::newRow("German, then English") << QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}
                                          << false;
    QTest::newRow("French before English") << QStringList{QStringLiteral("fr"), QStringLiteral("en")} << true;
    QTest::newRow("C") << QStringList{QStringLiteral("C")} << true;
    QTest::newRow("POSIX") << QStringList{QStringLiteral("POSIX")} << true;
    QTest::newRow("none") << QStringList() << true;
}

void TestOneManager::languageChoice()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, french);
    QCOMPARE(ownerReadsFrench(uiLanguages), french);
}

void TestOneManager::catalogueByLocale_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("catalogueInstalled");
    QTest::addColumn<QString>("told");

    const QString french = QString::fromUtf8(frenchText);
    const QString english = QString::fromUtf8(englishText);
    QTest::newRow("French") << QStringList{QStringLiteral("LANG=fr_FR.UTF-8")} << true << french;
    QTest::newRow("English") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << true << english;
    QTest::newRow("C") << QStringList{QStringLiteral("LANG=C.UTF-8")} << true << french;
    QTest::newRow("nothing set") << QStringList() << true << french;
    QTest::newRow("German") << QStringList{QStringLiteral("LC_ALL=de_DE.UTF-8")} << true << english;
    QTest::newRow("LANGUAGE before LANG") << QStringList{QStringLiteral("LANG=fr_FR.UTF-8"), QStringLiteral("LANGUAGE=en")}
                                          << true << english;
    QTest::newRow("LC_ALL before LANG") << QStringList{QStringLiteral("LANG=en_GB.UTF-8"), QStringLiteral("LC_ALL=fr_FR.UTF-8")}
                                        << true << french;
    QTest::newRow("English without the catalogue") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << false << french;
}

void TestOneManager::catalogueByLocale()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, catalogueInstalled);
    QFETCH(QString, told);

    // The program in a folder of its own, with or without the catalogue beside it.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tst_onemanager"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    if (catalogueInstalled)
        QVERIFY(QFile::copy(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm"), folder.filePath(QStringLiteral("qzm_en.qm"))));

    // The running manager is this test, holding the lock of the data folder.
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("quorvel"))));
    QLockFile lock(home.filePath(QStringLiteral("quorvel/")) + OneManager::fileName());
    QVERIFY(lock.tryLock(0));

    const SecondStart second = startSecond(program, home.path(), variables);
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.told, told);
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--second-start") == 0) {
        char *arguments[] = {argv[0], nullptr};
        return runManager(1, arguments, [](const QString &text) {
            std::fputs(text.toUtf8().constData(), stdout);
            std::fflush(stdout);
        });
    }
    QApplication application(argc, argv);
    TestOneManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onemanager.moc"
