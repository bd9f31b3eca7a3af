/*
 * Declares the loopback server that owns one connection object per client and passes every request
 * to a single shared handler.
 */
#pragma once

#include "simhttpconnection.h"

#include <QList>
#include <QObject>

class QTcpServer;

// Accepts connections on 127.0.0.1 and runs one SimHttpConnection each.
class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit SimHttpServer(SimHttpConnection::Handler handler, QObject *parent = nullptr);
    ~SimHttpServer() override;

    bool listen(quint16 port, QString *error);
    void close();
    bool isListening() const;
    quint16 port() const;

private:
    void onNewConnection();

    // Owned as a QObject child of the server.
    QTcpServer *m_server;
    SimHttpConnection::Handler m_handler;
    // Connections still open; entries leave on finished or in close().
    QList<SimHttpConnection *> m_connections;
};
