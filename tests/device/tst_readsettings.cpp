// qzm.ini at start: the build, folder and file name of the manager that ran last.
#include "app/appcontext.h"
#include "device/os.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

// Both tests start a core-only TestEnvironment, call Os::readSettings, and then check qzm.ini in
// that environment's data directory.
class TestReadSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesFile();
    void recordedValuesAreKept();
};

// With no qzm.ini, readSettings creates one. It sets last_build to 0 and current_build to 96, and
// fills the last_* and current keys with the running executable's folder and file name.
void TestReadSettings::firstStartCreatesFile()
{
    TestEnvironment environment(TestEnvironment::CoreOnly);
    const QString iniPath = environment.dataDir() + QStringLiteral("/qzm.ini");
    QFile::remove(iniPath);
    Os *os = appContext().os;
    os->readSettings();

    const QFileInfo executable(QCoreApplication::applicationFilePath());
    QSettings ini(iniPath, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("last_build")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("current_build")).toInt(), 96);
    QCOMPARE(ini.value(QStringLiteral("last_application_dir")).toString(), executable.absolutePath());
    QCOMPARE(ini.value(QStringLiteral("application_dir")).toString(), executable.absolutePath());
    QCOMPARE(ini.value(QStringLiteral("last_application_name")).toString(), executable.fileName());
    QCOMPARE(ini.value(QStringLiteral("application_name")).toString(), executable.fileName());
    QCOMPARE(os->lastBuild, 0);
    QCOMPARE(os->applicationName, executable.fileName());
}

void TestReadSettings::recordedValuesAreKept()
{
    // Values already recorded under last_* are read into Os and left in the file. current_build is
    // still written as 96, and keys the environment wrote, such as device_services_url, survive.
    TestEnvironment environment(TestEnvironment::CoreOnly,
                                QStringLiteral("last_build=97\nlast_application_dir=/opt/qzm\n"
                                               "last_application_name=QuorvelZuManager_97.exe\n"));
    Os *os = appContext().os;
    os->readSettings();
    QCOMPARE(os->lastBuild, 97);
    QCOMPARE(os->lastApplicationDir, QStringLiteral("/opt/qzm"));
    QCOMPARE(os->lastApplicationName, QStringLiteral("QuorvelZuManager_97.exe"));
    QSettings ini(environment.dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("last_build")).toInt(), 97);
    QCOMPARE(ini.value(QStringLiteral("current_build")).toInt(), 96);
    // The hosts the test environment wrote are still there.
    QVERIFY(ini.contains(QStringLiteral("device_services_url")));
}

QTEST_MAIN(TestReadSettings)
#include "tst_readsettings.moc"
