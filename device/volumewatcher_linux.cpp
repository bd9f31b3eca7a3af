// Linux: every mount and unmount changes the mount table, and the kernel marks
// /proc/self/mountinfo as having an exceptional condition (POLLPRI) until it is read again.
#include "device/volumewatcher.h"

#if defined(Q_OS_LINUX)

#include <QFile>
#include <QSocketNotifier>

namespace {

class LinuxVolumeWatcher : public VolumeWatcher
{
public:
    explicit LinuxVolumeWatcher(const QStringList &folders)
        : VolumeWatcher(folders)
        , m_mountTable(QStringLiteral("/proc/self/mountinfo"))
    {
        if (!m_mountTable.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            qDebug("mount table not watched: %s", qPrintable(m_mountTable.errorString()));
            return;
        }
        readMountTable();
        m_notifier = new QSocketNotifier(m_mountTable.handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            readMountTable();
            emit volumesChanged();
        });
    }

private:
    // Reading the table to its end acknowledges the change.
    void readMountTable()
    {
        m_mountTable.seek(0);
        char buffer[4096];
        while (m_mountTable.read(buffer, sizeof buffer) > 0) {
        }
    }

    QFile m_mountTable;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace

std::unique_ptr<VolumeWatcher> createSystemVolumeWatcher(const QStringList &folders)
{
    return std::make_unique<LinuxVolumeWatcher>(folders);
}

#endif
