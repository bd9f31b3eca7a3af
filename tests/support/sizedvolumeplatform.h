#pragma once

#include "device/fixedrootsplatform.h"

#include <QStringList>

// Fixture volume folders answered with the size the test chooses, half of it free.
class SizedVolumePlatform : public FixedRootsPlatform
{
public:
    SizedVolumePlatform(const QStringList &roots, qint64 totalBytes);

    bool queryDiskSpace(const QString &root, DiskSpace *space) const override;

private:
    qint64 m_totalBytes;
};
