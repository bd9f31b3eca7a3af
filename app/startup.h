#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QStringList>

// The program entry: parses the command line, prepares the data directory, creates the
// long-lived objects and runs the event loop. Answers the process exit status.
int runManager(int argc, char **argv);

// The application proxy for a proxy option and the HTTP_PROXY value: the option wins, an
// empty option counts as absent, and an empty or invalid URL means no proxy
// (QNetworkProxy::DefaultProxy). A URL without a port uses 8080, the usual HTTP proxy port
// (3128 is common too, so users should give the port explicitly).
QNetworkProxy proxyFor(const QString &proxyOption, const QByteArray &environmentValue);

// The secret values of the running manager that the support log masks: the service
// credential, the account password (typed and kept) and the account signature.
QStringList knownSecrets();
