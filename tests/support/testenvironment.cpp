/*
 * Gives each test a fresh process state: HOME points at a new temporary folder, a qzm.ini is
 * written in its quorvel data folder, and the app context's long-lived objects are rebuilt around
 * it. The constructor's order matters, since HOME, the folder and the ini must exist before the
 * settings load and the objects are created. The destructor deletes the objects and puts HOME
 * back.
 */
#include "testenvironment.h"

#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "ui/devicemanager.h"

#include <QDir>
#include <QFile>
#include <QTest>

TestEnvironment::TestEnvironment(Objects objects, const QString &iniText)
    : m_home(std::make_unique<QTemporaryDir>())
    , m_previousHome(qgetenv("HOME"))
{
    // HOME is changed first, so everything that follows reads the temporary home.
    qputenv("HOME", m_home->path().toLocal8Bit());
    QDir().mkpath(dataDir());
    // Nothing in a test may reach the real hosts: every host defaults to a closed local port.
    QFile ini(dataDir() + QStringLiteral("/qzm.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        for (const char *key : {"device_services_url", "common_services_url", "download_url", "portal_url",
                                "site_url", "reader_url"}) {
            // A key that iniText already sets as "key=" gets no default, so the test's value stays
            // the only one; with servicesIni() text, the other four hosts still point to port 1.
            if (!iniText.contains(QLatin1String(key) + QLatin1Char('=')))
                ini.write(QByteArray(key) + "=http://127.0.0.1:1\n");
        }
        ini.write(iniText.toUtf8());
        ini.close();
    }
    AppContext &context = appContext();
    // Objects left by an earlier environment are deleted before the new settings replace the old
    // ones.
    destroyLongLivedObjects();
    context.dataDir = dataDir();
    context.settings = new ServiceSettings;
    context.settings->load(dataDir() + QStringLiteral("/qzm.ini"));
    if (objects == WithWindow) {
        createLongLivedObjects();
        context.window->connectControls(nullptr);
        // Tests never wait on the engine's pause.
        context.window->sleepMs = [](int) {};
    } else {
        createCoreObjects();
    }
}

TestEnvironment::~TestEnvironment()
{
    destroyLongLivedObjects();
    appContext().dataDir.clear();
    qputenv("HOME", m_previousHome);
}

QString TestEnvironment::home() const
{
    return m_home->path();
}

QString TestEnvironment::dataDir() const
{
    return m_home->path() + QStringLiteral("/quorvel");
}

QString TestEnvironment::makeFolder(const QString &name) const
{
    const QString path = m_home->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

QString TestEnvironment::servicesIni(quint16 port, const QString &extra)
{
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return QStringLiteral("device_services_url=%1\ncommon_services_url=%1\n").arg(url) + extra;
}

void TestEnvironment::writeSizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    // On failure these macros return from this function only, so the calling test goes on running.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QVERIFY(file.resize(size));
}
