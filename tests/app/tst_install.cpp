// The installed tree, as a package lays it out: "cmake --install" of this build into a staging
// folder (DESTDIR, prefix /usr), then the staged program started as an owner starts it.
#include "managerprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programStartsWithHelp();
    void programAndCatalogueShareAFolder();
    void desktopEntryFindsProgramAndIcon();
    void catalogueComesWithTheEnglishComponent_data();
    void catalogueComesWithTheEnglishComponent();

private:
    // The staged /usr of the components "manager" and "english", and of "manager" alone.
    QString m_full;
    QString m_managerOnly;
    QTemporaryDir m_staging;
};

namespace {

constexpr int runTimeoutMs = 60000;
const QString failureRest = QStringLiteral("Loop for phase 6 step 7 pendingRequest 0 soaprequests 0");

// Installs the components of this build below destDir with the prefix /usr; the output of
// cmake when it fails.
QString install(const QString &destDir, const QStringList &components)
{
    for (const QString &component : components) {
        QProcess cmake;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destDir);
        cmake.setProcessEnvironment(environment);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(QZM_CMAKE), {QStringLiteral("--install"), QStringLiteral(QZM_BUILD_DIR),
                                                 QStringLiteral("--prefix"), QStringLiteral("/usr"),
                                                 QStringLiteral("--component"), component});
        if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
            return QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(cmake.readAll());
    }
    return QString();
}

// The program the link in bin/ leads to.
QFileInfo installedProgram(const QString &usr)
{
    return QFileInfo(QFileInfo(usr + QStringLiteral("/bin/QuorvelZuManager")).canonicalFilePath());
}

} // namespace

void TestInstall::initTestCase()
{
    QVERIFY(m_staging.isValid());
    const QString full = install(m_staging.filePath(QStringLiteral("full")), {QStringLiteral("manager"), QStringLiteral("english")});
    QVERIFY2(full.isEmpty(), qPrintable(full));
    const QString alone = install(m_staging.filePath(QStringLiteral("manager")), {QStringLiteral("manager")});
    QVERIFY2(alone.isEmpty(), qPrintable(alone));
    m_full = m_staging.filePath(QStringLiteral("full/usr"));
    m_managerOnly = m_staging.filePath(QStringLiteral("manager/usr"));
}

void TestInstall::programStartsWithHelp()
{
    // Through the link in bin/, the way the desktop entry and a shell start it.
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(m_full + QStringLiteral("/bin/QuorvelZuManager"), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(runTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString usage = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(usage.contains(QLatin1String("-s/--soapServer: url for soap server; \n-p/--proxy: url for proxy; ")),
             qPrintable(usage));
}

void TestInstall::programAndCatalogueShareAFolder()
{
    const QFileInfo link(m_full + QStringLiteral("/bin/QuorvelZuManager"));
    QVERIFY(link.isSymLink());
    // Relative: the staged tree works wherever the package puts it.
    char target[4096] = {};
    QVERIFY(::readlink(QFile::encodeName(link.filePath()).constData(), target, sizeof target - 1) > 0);
    QVERIFY2(QFileInfo(link.symLinkTarget()).exists() && target[0] != '/', target);
    const QFileInfo program = installedProgram(m_full);
    QVERIFY2(program.canonicalFilePath().startsWith(QDir(m_full).canonicalPath() + QLatin1Char('/')),
             qPrintable(program.filePath()));
    QVERIFY(program.isFile() && program.isExecutable());
    // The program loads "qzm_en.qm" from its own folder.
    QVERIFY(QFileInfo(program.dir().filePath(QStringLiteral("qzm_en.qm"))).isFile());
    QVERIFY(!QFileInfo::exists(installedProgram(m_managerOnly).dir().filePath(QStringLiteral("qzm_en.qm"))));
}

void TestInstall::desktopEntryFindsProgramAndIcon()
{
    const QString entryPath = m_full + QStringLiteral("/share/applications/quorvelzumanager.desktop");
    QVERIFY(QFileInfo(entryPath).isFile());
    QSettings entry(entryPath, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    // Exec names a program of bin/, Icon a picture of the icon theme, at the size of its folder.
    const QString exec = entry.value(QStringLiteral("Exec")).toString().section(QLatin1Char(' '), 0, 0);
    QVERIFY2(QFileInfo(m_full + QStringLiteral("/bin/") + exec).isExecutable(), qPrintable(exec));
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    QVERIFY(!icon.isEmpty());
    QImageReader picture(m_full + QStringLiteral("/share/icons/hicolor/64x64/apps/") + icon + QStringLiteral(".png"));
    QCOMPARE(picture.size(), QSize(64, 64));
    QVERIFY2(!picture.read().isNull(), qPrintable(picture.errorString()));
}

void TestInstall::catalogueComesWithTheEnglishComponent_data()
{
    QTest::addColumn<bool>("withEnglish");
    QTest::addColumn<QString>("shown");

    QTest::newRow("manager and english")
        << true << QStringLiteral("Message shown: Problem connecting to the server or processing the request.");
    QTest::newRow("manager alone")
        << false << QStringLiteral("Message shown: Problème de connexion au serveur ou dans le traitement de la requete.");
}

void TestInstall::catalogueComesWithTheEnglishComponent()
{
    QFETCH(bool, withEnglish);
    QFETCH(QString, shown);

    // An English owner starts the installed program; its services do not answer, which it says.
    ManagerProcess manager;
    manager.setProgram((withEnglish ? m_full : m_managerOnly) + QStringLiteral("/bin/QuorvelZuManager"));
    manager.setLanguage(QStringLiteral("en_US.UTF-8"));
    manager.writeSettings(QStringLiteral("http://127.0.0.1:9"), manager.makeFolder(QStringLiteral("volume")));
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(manager.log().contains(failureRest), runTimeoutMs);
    manager.kill();
    QVERIFY2(manager.log().contains(shown), qPrintable(manager.log()));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
