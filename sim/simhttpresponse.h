#pragma once

#include "simbodysource.h"
#include "simbuffersource.h"

#include <QByteArray>

#include <memory>

// One HTTP answer and how to deliver it.
struct SimHttpResponse
{
    int status = 200;
    QByteArray contentType;
    std::shared_ptr<const SimBodySource> body;
    int delayMs = 0;             // wait before the first byte
    qint64 bytesPerSecond = 0;   // 0: as fast as the client reads
    qint64 cutAfter = -1;        // close the connection after this many body bytes
    qint64 shortenTo = -1;       // announce and send only this many body bytes
    qint64 extraBytes = 0;       // announce and send this many bytes more than the body
    qint64 stallAfter = -1;      // after this many body bytes send nothing more, keep the connection
    bool hang = false;           // never answer
    bool unannounced = false;    // no Content-Length: the body ends when the connection closes

    static SimHttpResponse bytes(int status, const QByteArray &contentType, const QByteArray &body)
    {
        SimHttpResponse r;
        r.status = status;
        r.contentType = contentType;
        r.body = std::make_shared<SimBufferSource>(body);
        return r;
    }
};
