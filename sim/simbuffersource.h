/*
 * Serves an answer body from bytes held in memory; a read at or past the end answers nothing, and
 * one near the end answers only the bytes left.
 */
#pragma once

#include "simbodysource.h"

// A body held in memory (SOAP answers, small files).
class SimBufferSource : public SimBodySource
{
public:
    explicit SimBufferSource(const QByteArray &bytes) : m_bytes(bytes) { }
    qint64 size() const override { return m_bytes.size(); }
    QByteArray read(qint64 offset, qint64 maxLength) const override
    {
        if (offset >= m_bytes.size())
            return QByteArray();
        return m_bytes.mid(offset, maxLength);
    }

private:
    QByteArray m_bytes;
};
