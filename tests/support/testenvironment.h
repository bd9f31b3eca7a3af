#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A clean process state for one test: a temporary home folder with its data directory,
// and the long-lived objects created afresh (and deleted again when the environment ends).
class TestEnvironment
{
public:
    enum Objects { CoreOnly, WithWindow };

    explicit TestEnvironment(Objects objects = WithWindow, const QString &iniText = QString());
    ~TestEnvironment();

    // qzm.ini lines that send both services to 127.0.0.1:port, then the extra lines.
    static QString servicesIni(quint16 port, const QString &extra = QString());
    // A file of that size (zero bytes, sparse) at an absolute path; a failure fails the test.
    static void writeSizedFile(const QString &path, qint64 size);

    QString home() const;
    QString dataDir() const;
    // A fresh folder below the temporary home, for fixture volumes and the like.
    QString makeFolder(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_previousHome;
};
