#pragma once

#include "soapresponse.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;
class QTimer;
class SoapMessage;

// Posts SOAP requests over HTTP and turns every reply into exactly one
// responseReady(), failures and timeouts included. Several requests may be in
// flight at once; the application-wide proxy applies.
//
// At most MaxInFlight requests are posted at a time, fewer than the network layer's
// connections per host, and the others wait here in order: a request's silence is timed
// only once it is really on its way, never while it waits for a free connection.
class SoapTransport : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeout = 60000;
    static constexpr int MaxInFlight = 4;

    explicit SoapTransport(QObject *parent = nullptr);
    ~SoapTransport() override;

    void submit(const QUrl &url, const SoapMessage &message, int requestId);

    // A request that neither sends nor receives data for that long fails;
    // 0 or less waits forever. A change counts from each request's next wait.
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const { return m_transferTimeout; }

    // An answer longer than this is abandoned as soon as it passes the limit.
    void setMaxResponseSize(qint64 bytes);
    qint64 maxResponseSize() const { return m_maxResponseSize; }

    // Requests submitted and not answered yet, posted or waiting.
    int pendingCount() const { return int(m_pending.size() + m_waiting.size()); }

signals:
    void responseReady(const SoapResponse &response, int requestId);

private:
    struct Pending
    {
        int requestId = 0;
        QByteArray body;
        QTimer *timer = nullptr;
    };

    struct Waiting
    {
        QUrl url;
        QByteArray body;
        int requestId = 0;
    };

    void post(const Waiting &request);
    void onMetaDataChanged(QNetworkReply *reply);
    void onReadyRead(QNetworkReply *reply);
    void readArrived(QNetworkReply *reply, QByteArray &body) const;
    void onFinished(QNetworkReply *reply);
    void onTimeout(QNetworkReply *reply);
    void restartTimer(QNetworkReply *reply);
    void complete(QNetworkReply *reply, SoapResponse response);

    QNetworkAccessManager m_network;
    QHash<QNetworkReply *, Pending> m_pending;
    QList<Waiting> m_waiting;
    int m_transferTimeout = DefaultTransferTimeout;
    qint64 m_maxResponseSize = SoapResponse::DefaultMaxBodySize;
};
