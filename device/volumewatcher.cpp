/*
 * Builds the folder-watching volume watcher and picks a system-specific one where the platform
 * provides it. The constructor cleans the folder list and watches the folders that exist. A
 * one-second poll adds folders that appear later and signals only when the number of watched
 * folders changes. A change inside a watched folder re-adds folders and always signals.
 */
#include "device/volumewatcher.h"

#include <QFileInfo>

// One file per system, each compiled only there.
std::unique_ptr<VolumeWatcher> createSystemVolumeWatcher(const QStringList &folders);

VolumeWatcher::VolumeWatcher(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_folders(folders)
{
    // Duplicates and empty entries are dropped, so each folder is added at most once and an empty
    // path is never watched.
    m_folders.removeDuplicates();
    m_folders.removeAll(QString());
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchExistingFolders();
        emit volumesChanged();
    });
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        const int before = int(m_watcher.directories().size());
        watchExistingFolders();
        if (m_watcher.directories().size() != before)
            emit volumesChanged();
    });
    // Folders present at construction are watched at once, without waiting for the first poll.
    watchExistingFolders();
    m_poll.start();
}

VolumeWatcher::~VolumeWatcher() = default;

void VolumeWatcher::watchExistingFolders()
{
    const QStringList watched = m_watcher.directories();
    for (const QString &folder : std::as_const(m_folders)) {
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
    }
}

std::unique_ptr<VolumeWatcher> VolumeWatcher::create(const QStringList &folders)
{
    // A null result, as on systems without a specific watcher, falls back to watching folders
    // only.
    if (std::unique_ptr<VolumeWatcher> watcher = createSystemVolumeWatcher(folders))
        return watcher;
    return std::make_unique<VolumeWatcher>(folders);
}

#if !defined(Q_OS_LINUX) && !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
std::unique_ptr<VolumeWatcher> createSystemVolumeWatcher(const QStringList &)
{
    return nullptr;
}
#endif
