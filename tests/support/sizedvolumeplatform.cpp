#include "sizedvolumeplatform.h"

SizedVolumePlatform::SizedVolumePlatform(const QStringList &roots, qint64 totalBytes)
    : FixedRootsPlatform(roots)
    , m_totalBytes(totalBytes)
{
}

bool SizedVolumePlatform::queryDiskSpace(const QString &, DiskSpace *space) const
{
    space->totalBytes = m_totalBytes;
    space->totalFreeBytes = m_totalBytes / 2;
    space->freeBytesAvailable = m_totalBytes / 2;
    return true;
}
