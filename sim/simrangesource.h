/*
 * Exposes a slice of another body source as a body source of its own, so one part of a package can
 * be served by shifting each read into the shared inner source.
 */
#pragma once

#include "simbodysource.h"

#include <memory>

// A window [offset, offset + length) of another body: one part of a package.
class SimRangeSource : public SimBodySource
{
public:
    SimRangeSource(std::shared_ptr<const SimBodySource> inner, qint64 offset, qint64 length)
        : m_inner(std::move(inner)), m_offset(offset), m_length(length) { }
    qint64 size() const override { return m_length; }
    // Offsets are relative to the window. Example: a window at 100 of length 50 turns read(40, 20)
    // into an inner read(140, 10).
    QByteArray read(qint64 offset, qint64 maxLength) const override
    {
        if (offset >= m_length)
            return QByteArray();
        // The length is clipped so a read never reaches past the window into the next part.
        return m_inner->read(m_offset + offset, qMin(maxLength, m_length - offset));
    }

private:
    std::shared_ptr<const SimBodySource> m_inner;
    qint64 m_offset;
    qint64 m_length;
};
