#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

// A value of a process status file (/proc/self/status, /proc/<pid>/status) in bytes: VmRSS
// for the resident size now, VmHWM for its peak. -1 when unknown.
inline qint64 procStatusBytes(const QString &statusPath, const char *key)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}
