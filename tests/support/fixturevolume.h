#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

// A device volume laid out in a folder, for the tests: the identity folder "zu" with its
// "zu.vq", the POI files, program archives "Cx_u_*.tar", map files under "maps", or any
// other file. The builder calls return the volume so that they can be chained:
//
//     FixtureVolume device;
//     device.withIdentity("ICCID=1;IMEI=2;BUILD=15600\n").withPoiFile("TYPE=POI;LAT=45.5\n");
//
// Sized files are sparse (zero bytes) so that large packages cost no disk space, where the
// file system has sparse files (FAT has none: there the zeros are written).
class FixtureVolume
{
public:
    // A volume named "VOLUME" inside a temporary folder owned by this object.
    FixtureVolume();
    // A volume at root, created with its missing parents; the caller removes it.
    explicit FixtureVolume(const QString &root);
    ~FixtureVolume();

    FixtureVolume(const FixtureVolume &) = delete;
    FixtureVolume &operator=(const FixtureVolume &) = delete;

    // The absolute path of the volume root, without a trailing "/".
    QString root() const;
    // root() + "/" + relativePath.
    QString path(const QString &relativePath) const;

    // "zu/zu.vq" holding exactly these bytes (include the line end when one is wanted).
    FixtureVolume &withIdentity(const QByteArray &bytes);
    // The identity folder "zu" alone, without "zu.vq".
    FixtureVolume &withIdentityFolderOnly();
    // "poi.vq" / "poi.bkp" holding exactly these bytes.
    FixtureVolume &withPoiFile(const QByteArray &bytes);
    FixtureVolume &withBackupFile(const QByteArray &bytes);
    // A program archive at the root; name must match "Cx_u_*.tar".
    FixtureVolume &withProgramArchive(const QString &name, qint64 size);
    // A map file "maps/<name>" (for example "FR-1234-x.stm").
    FixtureVolume &withMapFile(const QString &name, qint64 size);
    // Any file below the root, with its folders, holding these bytes.
    FixtureVolume &withFile(const QString &relativePath, const QByteArray &bytes);
    // Any file below the root, of size zero bytes.
    FixtureVolume &withSizedFile(const QString &relativePath, qint64 size);
    // A folder below the root (for example a folder where a file is expected).
    FixtureVolume &withFolder(const QString &relativePath);

    bool exists(const QString &relativePath) const;
    // The bytes of a file below the root; empty when it cannot be read.
    QByteArray readFile(const QString &relativePath) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_root;
};
