/*
 * Lists the entries of one volumes folder, "/Volumes" by default, as the macOS candidates, and
 * watches that same folder for volumes appearing or going.
 */
#include "device/volumeplatform.h"

namespace {

class MacosVolumePlatform : public VolumePlatform
{
public:
    explicit MacosVolumePlatform(const QString &volumesRoot) : m_volumesRoot(volumesRoot) {}

    QFileInfoList candidateVolumes() const override { return mountFolderEntries(m_volumesRoot); }
    QStringList watchedFolders() const override { return { m_volumesRoot }; }

private:
    QString m_volumesRoot;
};

} // namespace

std::unique_ptr<VolumePlatform> VolumePlatform::createMacos(const QString &volumesRoot)
{
    return std::make_unique<MacosVolumePlatform>(volumesRoot);
}
