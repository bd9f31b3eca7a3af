/*
 * Serves a fixed list of root folders as the candidate volumes, and as the folders to watch for
 * those volumes appearing or changing.
 */
#include "device/fixedrootsplatform.h"

FixedRootsPlatform::FixedRootsPlatform(const QStringList &roots) : m_roots(roots) {}

QFileInfoList FixedRootsPlatform::candidateVolumes() const
{
    QFileInfoList volumes;
    for (const QString &root : m_roots)
        volumes << QFileInfo(root);
    return volumes;
}

QStringList FixedRootsPlatform::watchedFolders() const
{
    QStringList folders;
    for (const QString &root : m_roots)
        folders << root << QFileInfo(root).absolutePath();
    // Roots that share a parent folder would list that parent more than once.
    folders.removeDuplicates();
    return folders;
}
