/*
 * Serves one HTTP request per connection. Bytes are gathered until the head is complete, then
 * until Content-Length body bytes arrive; after that the handler's answer is sent once and the
 * connection is closed, unless the answer stalls or hangs. The answer can be delayed, sent at a
 * set byte rate, shortened, lengthened with filler, cut or withheld. pump() writes the body in
 * chunks from its source, driven by bytesWritten or, when a rate is set, by a 50 ms timer.
 * finished() is emitted once, on disconnection or close().
 */
#include "simhttpconnection.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Caps on the waiting head and on the announced body, the size of each write, and how many unsent
// bytes may queue in the socket before pump() waits.
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr qint64 kMaxBody = 16 * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kHighWater = 256 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any other status still gets a reason phrase, so the status line stays well formed.
    default: return "Status";
    }
}

} // namespace

SimHttpConnection::SimHttpConnection(QTcpSocket *socket, Handler handler, QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler))
{
    // The socket becomes a child of the connection and is deleted with it.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimHttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &SimHttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimHttpConnection::finish);
    // Data may already be waiting when the connection is accepted.
    QTimer::singleShot(0, this, &SimHttpConnection::onReadyRead);
}

SimHttpConnection::~SimHttpConnection() = default;

void SimHttpConnection::close()
{
    m_socket->abort();
    finish();
}

void SimHttpConnection::finish()
{
    // finished() goes out at most once, whether the client disconnects, close() is called, or
    // both.
    if (m_closing)
        return;
    m_closing = true;
    if (m_rateTimer)
        m_rateTimer->stop();
    emit finished(this);
}

void SimHttpConnection::onReadyRead()
{
    // After dispatch, further client bytes are left unread: one request per connection.
    if (m_dispatched || m_closing)
        return;
    m_buffer += m_socket->readAll();
    if (!m_headParsed) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > kMaxHead)
                refuse(413, "request head too large");
            return;
        }
        if (!parseHead(headEnd))
            return;
    }
    // Bytes beyond Content-Length are not part of the body and are never looked at.
    if (m_buffer.size() < m_contentLength)
        return;
    m_request.body = m_buffer.left(m_contentLength);
    dispatch();
}

bool SimHttpConnection::parseHead(qsizetype headEnd)
{
    // Each line is trimmed later, so the '\r' before each '\n' drops off.
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    m_buffer.remove(0, headEnd + 4);
    m_headParsed = true;

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        refuse(400, "malformed request line");
        return false;
    }
    m_request.method = QString::fromLatin1(requestLine.at(0));
    const QByteArray target = requestLine.at(1);
    const qsizetype query = target.indexOf('?');
    // The path is percent-decoded for matching, while the query is kept as sent.
    m_request.path = QUrl::fromPercentEncoding(query < 0 ? target : target.left(query));
    m_request.query = query < 0 ? QString() : QString::fromLatin1(target.mid(query + 1));

    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            refuse(400, "malformed header line");
            return false;
        }
        m_request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    if (m_request.hasHeader("transfer-encoding")) {
        refuse(501, "chunked request bodies are not supported; send Content-Length");
        return false;
    }
    if (m_request.hasHeader("content-length")) {
        bool ok = false;
        m_contentLength = m_request.header("content-length").toLongLong(&ok);
        if (!ok || m_contentLength < 0) {
            refuse(400, "bad Content-Length");
            return false;
        }
        if (m_contentLength > kMaxBody) {
            refuse(413, "request body too large");
            return false;
        }
    } else if (m_request.method == QLatin1String("POST")) {
        refuse(411, "POST without Content-Length");
        return false;
    } else {
        m_contentLength = 0;
    }
    // 100 Continue is sent only while body bytes are still missing.
    if (m_request.header("expect").toLower() == "100-continue" && m_buffer.size() < m_contentLength)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void SimHttpConnection::dispatch()
{
    m_dispatched = true;
    m_response = m_handler(m_request);
    // A hanging answer is never written; the connection stays open until the client disconnects
    // and finish() runs.
    if (m_response.hang)
        return; // kept open until the client gives up
    if (m_response.delayMs > 0)
        QTimer::singleShot(m_response.delayMs, this, &SimHttpConnection::startAnswer);
    else
        startAnswer();
}

