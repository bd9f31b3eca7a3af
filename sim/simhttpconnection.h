#pragma once

#include "simhttprequest.h"
#include "simhttpresponse.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpSocket;
class QTimer;

// One client connection: reads one HTTP/1.1 request, hands it to the
// handler, and sends the answer in pieces paced by the socket (or by the
// configured rate). Every answer closes the connection.
class SimHttpConnection : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<SimHttpResponse(const SimHttpRequest &)>;

    SimHttpConnection(QTcpSocket *socket, Handler handler, QObject *parent = nullptr);
    ~SimHttpConnection() override;

    void close();

signals:
    void finished(SimHttpConnection *connection);

private:
    void onReadyRead();
    bool parseHead(qsizetype headEnd);
    void dispatch();
    void startAnswer();
    void pump();
    void onBytesWritten();
    void refuse(int status, const QByteArray &text);
    void finish();

    QTcpSocket *m_socket;
    Handler m_handler;
    QByteArray m_buffer;
    SimHttpRequest m_request;
    qint64 m_contentLength = -1;
    bool m_headParsed = false;
    bool m_dispatched = false;

    SimHttpResponse m_response;
    qint64 m_bodyLimit = 0;
    qint64 m_realBodySize = 0;
    qint64 m_sent = 0;
    bool m_writing = false;
    bool m_closing = false;
    QTimer *m_rateTimer = nullptr;
    QElapsedTimer m_rateClock;
};
