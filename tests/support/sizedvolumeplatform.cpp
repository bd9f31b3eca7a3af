/*
 * Answers a chosen total size and file system type for the fixture roots, leaving everything else
 * to FixedRootsPlatform.
 */
#include "sizedvolumeplatform.h"

SizedVolumePlatform::SizedVolumePlatform(const QStringList &roots, qint64 totalBytes,
                                         const QByteArray &fileSystemType)
    : FixedRootsPlatform(roots)
    , m_totalBytes(totalBytes)
    , m_fileSystemType(fileSystemType)
{
}

QByteArray SizedVolumePlatform::fileSystemType(const QString &root) const
{
    return m_fileSystemType.isEmpty() ? FixedRootsPlatform::fileSystemType(root) : m_fileSystemType;
}

bool SizedVolumePlatform::queryDiskSpace(const QString &, DiskSpace *space) const
{
    space->totalBytes = m_totalBytes;
    // The root is ignored, and integer division halves the total, so 1001 bytes report 500 free.
    space->totalFreeBytes = m_totalBytes / 2;
    space->freeBytesAvailable = m_totalBytes / 2;
    return true;
}
