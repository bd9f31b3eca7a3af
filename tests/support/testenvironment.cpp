#include "testenvironment.h"

#include "app/appcontext.h"
#include "app/servicesettings.h"
#include "ui/devicemanager.h"

#include <QDir>
#include <QFile>

TestEnvironment::TestEnvironment(Objects objects, const QString &iniText)
    : m_home(std::make_unique<QTemporaryDir>())
    , m_previousHome(qgetenv("HOME"))
{
    qputenv("HOME", m_home->path().toLocal8Bit());
    QDir().mkpath(dataDir());
    if (!iniText.isEmpty()) {
        QFile ini(dataDir() + QStringLiteral("/qzm.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(iniText.toUtf8());
    }
    AppContext &context = appContext();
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
