#pragma once

#include "simrequestrecord.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Every request received, kept in memory and, when a file is set, appended
// to it as one JSON line each. Nothing is redacted: the simulator is a test
// peer and only ever sees test credentials.
class SimRequestLog
{
public:
    bool setFile(const QString &path, QString *error);
    void append(const SimRequestRecord &record);
    QList<SimRequestRecord> records() const { return m_records; }
    void clear() { m_records.clear(); }

    static QByteArray toJsonLine(const SimRequestRecord &record);

private:
    QList<SimRequestRecord> m_records;
    QFile m_file;
};
