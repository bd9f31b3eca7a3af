#pragma once

#include <QFile>
#include <QList>
#include <QObject>

#include <functional>

class Pois;

// The POIs of the connected device not yet sent to the account, and the device's POI file
// and backup file at the root of its volume.
class PoisAdmin : public QObject
{
    Q_OBJECT

public:
    explicit PoisAdmin(QObject *parent = nullptr);
    ~PoisAdmin() override;

    // Collects the POIs of the POI file not yet transferred and writes the file's lines,
    // with the transfer marks added, to the backup file. Answers the size of the collection;
    // a collection that is already filled is answered as it is.
    int read();
    // Empties the collection.
    void clear();

    // Called when a complete new backup is about to replace the one at backupPath: the
    // present backup is copied whole to "poi.bkp.1" (the generation before it goes), so that
    // a backup replaced by any later action still holds the POIs the device had before it.
    // There is a "poi.bkp" at every moment. False when the copy fails: the new backup must
    // not replace the present one then.
    static bool keepPreviousBackup(const QString &backupPath);
    // Copies source to target through a temporary file that replaces target only once the
    // whole copy is written and beforeCommit agreed: a failed copy leaves the previous
    // target as it was.
    static bool copyReplacing(const QString &source, const QString &target,
                              const std::function<bool()> &beforeCommit = {});
    // The name of the previous generation of a backup.
    static QString previousBackupPath(const QString &backupPath);

    // Owned by the collection.
    QList<Pois *> pois;
    QFile poiFile;
    QFile backupFile;
};
