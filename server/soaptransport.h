#pragma once

#include "soapresponse.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;
class QTimer;
class QUrl;
class SoapMessage;

// Posts SOAP requests over HTTP and turns every reply into exactly one
// responseReady(), failures and timeouts included. Several requests may be in
// flight at once; the application-wide proxy applies.
class SoapTransport : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeout = 60000;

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

    int pendingCount() const { return m_pending.size(); }

signals:
    void responseReady(const SoapResponse &response, int requestId);

private:
    struct Pending
    {
        int requestId = 0;
        QByteArray body;
        QTimer *timer = nullptr;
    };

    void onMetaDataChanged(QNetworkReply *reply);
    void onReadyRead(QNetworkReply *reply);
    void onFinished(QNetworkReply *reply);
    void onTimeout(QNetworkReply *reply);
    void restartTimer(QNetworkReply *reply);
    void complete(QNetworkReply *reply, SoapResponse response);

    QNetworkAccessManager m_network;
    QHash<QNetworkReply *, Pending> m_pending;
    int m_transferTimeout = DefaultTransferTimeout;
    qint64 m_maxResponseSize = SoapResponse::DefaultMaxBodySize;
};
