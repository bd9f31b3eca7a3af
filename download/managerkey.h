#pragma once

#include <QByteArray>
#include <QString>

// The public key that decides which downloaded manager may start. It lies in the program's
// own folder, put there by the installation: never in qzm.ini or any other file that the
// manager writes or downloads.
namespace ManagerKey {

// "manager-key.pem" in programDir.
QString path(const QString &programDir);
// The PEM text of that file; empty when it is missing, unreadable or too large to be a key.
QByteArray read(const QString &programDir);

} // namespace ManagerKey
