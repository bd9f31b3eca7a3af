/*
 * Parses the services' descriptor into the resource fields, checks file digests against the
 * offered MD5 and screens package names. digestOf hashes a file away from the window, and
 * setDigestAside stores that result for verifyMd5 to use once. isSafeFileName, managerPackageName
 * and isReservedFileName together feed fileNameRefusal.
 */
#include "download/resource.h"

#include "app/appcontext.h"
#include "device/os.h"
#include "server/domlookup.h"

#include <QFileInfo>
#include <QRegularExpression>

Resource::Resource(const QString &typeWord, QObject *parent)
    : QObject(parent)
    , name(typeWord)
    , md5Hasher(std::make_unique<QCryptographicHash>(QCryptographicHash::Md5))
{
}

void Resource::parseResource(const QDomDocument &document)
{
    resource_id = elementInt(document, QStringLiteral("resource_id"));
    resource_type = elementValue(document, QStringLiteral("resource_type"));
    release = elementValue(document, QStringLiteral("release"));
    build_number = elementInt(document, QStringLiteral("build_number"));
    date = elementValue(document, QStringLiteral("date"));
    file_name = elementValue(document, QStringLiteral("file_name"));
    host_url = elementValue(document, QStringLiteral("host_url"));
    // A byte count: packages of 2 GiB and more are read whole.
    size = elementInt64(document, QStringLiteral("size"));
    part_size = elementInt(document, QStringLiteral("part_size"));
    location = elementValue(document, QStringLiteral("location"));
    status = elementValue(document, QStringLiteral("status"));
    md5.clear();
    md5 = elementValue(document, QStringLiteral("md5")).toLatin1();
    // A package with a nonzero part_size is fetched by its location, otherwise by its file name:
    // host "h", part_size 0 and "x.tar" give "h/x.tar".
    downloadUrl = host_url + QLatin1Char('/') + (part_size != 0 ? location : file_name);
}

void Resource::resetResource()
{
    // Minus one marks the installed build as unknown. All three files lose their names along with
    // installedFileName.
    installedBuild = -1;
    installedFileSize = 0;
    updateState = UpToDate;
    tooLargeForVolume = false;
    installedFileName.clear();
    installedFile.setFileName(installedFileName);
    downloadFile.setFileName(installedFileName);
    deviceFile.setFileName(installedFileName);
    installedVersionText.clear();
}

void Resource::setUpdateState(int state)
{
    // A program copied onto the device still waits for its activation there.
    if (state == OnDevice && name == QLatin1String("program"))
        state = ProgramCopied;
    updateState = state;
}

Resource::Digest Resource::digestOf(const QString &path, const std::function<bool()> &stop)
{
    Digest digest;
    digest.path = path;
    const QFileInfo info(path);
    digest.size = info.size();
    digest.modified = info.lastModified();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return digest;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reading in 1 MiB blocks means stop is checked between blocks, so a stop waits for at most
    // one block.
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 read = 0;
    for (qint64 count = 0; (count = file.read(block.data(), block.size())) > 0;) {
        if (stop && stop())
            return digest;
        hash.addData(QByteArrayView(block.constData(), count));
        read += count;
    }
    // The digest is kept only when the bytes read equal the size seen before reading, so a file
    // that changed length during the read gets no digest.
    if (read == digest.size)
        digest.md5Hex = hash.result().toHex();
    return digest;
}

bool Resource::hasDigestAside(const QString &path) const
{
    // A stored digest counts only when its path, size and modification time all still match; a
    // file touched since then is read again.
    const QFileInfo info(path);
    // A file that could not be read has an empty digest, which matches no package.
    return !path.isEmpty() && m_digestAside.path == path && info.size() == m_digestAside.size
        && info.lastModified() == m_digestAside.modified;
}

