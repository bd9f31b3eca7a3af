// The manager's self-update on the computer: the name of the downloaded package, the
// replacement of the previous executable by the newly started build, and the record of
// the running manager in qzm.ini, played over several runs in a temporary application
// directory.
#include "app/appcontext.h"
#include "device/os.h"
#include "download/executablereplacement.h"
#include "download/resource.h"
#include "logcapture.h"
#include "testenvironment.h"

#include <QDir>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString original = QStringLiteral("QuorvelZuManager.exe");
const QString build97 = QStringLiteral("QuorvelZuManager_97.exe");

} // namespace

class TestSelfUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void packageName_data();
    void packageName();
    void selfUpdateFrom96To97();
    void olderManagerChangesNothing();
    void copyNeedsBuildNumberedName_data();
    void copyNeedsBuildNumberedName();
    void previousExecutableStaysLocked();
    void previousExecutableReleasedDuringWait();

private:
    // A start of the manager of that build from that file of the application directory.
    void startManager(const QString &fileName, int build);
    // The services' descriptor of the manager resource arrives.
    void offer(const QString &fileName, int build);
    // qzm.ini as a manager of that build, started from that file, left it.
    void recordLast(int build, const QString &fileName) const;
    void writeFile(const QString &fileName, const QByteArray &bytes) const;
    QByteArray fileBytes(const QString &fileName) const;
    QStringList applicationFiles() const;
    // last_build, last_application_dir and last_application_name as recorded.
    QStringList recorded() const;
    QString path(const QString &fileName) const { return QDir(m_appDir).filePath(fileName); }
    ExecutableReplacement *replacement() const { return appContext().managerResource->executableReplacement(); }

    std::unique_ptr<TestEnvironment> m_environment;
    QString m_appDir;
};

void TestSelfUpdate::init()
{
    m_environment = std::make_unique<TestEnvironment>(TestEnvironment::CoreOnly);
    m_appDir = m_environment->makeFolder(QStringLiteral("Quorvel Zu Manager"));
}

void TestSelfUpdate::cleanup()
{
    m_environment.reset();
}

void TestSelfUpdate::startManager(const QString &fileName, int build)
{
    appContext().managerBuild = build;
    appContext().os->readSettings(path(fileName));
}

void TestSelfUpdate::offer(const QString &fileName, int build)
{
    Resource *manager = appContext().managerResource;
    manager->file_name = fileName;
    manager->build_number = build;
    manager->prepareSelfUpdate();
}

void TestSelfUpdate::recordLast(int build, const QString &fileName) const
{
    QSettings ini(m_environment->dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("last_build"), build);
    ini.setValue(QStringLiteral("last_application_dir"), m_appDir);
    ini.setValue(QStringLiteral("last_application_name"), fileName);
}

void TestSelfUpdate::writeFile(const QString &fileName, const QByteArray &bytes) const
{
    QFile file(path(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSelfUpdate::fileBytes(const QString &fileName) const
{
    QFile file(path(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

QStringList TestSelfUpdate::applicationFiles() const
{
    return QDir(m_appDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList TestSelfUpdate::recorded() const
{
    QSettings ini(m_environment->dataDir() + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    return { ini.value(QStringLiteral("last_build")).toString(),
        ini.value(QStringLiteral("last_application_dir")).toString(),
        ini.value(QStringLiteral("last_application_name")).toString() };
}

void TestSelfUpdate::packageName_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("package"); // empty: no package file at all

    QTest::newRow("Windows executable") << original << original << 97 << build97;
    QTest::newRow("macOS disk image") << original << QStringLiteral("QuorvelZuManager.dmg") << 97
                                      << QStringLiteral("QuorvelZuManager_97.dmg");
    QTest::newRow("neither: build appended")
        << original << QStringLiteral("QuorvelZuManager") << 97 << QStringLiteral("QuorvelZuManager_97");
    QTest::newRow("cut at the first .exe")
        << original << QStringLiteral("setup.exe.old") << 98 << QStringLiteral("setup_98.exe");
    QTest::newRow(".EXE is not .exe") << original << QStringLiteral("QuorvelZuManager.EXE") << 97
                                      << QStringLiteral("QuorvelZuManager.EXE_97");
    QTest::newRow("parent folder") << original << QStringLiteral("../QuorvelZuManager.exe") << 97 << QString();
    QTest::newRow("sub-folder") << original << QStringLiteral("bin/QuorvelZuManager.exe") << 97 << QString();
    QTest::newRow("backslash") << original << QStringLiteral("..\\QuorvelZuManager.exe") << 97 << QString();
    QTest::newRow("drive letter") << original << QStringLiteral("C:QuorvelZuManager.exe") << 97 << QString();
    QTest::newRow("device name") << original << QStringLiteral("CON.exe") << 97 << QString();
    QTest::newRow("control character") << original << QStringLiteral("Quorvel\nZuManager.exe") << 97 << QString();
    QTest::newRow("no file name") << original << QString() << 97 << QString();
    QTest::newRow("the running executable's own name") << build97 << original << 97 << QString();
    QTest::newRow("the running executable's name in other letter case")
        << QStringLiteral("quorvelzumanager_97.exe") << original << 97 << QString();
}

void TestSelfUpdate::packageName()
{
    QFETCH(QString, running);
    QFETCH(QString, offered);
    QFETCH(int, build);
    QFETCH(QString, package);

    startManager(running, 96);
    offer(offered, build);
    const QString downloadFile = appContext().managerResource->downloadFile.fileName();
    QCOMPARE(downloadFile, package.isEmpty() ? QString() : path(package));
}

void TestSelfUpdate::selfUpdateFrom96To97()
{
    writeFile(original, "build 96");

    // Run 1: build 96 starts for the first time and is offered build 97.
    startManager(original, 96);
    offer(original, 97);
    QCOMPARE(recorded(), QStringList({ QStringLiteral("96"), m_appDir, original }));
    QCOMPARE(appContext().managerResource->downloadFile.fileName(), path(build97));
    // The download and the verified start, as the window does them.
    writeFile(build97, "build 97");
    QFile::setPermissions(path(build97), QFile::permissions(path(build97)) | QFileDevice::ExeOwner);

    // Run 2: build 97 starts from its package and takes the place of build 96.
    startManager(build97, 97);
    offer(original, 97);
    QCOMPARE(applicationFiles(), QStringList({ original, build97 }));
    QCOMPARE(fileBytes(original), QByteArray("build 97"));
    QVERIFY(QFile::permissions(path(original)) & QFileDevice::ExeOwner);
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, build97 }));
    // The package name would be the running executable: no download may write there.
    QCOMPARE(appContext().managerResource->downloadFile.fileName(), QString());

    // Run 3: started again under the usual name, build 97 removes its package.
    startManager(original, 97);
    offer(original, 97);
    QCOMPARE(applicationFiles(), QStringList({ original }));
    QCOMPARE(fileBytes(original), QByteArray("build 97"));
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, original }));

    // Run 4: both names agree; only the record is written again.
    startManager(original, 97);
    offer(original, 97);
    QCOMPARE(applicationFiles(), QStringList({ original }));
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, original }));
}

