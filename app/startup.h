#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QStringList>

#include <functional>

// The program entry: parses the command line, prepares the data directory, creates the
// long-lived objects and runs the event loop. Answers the process exit status.
// While another manager uses the data folder, tellOwner is given the reason (by default a
// message box) and the start ends with status 1, the data folder left as it was.
int runManager(int argc, char **argv, const std::function<void(const QString &)> &tellOwner = {});

// True when the owner gets the built-in French texts rather than the English catalogue, for
// the system's UI languages in order of preference (QLocale::uiLanguages, which follows
// LANGUAGE, then LC_ALL, LC_MESSAGES and LANG). The first of them that the manager has
// (French or English) decides; "C", "POSIX" or no language at all is no owner's choice and
// gets French, the product's own language; any other language alone gets English.
bool ownerReadsFrench(const QStringList &uiLanguages);

// The application proxy for a proxy option and the HTTP_PROXY value: the option wins, an
// empty option counts as absent, and an empty or invalid URL means no proxy
// (QNetworkProxy::DefaultProxy). A URL without a port uses 8080, the usual HTTP proxy port
// (3128 is common too, so users should give the port explicitly).
QNetworkProxy proxyFor(const QString &proxyOption, const QByteArray &environmentValue);

// The secret values of the running manager that the support log masks: the service
// credential, the account password (typed and kept) and the account signature.
QStringList knownSecrets();
