#pragma once

#include "device/volumeplatform.h"

#include <QStringList>

// A fixed list of folders, each taken as a candidate volume root exactly as an entry of
// the system's list would be. Used when the installation names its volume roots
// (setting volume_roots) and by the tests' fixture volumes.
class FixedRootsPlatform : public VolumePlatform
{
public:
    explicit FixedRootsPlatform(const QStringList &roots);

    QFileInfoList candidateVolumes() const override;
    // Each root (files laid into it) and the folder holding it (the root made or moved there).
    QStringList watchedFolders() const override;

private:
    QStringList m_roots;
};
