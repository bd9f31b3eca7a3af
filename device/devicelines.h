#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

// The line format shared by the device's identity file and POI file: lines of
// KEY=VALUE entries separated by ";" or ",", written by the device as bytes.
namespace DeviceLines {

// Longest line examined; a longer line is no line the device writes.
constexpr qint64 maxLineBytes = 1024 * 1024;

// One line with its line end, or the first maxLineBytes bytes of a longer one.
inline QByteArray readLine(QIODevice &device)
{
    // Read in small pieces: a limit of maxLineBytes on every call would reserve a whole
    // megabyte for each short line of a large POI file.
    constexpr qint64 pieceBytes = 4096;
    QByteArray line;
    while (line.size() < maxLineBytes) {
        // readLine keeps one byte of its limit for a terminating zero.
        const QByteArray piece = device.readLine(qMin(pieceBytes, maxLineBytes - line.size()) + 1);
        if (piece.isEmpty())
            break;
        line += piece;
        if (piece.endsWith('\n'))
            break;
    }
    return line;
}

// The ";"- or ","-separated entries of a line (without its line end), empty ones kept.
inline QList<QByteArray> entries(QByteArray line)
{
    line.replace(',', ';');
    return line.split(';');
}

// The text before the first "="; the whole entry when it has none.
inline QByteArray keyOf(const QByteArray &entry)
{
    const qsizetype equals = entry.indexOf('=');
    return equals < 0 ? entry : entry.first(equals);
}

// The text between the first and the second "="; empty when the entry has no "=".
inline QByteArray valueOf(const QByteArray &entry)
{
    const qsizetype equals = entry.indexOf('=');
    if (equals < 0)
        return QByteArray();
    const qsizetype next = entry.indexOf('=', equals + 1);
    return next < 0 ? entry.mid(equals + 1) : entry.mid(equals + 1, next - equals - 1);
}

// The line content without its "\n" or "\r\n" ending.
inline QByteArray withoutLineEnd(const QByteArray &line)
{
    qsizetype length = line.size();
    if (length > 0 && line.at(length - 1) == '\n')
        --length;
    if (length > 0 && line.at(length - 1) == '\r')
        --length;
    return line.first(length);
}

} // namespace DeviceLines
