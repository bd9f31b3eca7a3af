// macOS: volumes are mounted as folders of "/Volumes".
#include "device/volumewatcher.h"

#if defined(Q_OS_MACOS)

std::unique_ptr<VolumeWatcher> createSystemVolumeWatcher(const QStringList &folders)
{
    return std::make_unique<VolumeWatcher>(QStringList(folders) << QStringLiteral("/Volumes"));
}

#endif
