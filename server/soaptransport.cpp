#include "soaptransport.h"

#include "soapmessage.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// What Qt may hold of an answer before it is read.
constexpr qint64 answerReadBufferSize = 1024 * 1024;

} // namespace

SoapTransport::SoapTransport(QObject *parent)
    : QObject(parent)
{
}

SoapTransport::~SoapTransport()
{
    // Replies still in flight die with the access manager; they must not
    // call back into a half-destroyed transport.
    m_waiting.clear();
    const QList<QNetworkReply *> replies = m_pending.keys();
    m_pending.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void SoapTransport::setTransferTimeout(int milliseconds)
{
    m_transferTimeout = milliseconds;
}

void SoapTransport::setMaxResponseSize(qint64 bytes)
{
    m_maxResponseSize = bytes;
}

void SoapTransport::submit(const QUrl &url, const SoapMessage &message, int requestId)
{
    const Waiting request{ url, message.toXml(), requestId };
    if (m_pending.size() >= MaxInFlight) {
        m_waiting.append(request);
        return;
    }
    post(request);
}

void SoapTransport::post(const Waiting &waiting)
{
    QNetworkRequest request(waiting.url);
    request.setRawHeader("Content-Type", "text/xml;charset=utf-8");
    request.setRawHeader("SOAPAction", "POST");

    QNetworkReply *reply = m_network.post(request, waiting.body);
    // Qt stops reading the connection while this much waits unread: an answer without end
    // never piles up in its buffers faster than it is read and judged.
    reply->setReadBufferSize(answerReadBufferSize);

    Pending pending;
    pending.requestId = waiting.requestId;
    pending.timer = new QTimer(reply);
    pending.timer->setSingleShot(true);
    m_pending.insert(reply, pending);

    connect(pending.timer, &QTimer::timeout, this, [this, reply] { onTimeout(reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { onMetaDataChanged(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply] { restartTimer(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });

    if (reply->isFinished()) {
        // Finished before we were listening: answer from the event loop, as
        // for any other reply.
        QMetaObject::invokeMethod(this, [this, reply] { onFinished(reply); }, Qt::QueuedConnection);
        return;
    }
    restartTimer(reply);
}

void SoapTransport::restartTimer(QNetworkReply *reply)
{
    const auto it = m_pending.constFind(reply);
    if (it != m_pending.constEnd() && m_transferTimeout > 0)
        it->timer->start(m_transferTimeout);
}

void SoapTransport::onMetaDataChanged(QNetworkReply *reply)
{
    if (!m_pending.contains(reply))
        return;
    restartTimer(reply);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxResponseSize)
        complete(reply, SoapResponse::tooLargeFault(m_maxResponseSize));
}

void SoapTransport::onReadyRead(QNetworkReply *reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    restartTimer(reply);
    // Read what arrived right away so Qt's own buffer never grows, and stop
    // at the limit instead of taking whatever the server sends.
    readArrived(reply, it->body);
    if (it->body.size() > m_maxResponseSize)
        complete(reply, SoapResponse::tooLargeFault(m_maxResponseSize));
}

void SoapTransport::readArrived(QNetworkReply *reply, QByteArray &body) const
{
    // Only what has arrived, up to one byte past the limit, read straight into the body.
    const qint64 count = qMin(reply->bytesAvailable(), m_maxResponseSize + 1 - body.size());
    if (count <= 0)
        return;
    const qsizetype at = body.size();
    body.resize(at + qsizetype(count));
    const qint64 read = reply->read(body.data() + at, count);
    body.resize(at + qsizetype(qMax<qint64>(read, 0)));
}

void SoapTransport::onFinished(QNetworkReply *reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    readArrived(reply, it->body);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    complete(reply, SoapResponse::fromReply(it->body, status, reply->error(), reply->errorString(),
                                            m_maxResponseSize));
}

void SoapTransport::onTimeout(QNetworkReply *reply)
{
    if (!m_pending.contains(reply))
        return;
    complete(reply, SoapResponse::transportFault(
                        QNetworkReply::TimeoutError,
                        QStringLiteral("No data for %1 ms").arg(m_transferTimeout)));
}

void SoapTransport::complete(QNetworkReply *reply, SoapResponse response)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    const int requestId = it->requestId;
    it->timer->stop();
    m_pending.erase(it);

    // Detached, the reply's own end can no longer count as a second answer.
    // The abort waits for the event loop: Qt does not take an abort from
    // inside its own header handling.
    reply->disconnect(this);
    if (reply->isRunning())
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    reply->deleteLater();

    // The next waiting request takes the freed place before anything new is submitted.
    if (!m_waiting.isEmpty())
        post(m_waiting.takeFirst());
    emit responseReady(response, requestId);
}