void SimHttpConnection::refuse(int status, const QByteArray &text)
{
    m_dispatched = true;
    m_response = SimHttpResponse::bytes(status, "text/plain; charset=utf-8", text + '\n');
    startAnswer();
}

void SimHttpConnection::startAnswer()
{
    if (m_closing)
        return;
    m_realBodySize = m_response.body ? m_response.body->size() : 0;
    qint64 size = m_realBodySize;
    // Example: a 1000-byte body with shortenTo 300 and extraBytes 50 announces 350 bytes; with
    // cutAfter 100, only 100 of them are written before closing.
    if (m_response.shortenTo >= 0)
        size = qMin(size, m_response.shortenTo);
    size += m_response.extraBytes;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' ' + reason(m_response.status) + "\r\n";
    if (!m_response.unannounced)
        head += "Content-Length: " + QByteArray::number(size) + "\r\n";
    head += "Connection: close\r\n";
    if (!m_response.contentType.isEmpty())
        head += "Content-Type: " + m_response.contentType + "\r\n";
    head += "\r\n";
    m_socket->write(head);

    m_bodyLimit = m_response.cutAfter >= 0 ? qMin(size, m_response.cutAfter) : size;
    if (m_response.stallAfter >= 0)
        m_bodyLimit = qMin(m_bodyLimit, m_response.stallAfter);
    m_writing = true;
    // A rated answer is pumped every 50 ms by the timer rather than by bytesWritten.
    if (m_response.bytesPerSecond > 0) {
        m_rateTimer = new QTimer(this);
        m_rateTimer->setInterval(50);
        connect(m_rateTimer, &QTimer::timeout, this, &SimHttpConnection::pump);
        m_rateClock.start();
        m_rateTimer->start();
    }
    pump();
}

void SimHttpConnection::pump()
{
    if (!m_writing || m_closing)
        return;
    qint64 budget;
    if (m_response.bytesPerSecond > 0)
        budget = m_response.bytesPerSecond * m_rateClock.elapsed() / 1000 - m_sent;
    else
        budget = kHighWater - m_socket->bytesToWrite();
    while (budget > 0 && m_sent < m_bodyLimit) {
        const qint64 length = qMin(qMin(kChunk, budget), m_bodyLimit - m_sent);
        // Past the real body (a "long" answer) the bytes are filler.
        const QByteArray piece = m_sent < m_realBodySize
            ? m_response.body->read(m_sent, qMin(length, m_realBodySize - m_sent))
            : QByteArray(int(length), '\x5a');
        if (piece.isEmpty()) {
            // A body shorter than announced: end the answer rather than hang.
            qWarning("qzm-sim: answer body ended at %lld of %lld bytes", m_sent, m_bodyLimit);
            m_bodyLimit = m_sent;
            break;
        }
        m_socket->write(piece);
        m_sent += piece.size();
        budget -= piece.size();
    }
    if (m_sent >= m_bodyLimit) {
        m_writing = false;
        if (m_rateTimer)
            m_rateTimer->stop();
        if (m_response.stallAfter >= 0)
            return; // silent, the connection kept open until the client gives up
        // If bytes are still queued, onBytesWritten disconnects once they drain.
        if (m_socket->bytesToWrite() == 0)
            m_socket->disconnectFromHost();
    }
}

void SimHttpConnection::onBytesWritten()
{
    if (m_writing) {
        if (m_response.bytesPerSecond <= 0)
            pump();
        return;
    }
    // Reached after the body is fully queued: disconnects only once nothing is left to write, and
    // never for a stalled answer.
    if (m_dispatched && m_response.stallAfter < 0 && m_socket->bytesToWrite() == 0
        && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}
