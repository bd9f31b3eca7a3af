/*
 * Accepts loopback TCP connections and wraps each accepted socket in a SimHttpConnection that
 * shares the one handler given at construction. The server owns its connections through
 * m_connections until either a connection emits finished or close() tears them all down; both
 * paths remove the entry and delete the connection later.
 */
#include "simhttpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

SimHttpServer::SimHttpServer(SimHttpConnection::Handler handler, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_handler(std::move(handler))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimHttpServer::onNewConnection);
}

SimHttpServer::~SimHttpServer()
{
    // Closing here also disconnects and schedules deletion of every open connection.
    close();
}

// The error pointer is written without a null check, so callers must always pass one. A second
// call first closes the current listener, so the port can change; port 0 lets QTcpServer choose a
// free one, which port() then reports.
bool SimHttpServer::listen(quint16 port, QString *error)
{
    if (m_server->isListening())
        m_server->close();
    // Loopback only: the simulator is a test peer, never a service on the network.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        *error = m_server->errorString();
        return false;
    }
    return true;
}

void SimHttpServer::close()
{
    m_server->close();
    // The copy is iterated and the member cleared first, so nothing else sees these connections
    // once they are being closed.
    const QList<SimHttpConnection *> open = m_connections;
    m_connections.clear();
    for (SimHttpConnection *connection : open) {
        // Dropping this server's connections stops the finished handler from removing and deleting
        // a connection a second time.
        connection->disconnect(this);
        connection->close();
        connection->deleteLater();
    }
}

bool SimHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 SimHttpServer::port() const
{
    return m_server->serverPort();
}

void SimHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several queued sockets, so all pending ones are
    // drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new SimHttpConnection(socket, m_handler, this);
        m_connections.append(connection);
        connect(connection, &SimHttpConnection::finished, this, [this](SimHttpConnection *c) {
            m_connections.removeOne(c);
            c->deleteLater();
        });
    }
}
