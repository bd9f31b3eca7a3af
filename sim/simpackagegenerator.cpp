/*
 * Produces package bytes on demand from a seed: each 8-byte block is a mixed hash of the seed and
 * its block index, so read() can serve any range without producing the bytes before it. md5Hex()
 * streams the whole package through read() in bounded chunks, and seedFor() turns a text key into
 * a stable seed.
 */
#include "simpackagegenerator.h"

#include <QCryptographicHash>

#include <cstring>

namespace {

// splitmix64 finaliser: cheap and well mixed.
quint64 mix(quint64 z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

// A negative size is clamped to 0, which makes every read() return an empty array.
SimPackageGenerator::SimPackageGenerator(quint64 seed, qint64 size)
    : m_seed(seed), m_size(qMax<qint64>(0, size))
{
}

quint64 SimPackageGenerator::block(qint64 index) const
{
    // Block indices start at 1 inside the hash, so block 0 does not hash the bare seed.
    return mix(m_seed + quint64(index + 1) * 0x9e3779b97f4a7c15ULL);
}

QByteArray SimPackageGenerator::read(qint64 offset, qint64 maxLength) const
{
    // Out-of-range offsets and non-positive lengths give an empty result; the length is then
    // clipped to the package end.
    if (offset < 0 || offset >= m_size || maxLength <= 0)
        return QByteArray();
    const qint64 length = qMin(maxLength, m_size - offset);
    QByteArray out(length, Qt::Uninitialized);
    char *dst = out.data();
    qint64 pos = offset;
    const qint64 end = offset + length;
    while (pos < end) {
        // Bytes come out least significant first through shifts, so output does not depend on host
        // byte order. Example: offset 5, length 6 takes bytes 5 to 7 of block 0 and then bytes 0
        // to 2 of block 1.
        const quint64 value = block(pos / 8);
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        const int within = int(pos % 8);
        const int take = int(qMin<qint64>(8 - within, end - pos));
        std::memcpy(dst, bytes + within, size_t(take));
        dst += take;
        pos += take;
    }
    return out;
}

QByteArray SimPackageGenerator::md5Hex() const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reading 1 MiB at a time keeps memory use flat for large packages.
    const qint64 chunk = 1 << 20;
    for (qint64 pos = 0; pos < m_size; pos += chunk)
        hash.addData(read(pos, chunk));
    return hash.result().toHex();
}

quint64 SimPackageGenerator::seedFor(const QString &key)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char c : key.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}
