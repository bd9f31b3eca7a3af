/*
 * Plays a device restart on a folder holding its volume. It picks the program archive at the root
 * with the highest build, writes that build into the BUILD entry on the first line of the identity
 * file, and deletes the preparation file. Later lines and the line ending are written back
 * unchanged. Each change, or the absence of any change, becomes one line of text.
 */
#include "simdevicerestart.h"

#include "simscenario.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString identityPath = QStringLiteral("zu/zu.vq");
const QString preparationFile = QStringLiteral("Cx_e_appstop.tar");

// Entries are separated by ";" or ","; when BUILD occurs twice the later entry counts.
const QRegularExpression &buildEntry()
{
    // Group 1 keeps the separator, or the start of the line, so a replacement can put it back; the
    // value runs to the next separator or the line end.
    static const QRegularExpression entry(QStringLiteral("(^|[;,])BUILD=([^;,\\r\\n]*)"));
    return entry;
}

// Answers -1 when the line has no BUILD entry. Of several entries the last one wins, so
// "A=1;BUILD=5,BUILD=7" gives 7, and a value that is not a number gives 0.
int installedBuild(const QByteArray &line)
{
    int build = -1;
    QRegularExpressionMatchIterator it = buildEntry().globalMatch(QString::fromLatin1(line));
    while (it.hasNext())
        build = it.next().captured(2).toInt();
    return build;
}

QByteArray withBuild(const QByteArray &line, int build)
{
    QString text = QString::fromLatin1(line);
    const QString value = QString::number(build);
    // Every BUILD entry is rewritten to the new value, so a line with two entries keeps them in
    // agreement; a line without one gets ";BUILD=N" appended.
    if (text.contains(buildEntry()))
        text.replace(buildEntry(), QStringLiteral("\\1BUILD=") + value);
    else
        text += QStringLiteral(";BUILD=") + value;
    return text.toLatin1();
}

const SimResource *programPackage(const SimScenario &scenario, const QString &fileName)
{
    for (const SimResource &resource : scenario.resources) {
        if (resource.name == QLatin1String("program") && resource.fileName == fileName)
            return &resource;
    }
    return nullptr;
}

} // namespace

bool SimDeviceRestart::play(const QString &volume, const SimScenario &scenario, QStringList *changes,
                            QString *error)
{
    const QDir root(volume);
    QFile identity(root.filePath(identityPath));
    if (!identity.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 is no device volume: cannot read %2: %3")
                     .arg(volume, identityPath, identity.errorString());
        return false;
    }
    const QByteArray content = identity.readAll();
    identity.close();
    // Only the first line is the identity; what follows is kept as it is.
    const qsizetype end = content.indexOf('\n');
    // Without a newline the whole content is the identity line; a trailing carriage return is
    // taken off here and put back when writing.
    QByteArray line = end < 0 ? content : content.left(end);
    const QByteArray rest = end < 0 ? QByteArray() : content.mid(end);
    const bool carriageReturn = line.endsWith('\r');
    if (carriageReturn)
        line.chop(1);
    const int build = installedBuild(line);

    static const QRegularExpression buildInName(QStringLiteral("^Cx_u_(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    QString chosen;
    int chosenBuild = -1;
    // Archives are visited in name order, and only a strictly higher build replaces the choice, so
    // of two archives with the same build the first by name wins.
    const QFileInfoList archives = root.entryInfoList({ QStringLiteral("Cx_u_*.tar") }, QDir::Files, QDir::Name);
    for (const QFileInfo &archive : archives) {
        const SimResource *package = programPackage(scenario, archive.fileName());
        // A partial copy of a known package is reported and skipped, so it can never be installed.
        if (package && archive.size() != package->size) {
            changes->append(QStringLiteral("%1 holds %2 of its %3 bytes: not installed")
                                .arg(archive.fileName())
                                .arg(archive.size())
                                .arg(package->size));
            continue;
        }
        const QRegularExpressionMatch m = buildInName.match(archive.fileName());
        // An archive that names no package and has no digits after "Cx_u_" gets -1 and is never
        // chosen.
        const int archiveBuild = package ? package->build : (m.hasMatch() ? m.captured(1).toInt() : -1);
        if (archiveBuild > chosenBuild) {
            chosen = archive.fileName();
            chosenBuild = archiveBuild;
        }
    }

    const int changesBefore = int(changes->size());
    // With no usable archive chosenBuild stays at -1 or 0, and an archive matching the installed
    // build writes nothing.
    if (chosenBuild > 0 && chosenBuild != build) {
        QByteArray written = withBuild(line, chosenBuild);
        if (carriageReturn)
            written += '\r';
        written += rest;
        if (!identity.open(QIODevice::WriteOnly | QIODevice::Truncate) || identity.write(written) != written.size()
            || !identity.flush()) {
            *error = QStringLiteral("cannot write %1: %2").arg(identity.fileName(), identity.errorString());
            return false;
        }
        identity.close();
        changes->append(QStringLiteral("%1 installed: BUILD %2 -> %3 in %4")
                            .arg(chosen)
                            .arg(build)
                            .arg(chosenBuild)
                            .arg(identityPath));
    }
    if (root.exists(preparationFile)) {
        if (!QFile::remove(root.filePath(preparationFile))) {
            *error = QStringLiteral("cannot remove %1").arg(root.filePath(preparationFile));
            return false;
        }
        changes->append(QStringLiteral("%1 removed").arg(preparationFile));
    }
    if (changes->size() == changesBefore)
        changes->append(QStringLiteral("nothing to install: BUILD %1").arg(build));
    return true;
}
