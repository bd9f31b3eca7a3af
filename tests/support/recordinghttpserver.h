#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// A minimal HTTP/1.1 server on 127.0.0.1 that records every request and answers it the
// way the test asks: the answer of responder when set, else the canned bytes.
class RecordingHttpServer : public QObject
{
    Q_OBJECT

public:
    enum Behaviour {
        Answer, // write the answer and close
        CloseAtOnce, // drop the connection without answering
        Silent, // keep the connection open, never answer
        Endless, // answer 200 without a length and stream data until the client leaves
        Trickle, // send the canned headers, then the body one byte every 20 ms
        Hold, // keep each request until the test calls answerHeld()
    };
    Q_ENUM(Behaviour)

    struct Request
    {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first value of that header, by a case-insensitive name.
        QByteArray header(const QByteArray &name) const;
        int headerCount(const QByteArray &name) const;
    };

    RecordingHttpServer();
    ~RecordingHttpServer() override;

    Behaviour behaviour = Answer;
    QByteArray canned;
    // Builds the whole answer from the request when set.
    std::function<QByteArray(const Request &)> responder;

    QList<Request> requests;
    int disconnections = 0;
    qint64 bytesStreamed = 0;

    bool start();
    quint16 port() const;
    QUrl url(const QString &path) const;

    int heldCount() const;
    // Answers the held request of that index (in order of arrival).
    void answerHeld(int index);

private:
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    QByteArray answerFor(const Request &request) const;
    void streamEndlessly(QTcpSocket *socket);
    void trickle(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Request>> m_held;
};
