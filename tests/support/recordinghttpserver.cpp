/*
 * A local HTTP server that records each request it reads and replies according to behaviour: a
 * canned or computed answer, an abort, silence, an endless or byte-by-byte body, or a hold until
 * the test calls answerHeld(). Bytes gather per socket in m_buffers, onReadyRead() cuts them into
 * Request objects appended to requests, and respond() acts on each one.
 */
#include "recordinghttpserver.h"

#include <QHostAddress>
#include <QTimer>

#include <memory>

QByteArray RecordingHttpServer::Request::header(const QByteArray &name) const
{
    // Names compare without case and the first match wins; headerCount() counts every match, for
    // repeated headers.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

int RecordingHttpServer::Request::headerCount(const QByteArray &name) const
{
    int n = 0;
    for (const auto &h : headers)
        n += h.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

RecordingHttpServer::RecordingHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal may stand for several; on disconnect
        // the buffer is dropped and the socket deleted later.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++disconnections;
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

RecordingHttpServer::~RecordingHttpServer()
{
    // Connections still open close while the members go: they must not reach them.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool RecordingHttpServer::start()
{
    // Port 0 lets the system pick a free port, which port() and url() read back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl RecordingHttpServer::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port());
    u.setPath(path);
    return u;
}

int RecordingHttpServer::heldCount() const
{
    return m_held.size();
}

void RecordingHttpServer::answerHeld(int index)
{
    const auto &held = m_held.at(index);
    if (held.first) {
        held.first->write(answerFor(held.second));
        held.first->disconnectFromHost();
    }
}

QByteArray RecordingHttpServer::answerFor(const Request &request) const
{
    // A responder, when set, computes the reply for each request; otherwise every request gets the
    // same canned bytes.
    return responder ? responder(request) : canned;
}

void RecordingHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A kept-alive connection may carry several requests, one after the other.
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting on newlines leaves a carriage return on each line, which trimmed() removes; a
        // line without a colon keeps the whole line as both name and value.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        request.requestLine = lines.value(0).trimmed();
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            const QByteArray name = lines.at(i).left(colon);
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toInt();
        }
        // The request counts only once its body is complete: with the header end at 40 and
        // Content-Length 10 the buffer needs 54 bytes. Without Content-Length the body is empty.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        requests.append(request);
        respond(socket, request);
    }
}

void RecordingHttpServer::respond(QTcpSocket *socket, const Request &request)
{
    switch (behaviour) {
    case Answer:
        socket->write(answerFor(request));
        socket->disconnectFromHost();
        break;
    case CloseAtOnce:
        socket->abort();
        break;
    case Silent:
        break;
    case Endless:
        streamEndlessly(socket);
        break;
    case Trickle:
        trickle(socket);
        break;
    case Hold:
        m_held.append({ socket, request });
        break;
    }
}

void RecordingHttpServer::streamEndlessly(QTcpSocket *socket)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<a>");
    const QByteArray chunk(64 * 1024, 'x');
    auto feed = [this, socket, chunk] {
        // Another 64 KiB is queued only while less than one chunk is pending, which keeps the send
        // buffer bounded; each bytesWritten signal drives the next write.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size()) {
            socket->write(chunk);
            bytesStreamed += chunk.size();
        }
    };
    // The socket is the context object, so this connection ends when the socket goes.
    connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

void RecordingHttpServer::trickle(QTcpSocket *socket)
{
    // Headers at once, then the body byte by byte.
    const int bodyStart = canned.indexOf("\r\n\r\n") + 4;
    socket->write(canned.left(bodyStart));
    auto *timer = new QTimer(socket);
    // Shared, so every tick of the copied lambda advances the same position; the timer is a child
    // of the socket, and one byte leaves every 20 ms.
    auto sent = std::make_shared<int>(bodyStart);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
        socket->write(canned.mid(*sent, 1));
        if (++*sent >= canned.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(20);
}
