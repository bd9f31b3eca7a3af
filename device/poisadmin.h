#pragma once

#include <QFile>
#include <QList>
#include <QObject>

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

    // Owned by the collection.
    QList<Pois *> pois;
    QFile poiFile;
    QFile backupFile;
};
