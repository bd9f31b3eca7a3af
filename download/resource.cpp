#include "download/resource.h"

#include "server/domlookup.h"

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
    size = elementInt(document, QStringLiteral("size"));
    part_size = elementInt(document, QStringLiteral("part_size"));
    location = elementValue(document, QStringLiteral("location"));
    status = elementValue(document, QStringLiteral("status"));
    md5.clear();
    md5 = elementValue(document, QStringLiteral("md5")).toLatin1();
    downloadUrl = host_url + QLatin1Char('/') + (part_size != 0 ? location : file_name);
}

void Resource::resetResource()
{
    installedBuild = -1;
    installedFileSize = 0;
    updateState = UpToDate;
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

bool Resource::verifyMd5(int which)
{
    md5Hasher->reset();
    QFile file(which == 0 ? downloadFile.fileName() : deviceFile.fileName());
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray block;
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
    if (fileName.contains(QLatin1String("..")))
        return false;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    // Windows drops trailing dots and spaces: "." or " ." would name the folder itself.
    QString stem = fileName;
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem.isEmpty())
        return false;
    // Windows opens its devices under these names, whatever the folder and the extension.
    static const QRegularExpression deviceName(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"), QRegularExpression::CaseInsensitiveOption);
    return !deviceName.match(stem.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}
