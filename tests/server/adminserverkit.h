#pragma once

// Shared by the AdminServer tests: a recording HTTP server on 127.0.0.1 that answers
// with whatever the test asks, canned answers, and the settings that point the manager
// at a local port. Header-only; the classes have no signals or slots of their own.

#include "app/appcontext.h"
#include "server/adminserver.h"
#include "ui/devicemanager.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace AdminKit {

inline QString serviceNamespace()
{
    return QStringLiteral("http://ws.quorvel.com/webservices");
}

inline QByteArray devicePath()
{
    return QByteArrayLiteral("/people/ws/r/deviceservices/QuorvelZuServices");
}

inline QByteArray commonPath()
{
    return QByteArrayLiteral("/people/ws/r/commonServices");
}

// qzm.ini lines that send both services to 127.0.0.1:port, plus extra lines.
inline QString iniFor(quint16 port, const QString &extra = QString())
{
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return QStringLiteral("device_services_url=%1\ncommon_services_url=%1\n").arg(url) + extra;
}

// An answer envelope in the services' form; fields are written as given.
inline QByteArray answerEnvelope(const QByteArray &service, const QByteArray &fields)
{
    return QByteArrayLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<SOAP-ENV:Body><ns1:answerResponse xmlns:ns1=\"http://ws.quorvel.com/webservices\">")
        + (service.isNull() ? QByteArray() : "<service>" + service + "</service>") + fields
        + QByteArrayLiteral("</ns1:answerResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

inline QByteArray httpAnswer(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The engine takes no step while a download is counted: the position an answer sets
// stays there for the test to read.
inline void holdEngine()
{
    appContext().window->pendingRequest = 1;
}

inline void releaseEngine()
{
    appContext().window->pendingRequest = 0;
}

// A minimal HTTP/1.1 server that records every request and answers it through
// responder (a 200 answer without a known service when none is set). Silent requests
// are kept open and never answered.
class RecordingServer
{
public:
    struct Request
    {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers) {
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            }
            return QByteArray();
        }
        int headerCount(const QByteArray &name) const
        {
            int n = 0;
            for (const auto &h : headers)
                n += h.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
            return n;
        }
    };

    // Builds the whole HTTP answer; an empty answer keeps the connection silent.
    std::function<QByteArray(const Request &)> responder;
    QList<Request> requests;

    RecordingServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onReadyRead(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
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
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(socket);
        requests.append(request);
        const QByteArray answer = responder ? responder(request)
                                            : httpAnswer(200, answerEnvelope("none", QByteArray()));
        if (answer.isEmpty())
            return;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace AdminKit
