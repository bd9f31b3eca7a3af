// The settings file qzm.ini: which build, directory and file name of the manager ran last.
#include "device/os.h"

#include "app/appcontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

// Takes the path of the running executable as the current application, so the settings record
// where this build itself lives.
void Os::readSettings()
{
    readSettings(QCoreApplication::applicationFilePath());
}

// Each last_* key is read when present and otherwise seeded with a first-run value: build 0, and
// the executable's own directory and file name. The current_build, application_name and
// application_dir keys are rewritten on every call.
void Os::readSettings(const QString &executablePath)
{
    const AppContext &context = appContext();
    QSettings settings(context.dataDir + QStringLiteral("/qzm.ini"), QSettings::IniFormat);
    const int managerBuild = context.managerBuild;
    const QFileInfo executable(executablePath);

    if (settings.contains(QStringLiteral("last_build"))) {
        lastBuild = settings.value(QStringLiteral("last_build")).toInt();
    } else {
        lastBuild = 0;
        settings.setValue(QStringLiteral("last_build"), 0);
    }
    // Written after last_build is read, so the previous build stays visible in lastBuild; this
    // function never sets last_build beyond seeding it with 0.
    settings.setValue(QStringLiteral("current_build"), managerBuild);

    if (settings.contains(QStringLiteral("last_application_dir"))) {
        lastApplicationDir = settings.value(QStringLiteral("last_application_dir")).toString();
    } else {
        lastApplicationDir = executable.absolutePath();
        settings.setValue(QStringLiteral("last_application_dir"), lastApplicationDir);
    }
    if (settings.contains(QStringLiteral("last_application_name"))) {
        lastApplicationName = settings.value(QStringLiteral("last_application_name")).toString();
    } else {
        lastApplicationName = executable.fileName();
        settings.setValue(QStringLiteral("last_application_name"), lastApplicationName);
    }

    // Set after the last_* values are read, so a first run gives equal current and last names.
    applicationName = executable.fileName();
    settings.setValue(QStringLiteral("application_name"), applicationName);
    applicationDir = executable.absolutePath();
    settings.setValue(QStringLiteral("application_dir"), applicationDir);
}
