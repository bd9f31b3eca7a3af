/*
 * Lists the Linux removable-volume roots. First come the entries of the media root itself, then
 * the folders under <mediaRoot>/<user> and <runMediaRoot>/<user>, each list sorted by name
 * ignoring case. The user is the one given, otherwise the effective user's name from the password
 * database, falling back to the USER variable. watchedFolders names the same three folders, so a
 * mount or unmount in any of them is noticed.
 */
#include "device/volumeplatform.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

QString currentUserName()
{
#ifdef Q_OS_UNIX
    // A null entry, meaning no password record, falls through to the USER environment variable.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return qEnvironmentVariable("USER");
}

// "/media" as the older systems mount removable volumes, then the per-user folders
// of today's desktops (/media/<user>/<label>, /run/media/<user>/<label>).
class LinuxVolumePlatform : public VolumePlatform
{
public:
    LinuxVolumePlatform(const QString &mediaRoot, const QString &runMediaRoot,
                        const QString &userName)
        : m_mediaRoot(mediaRoot)
        , m_runMediaRoot(runMediaRoot)
        , m_userName(userName.isEmpty() ? currentUserName() : userName)
    {
    }

    QFileInfoList candidateVolumes() const override
    {
        QFileInfoList volumes = mountFolderEntries(m_mediaRoot);
        // An empty user name, or one holding a slash, does not name a single folder under the
        // roots, so only the media root's entries are returned. With user "ann", /media/ann/CARD
        // comes after /media/., /media/.. and /media/ann.
        if (m_userName.isEmpty() || m_userName.contains(QLatin1Char('/')))
            return volumes;
        for (const QString &base : { m_mediaRoot, m_runMediaRoot }) {
            QDir userDir(base + QLatin1Char('/') + m_userName);
            if (!userDir.exists())
                continue;
            // Here "." and ".." are left out, unlike in the media root's listing.
            volumes += userDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Name | QDir::IgnoreCase);
        }
        return volumes;
    }

    QStringList watchedFolders() const override
    {
        QStringList folders{ m_mediaRoot };
        // Same user check as candidateVolumes, so the watched folders match the folders the scan
        // reads.
        if (!m_userName.isEmpty() && !m_userName.contains(QLatin1Char('/')))
            folders << m_mediaRoot + QLatin1Char('/') + m_userName << m_runMediaRoot + QLatin1Char('/') + m_userName;
        return folders;
    }

private:
    QString m_mediaRoot;
    QString m_runMediaRoot;
    QString m_userName;
};

} // namespace

std::unique_ptr<VolumePlatform> VolumePlatform::createLinux(const QString &mediaRoot,
                                                            const QString &runMediaRoot,
                                                            const QString &userName)
{
    return std::make_unique<LinuxVolumePlatform>(mediaRoot, runMediaRoot, userName);
}