bool Resource::verifyMd5(int which)
{
    if (which == 0 && hasDigestAside(downloadFile.fileName())) {
        // Taken for this check only.
        const QByteArray digest = m_digestAside.md5Hex;
        // The digest is cleared, so any later check reads the file.
        m_digestAside = Digest();
        return !digest.isEmpty() && digest == md5;
    }
    // The hasher is a member reused by every call, so it must start empty.
    md5Hasher->reset();
    QFile file(which == 0 ? downloadFile.fileName() : deviceFile.fileName());
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray block;
        // The loop reads 100000-byte blocks until read returns nothing, at end of file or on
        // error.
        while (!(block = file.read(100000)).isEmpty())
            md5Hasher->addData(block);
        file.close();
    }
    return md5Hasher->result().toHex() == md5;
}

bool Resource::hasSafeFileName() const
{
    return isSafeFileName(file_name);
}

bool Resource::isSafeFileName(const QString &fileName)
{
    // Any "..", even inside a name such as "a..b", is refused.
    if (fileName.contains(QLatin1String("..")))
        return false;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    // Windows drops trailing dots and spaces: "." or " ." would name the folder itself.
    QString stem = fileName;
    // "CON. " is trimmed to "CON", which the device check below then refuses.
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem.isEmpty())
        return false;
    // Windows opens its devices under these names, whatever the folder and the extension.
    static const QRegularExpression deviceName(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"), QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot is compared, after trimming: "nul.txt" gives "nul" and is
    // refused.
    return !deviceName.match(stem.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

// The package beside the running executable, its build in the name: "QuorvelZuManager.exe"
// offered as build 97 becomes "QuorvelZuManager_97.exe".
QString Resource::managerPackageName(const QString &fileName, int build)
{
    // A name without either extension gets the build appended at the end: "tool" with build 5
    // becomes "tool_5".
    for (const QLatin1String extension : { QLatin1String(".exe"), QLatin1String(".dmg") }) {
        const int at = fileName.indexOf(extension);
        if (at >= 0)
            return QStringLiteral("%1_%2%3").arg(fileName.left(at)).arg(build).arg(extension);
    }
    return QStringLiteral("%1_%2").arg(fileName).arg(build);
}

bool Resource::isReservedFileName(const QString &fileName, const QString &runningExecutable)
{
    // The list also covers any "*.sig" file, and "poi.bkp" with an optional numeric suffix such as
    // "poi.bkp.3".
    static const QRegularExpression reserved(
        QStringLiteral("^(qzm\\.ini|qzm\\.log|qzm\\.log\\.1|manager-key\\.pem|.*\\.sig|poi\\.vq|poi\\.bkp(\\.\\d+)?|zu|zu\\.vq"
                       "|Cx_e_appstop\\.tar|QUORVEL-tessalis-certificat-.*\\.pdf)$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(fileName).hasMatch()
        || (!runningExecutable.isEmpty() && fileName.compare(runningExecutable, Qt::CaseInsensitive) == 0);
}

QString Resource::fileNameRefusal() const
{
    if (file_name.isEmpty())
        return QStringLiteral("no file name");
    if (!isSafeFileName(file_name))
        return QStringLiteral("the name could leave its folder");
    // The device takes a program only as Cx_u_*.tar and a map only as *.stm or *.bin.
    static const QRegularExpression programForm(QStringLiteral("^Cx_u_.*\\.tar$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mapForm(QStringLiteral("^.*\\.(stm|bin)$"), QRegularExpression::CaseInsensitiveOption);
    if (name == QLatin1String("program") && !programForm.match(file_name).hasMatch())
        return QStringLiteral("a program package is named Cx_u_*.tar");
    if (name == QLatin1String("geo_map") && !mapForm.match(file_name).hasMatch())
        return QStringLiteral("a map is named *.stm or *.bin");
    // Any resource other than program and geo_map is taken as the manager, so the name checked
    // carries the build: "M.exe" with build 5 is checked as "M_5.exe".
    const bool isManager = name != QLatin1String("program") && name != QLatin1String("geo_map");
    const QString stored = isManager ? managerPackageName(file_name, build_number) : file_name;
    // Without an Os only the fixed list applies, because the running executable's name is then
    // empty.
    const Os *os = appContext().os;
    if (isReservedFileName(stored, os ? os->applicationName : QString()))
        return QStringLiteral("%1 is one of the manager's or the device's own files").arg(stored);
    return QString();
}
