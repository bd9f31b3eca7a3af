#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes a file of the device volume through a file of a fixed name beside it
// ("<name>.new") that replaces it only once complete and synced, so that a program stopped at
// any moment leaves the old file or the new one, never a part of one. FAT, the device's file
// system, has no anonymous temporary files: a randomly named one left by a stopped run would
// stay on the card for good, while this one name is taken back by the next rewrite or by
// removeLeftover() at the next detection.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    // A file not committed is removed.
    ~ReplacingFile();

    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    bool open();
    // A short write (a full volume shows so, without an error) cancels the writing.
    void write(const QByteArray &bytes);
    void write(const char *data, qint64 size);
    // The target stays as it was.
    void cancelWriting();
    // Replaces the target by what was written; false, with the target as it was, when the
    // writing was cancelled or failed.
    bool commit();
    QString errorString() const { return m_error; }
    // Open, and nothing written so far has failed.
    bool isWriting() const { return m_file.isOpen() && !m_cancelled; }

    // The name of the file being written for target.
    static QString pendingPath(const QString &target);
    // Removes what a stopped run left of a rewrite of target.
    static void removeLeftover(const QString &target);

private:
    QString m_target;
    QFile m_file;
    bool m_cancelled = false;
    bool m_committed = false;
    QString m_error;
};
