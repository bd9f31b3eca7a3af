#pragma once

#include "device/fixedrootsplatform.h"

#include <QStringList>

// Fixture volume folders answered with the size the test chooses, half of it free, and the
// file system type it chooses (empty: the real one of the folder).
class SizedVolumePlatform : public FixedRootsPlatform
{
public:
    SizedVolumePlatform(const QStringList &roots, qint64 totalBytes,
                        const QByteArray &fileSystemType = QByteArray());

    bool queryDiskSpace(const QString &root, DiskSpace *space) const override;
    QByteArray fileSystemType(const QString &root) const override;

private:
    qint64 m_totalBytes;
    QByteArray m_fileSystemType;
};
