#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// Tells when volumes may have come or gone: the system's own notice (the mount table on
// Linux, device-change messages on Windows, the "/Volumes" folder on macOS) and changes in
// the folders where volumes show up (mount folders, configured volume roots and their
// parents, watched again once they exist). It only signals; what to do is the window's choice.
// Notices may come in bursts or for unrelated volumes.
class VolumeWatcher : public QObject
{
    Q_OBJECT

public:
    // Watches folders only.
    explicit VolumeWatcher(const QStringList &folders, QObject *parent = nullptr);
    ~VolumeWatcher() override;

    // The watcher of the system the program runs on, watching folders as well.
    static std::unique_ptr<VolumeWatcher> create(const QStringList &folders);

signals:
    void volumesChanged();

private:
    void watchExistingFolders();

    QStringList m_folders;
    QFileSystemWatcher m_watcher;
    // Folders that do not exist yet are looked for again now and then.
    QTimer m_poll;
};
