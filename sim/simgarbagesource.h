#pragma once

#include "simbodysource.h"

// N bytes of noise, made from their offset: any range is produced directly and the whole
// body is never held in memory. The bytes are no text, no XML and no package.
class SimGarbageSource : public SimBodySource
{
public:
    explicit SimGarbageSource(qint64 size) : m_size(size) { }
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 offset, qint64 maxLength) const override
    {
        const qint64 length = qBound(qint64(0), qMin(maxLength, m_size - offset), qint64(1) << 30);
        QByteArray bytes(int(length), Qt::Uninitialized);
        for (qint64 i = 0; i < length; ++i) {
            quint64 x = quint64(offset + i) * 0x9E3779B97F4A7C15ULL;
            x ^= x >> 29;
            bytes[int(i)] = char(x >> 24);
        }
        return bytes;
    }

private:
    qint64 m_size;
};
