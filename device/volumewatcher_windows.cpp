// Windows: the system sends WM_DEVICECHANGE to the top-level windows when a volume arrives
// or goes.
#include "device/volumewatcher.h"

#if defined(Q_OS_WIN)

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#include <dbt.h>

namespace {

class WindowsVolumeWatcher : public VolumeWatcher, public QAbstractNativeEventFilter
{
public:
    explicit WindowsVolumeWatcher(const QStringList &folders) : VolumeWatcher(folders)
    {
        // From here on every native message of the application passes through nativeEventFilter,
        // until the destructor removes the filter.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~WindowsVolumeWatcher() override
    {
        // The application object may be gone by the time the watcher is destroyed; then there is
        // no filter left to remove.
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // Only generic window messages carry a MSG; any other event type is passed on untouched.
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DEVICECHANGE
            && (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE))
            emit volumesChanged();
        // Always false, so every message, device changes included, goes on to its normal handling;
        // the watcher only observes.
        return false;
    }
};

} // namespace

std::unique_ptr<VolumeWatcher> createSystemVolumeWatcher(const QStringList &folders)
{
    return std::make_unique<WindowsVolumeWatcher>(folders);
}

#endif
