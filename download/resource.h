#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ExecutableReplacement;

// Update state of a resource; the values are those the workflow and the texts rely on.
enum ResourceState {
    UpToDate = 0,
    UpdateAvailable = 1,
    UpdateRequested = 2,
    UpdateMandatory = 3,
    DownloadIncomplete = 4,
    CopyPending = 5,
    CopyIncomplete = 6,
    OnDevice = 7,
    WaitingForProgram = 8,
    ProgramCopied = 9
};

// One updatable package (device program, device map or the manager itself): what the
// services offer, what is installed on the device and what is downloaded on the computer.
class Resource : public QObject
{
    Q_OBJECT

public:
    explicit Resource(const QString &typeWord, QObject *parent = nullptr);

    void parseResource(const QDomDocument &document);
    void resetResource();
    void setUpdateState(int state);
    // which 0 checks downloadFile, which 1 checks deviceFile. A digest of the download file
    // taken aside for this check (and the file unchanged since) is used instead of reading it.
    bool verifyMd5(int which);
    // The MD5 of a file as it was read, taken on another thread so that a long reading never
    // holds the window; empty md5Hex when the file could not be read whole or stop said so.
    struct Digest {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray md5Hex;
    };
    static Digest digestOf(const QString &path, const std::function<bool()> &stop = {});
    void setDigestAside(const Digest &digest) { m_digestAside = digest; }
    bool hasDigestAside(const QString &path) const;
    // The whole download file that the decision after a detection will check, empty when none.
    QString downloadToCheck() const;
    void computeUpdateState(int build);
    // The self-update check of the manager resource: names its download file beside the
    // running executable, puts a newly started manager in the place of the previous one
    // and records the running manager in the settings file.
    void prepareSelfUpdate();
    // Deletes and replaces the previous manager's executable for prepareSelfUpdate.
    ExecutableReplacement *executableReplacement();
    // False when file_name could name a file outside its folder (separators, "..", drive
    // letters, control characters): such a package is never read, written or deleted.
    bool hasSafeFileName() const;
    static bool isSafeFileName(const QString &fileName);
    // Why file_name cannot be used for this resource, empty when it can: it must be safe, have
    // the form the device expects for this resource and name none of the files the manager or
    // the device keep for themselves.
    QString fileNameRefusal() const;
    bool hasAcceptedFileName() const { return !file_name.isEmpty() && fileNameRefusal().isEmpty(); }
    // The name a manager package offered as fileName for build gets beside the program.
    static QString managerPackageName(const QString &fileName, int build);
    // The manager's own files (settings, logs, trust key, signatures, the running executable),
    // the device's own files and the certificate, compared without case.
    static bool isReservedFileName(const QString &fileName, const QString &runningExecutable);

    QString name;
    QString installedVersionText;
    qint64 resource_id = 0;
    QString resource_type;
    QString release;
    int installedBuild = -1;
    int reportedBuild = 0;
    QString date;
    QString file_name;
    QString host_url;
    qint64 size = 0;
    qint64 part_size = 0;
    QString location;
    QString status;
    QDir deviceDir;
    QString downloadUrl;
    QString installedFileName;
    int build_number = 0;
    qint64 installedFileSize = 0;
    qint64 downloadedBytes = 0;
    int updateState = UpToDate;
    // The offered package is larger than any file the device volume's file system holds
    // (FAT: 4 GiB - 1 byte): it is neither fetched nor copied, and nothing is deleted for it.
    bool tooLargeForVolume = false;
    // Manager resource: its package can be written beside the running program (false for an
    // installation that the system's package manager keeps).
    bool folderWritable = true;
    std::unique_ptr<QCryptographicHash> md5Hasher;
    QByteArray md5;
    QFile installedFile;
    QFile downloadFile;
    QFile deviceFile;

private:
    Digest m_digestAside;
};
