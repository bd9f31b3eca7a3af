// The manager's own update, on the computer side: the name of the downloaded package and
// the replacement of the previous executable by a newly started build.
#include "download/resource.h"

#include "app/appcontext.h"
#include "device/os.h"
#include "download/executablereplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

namespace {

// Tried rather than asked: the owner may be root, whom only a read-only mount stops.
bool folderAcceptsFiles(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qzm-write-XXXXXX")));
    return probe.open();
}

bool sameFile(const QString &first, const QString &second)
{
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(second).canonicalFilePath();
}

} // namespace

ExecutableReplacement *Resource::executableReplacement()
{
    auto *replacement = findChild<ExecutableReplacement *>(QString(), Qt::FindDirectChildrenOnly);
    return replacement ? replacement : new ExecutableReplacement(this);
}

void Resource::prepareSelfUpdate()
{
    const AppContext &context = appContext();
    Os *os = context.os;
    const int managerBuild = context.managerBuild;
    downloadFile.setFileName(QString());
    if (!os || os->applicationDir.isEmpty() || os->applicationName.isEmpty()) {
        qDebug("self-update check skipped: the settings were not read");
        return;
    }

    // 1. The package's name. A name that could leave the application directory, or that
    // would write over the running executable or one of our files, names no file at all; nor does any name
    // when the program's folder cannot be written (an installation of the system's
    // package manager, which updates it instead).
    folderWritable = folderAcceptsFiles(os->applicationDir);
    if (!folderWritable) {
        qDebug("qzm package not downloaded: the program folder %s cannot be written",
            qPrintable(QDir::toNativeSeparators(os->applicationDir)));
    } else if (const QString refusal = fileNameRefusal(); !refusal.isEmpty()) {
        qDebug("qzm package name refused: %s: %s", qPrintable(file_name), qPrintable(refusal));
    } else {
        downloadFile.setFileName(QDir(os->applicationDir).filePath(managerPackageName(file_name, build_number)));
    }

    // 2. A newer manager has already recorded itself: this older copy changes nothing.
    if (managerBuild < os->lastBuild)
        return;

    const QString settingsPath = context.dataDir + QStringLiteral("/qzm.ini");
    auto record = [os, managerBuild, settingsPath] {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("last_build"), managerBuild);
        settings.setValue(QStringLiteral("last_application_dir"), os->applicationDir);
        settings.setValue(QStringLiteral("last_application_name"), os->applicationName);
        settings.sync();
        os->lastBuild = managerBuild;
        os->lastApplicationDir = os->applicationDir;
        os->lastApplicationName = os->applicationName;
    };

    // 4. Same executable as last time: only the record is rewritten.
    if (os->applicationName == os->lastApplicationName) {
        record();
        return;
    }

    // 3. Another executable recorded itself last: this one takes its place.
    ExecutableReplacement *replacement = executableReplacement();
    if (replacement->isRunning()) {
        // An earlier answer started the replacement; it records this manager when done.
        return;
    }
    const QString running = QDir(os->applicationDir).filePath(os->applicationName);
    const QString previous = QDir(os->lastApplicationDir).filePath(os->lastApplicationName);
    if (os->lastApplicationDir.isEmpty() || !isSafeFileName(os->lastApplicationName) || sameFile(previous, running)) {
        qDebug("previous qzm left in place: %s", qPrintable(previous));
        record();
        return;
    }
    // Only a build-numbered executable (an underscore, any character and a digit) copies
    // itself under the previous name; "QuorvelZuManager_7.exe" does not.
    static const QRegularExpression buildNumbered(QStringLiteral(".*_.[0-9].*"));
    const QString source = buildNumbered.match(os->applicationName).hasMatch() ? running : QString();
    replacement->start(previous, source, record);
}
