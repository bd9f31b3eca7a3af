#include "device/volumeplatform.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Every logical drive, removable or fixed: a device may be mounted under any letter.
class WindowsVolumePlatform : public VolumePlatform
{
public:
    QFileInfoList candidateVolumes() const override { return QDir::drives(); }

    bool queryDiskSpace(const QString &root, DiskSpace *space) const override
    {
#ifdef Q_OS_WIN
        if (root.isEmpty() || !space)
            return false;
        ULARGE_INTEGER available;
        ULARGE_INTEGER total;
        ULARGE_INTEGER totalFree;
        // utf16() is zero-terminated, as the call wants.
        if (!GetDiskFreeSpaceExW(reinterpret_cast<LPCWSTR>(root.utf16()), &available, &total,
                                 &totalFree))
            return false;
        space->freeBytesAvailable = qint64(available.QuadPart);
        space->totalBytes = qint64(total.QuadPart);
        space->totalFreeBytes = qint64(totalFree.QuadPart);
        return true;
#else
        return storageInfoSpace(root, space);
#endif
    }
};

} // namespace

std::unique_ptr<VolumePlatform> VolumePlatform::createWindows()
{
    return std::make_unique<WindowsVolumePlatform>();
}