void TestSelfUpdate::olderManagerChangesNothing()
{
    writeFile(original, "build 96");
    writeFile(build97, "build 97");
    recordLast(97, build97);
    const QStringList before = recorded();

    // An older copy started from the usual name while build 97 is recorded.
    startManager(original, 96);
    offer(original, 97);
    QCOMPARE(recorded(), before);
    QCOMPARE(applicationFiles(), QStringList({ original, build97 }));
    QCOMPARE(fileBytes(build97), QByteArray("build 97"));
}

void TestSelfUpdate::copyNeedsBuildNumberedName_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("copied");

    QTest::newRow("two-digit build") << build97 << true;
    QTest::newRow("without extension") << QStringLiteral("QuorvelZuManager_97") << true;
    QTest::newRow("single-digit build") << QStringLiteral("QuorvelZuManager_7.exe") << false;
    QTest::newRow("no underscore") << QStringLiteral("QuorvelZuManager97.exe") << false;
    QTest::newRow("letters after the underscore") << QStringLiteral("QuorvelZuManager_new.exe") << false;
}

void TestSelfUpdate::copyNeedsBuildNumberedName()
{
    QFETCH(QString, running);
    QFETCH(bool, copied);

    writeFile(original, "build 96");
    startManager(original, 96);
    offer(original, 97);
    writeFile(running, "build 97");

    startManager(running, 97);
    offer(original, 97);
    QCOMPARE(fileBytes(original), copied ? QByteArray("build 97") : QByteArray("<absent>"));
    QCOMPARE(fileBytes(running), QByteArray("build 97"));
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, running }));
}

void TestSelfUpdate::previousExecutableStaysLocked()
{
    // A non-empty folder under the previous name cannot be deleted, like an executable
    // still held by the previous manager.
    QVERIFY(QDir(m_appDir).mkpath(original + QStringLiteral("/held")));
    recordLast(96, original);
    writeFile(build97, "build 97");
    startManager(build97, 97);

    QList<int> waits;
    replacement()->waitThen = [&waits](int ms, const std::function<void()> &retry) {
        waits << ms;
        QTimer::singleShot(0, retry);
    };
    LogCapture capture;
    offer(original, 97);
    // The retries run from the event loop: the window is not held meanwhile.
    QVERIFY(replacement()->isRunning());
    QCOMPARE(recorded().first(), QStringLiteral("96"));
    // A second answer while the retries go on starts nothing more.
    offer(original, 97);

    QTRY_VERIFY(!replacement()->isRunning());
    QCOMPARE(waits, QList<int>(30, 1000));
    QVERIFY(QFileInfo(path(original)).isDir());
    QCOMPARE(applicationFiles(), QStringList({ original, build97 }));
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, build97 }));
    QVERIFY(LogCapture::lines().contains(
        QStringLiteral("previous qzm not deleted after 31 attempts: %1").arg(path(original))));
}

void TestSelfUpdate::previousExecutableReleasedDuringWait()
{
    QVERIFY(QDir(m_appDir).mkpath(original + QStringLiteral("/held")));
    recordLast(96, original);
    writeFile(build97, "build 97");
    startManager(build97, 97);

    int waits = 0;
    replacement()->waitThen = [this, &waits](int, const std::function<void()> &retry) {
        // The previous manager quits during the third second.
        if (++waits == 3)
            QDir(path(original)).removeRecursively();
        QTimer::singleShot(0, retry);
    };
    offer(original, 97);
    QTRY_VERIFY(!replacement()->isRunning());
    QCOMPARE(waits, 3);
    QCOMPARE(fileBytes(original), QByteArray("build 97"));
    QCOMPARE(recorded(), QStringList({ QStringLiteral("97"), m_appDir, build97 }));
}

QTEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
