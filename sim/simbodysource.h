#pragma once

#include <QByteArray>
#include <QtGlobal>

// Random-access bytes of an answer body, read piece by piece while the
// answer is being sent, so large bodies never sit in memory whole.
class SimBodySource
{
public:
    virtual ~SimBodySource() = default;
    virtual qint64 size() const = 0;
    virtual QByteArray read(qint64 offset, qint64 maxLength) const = 0;
};
