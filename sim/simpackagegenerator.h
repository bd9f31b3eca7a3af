#pragma once

#include "simbodysource.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Deterministic package bytes: every 8-byte block is a hash of the seed and
// the block index, so any range can be produced without the bytes before it.
class SimPackageGenerator : public SimBodySource
{
public:
    SimPackageGenerator(quint64 seed, qint64 size);

    qint64 size() const override { return m_size; }
    QByteArray read(qint64 offset, qint64 maxLength) const override;

    // Hex MD5 digest of the whole package, computed by streaming.
    QByteArray md5Hex() const;

    // A stable seed derived from a text key (FNV-1a of its UTF-8 bytes).
    static quint64 seedFor(const QString &key);

private:
    quint64 block(qint64 index) const;

    quint64 m_seed;
    qint64 m_size;
};
