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

    QString home() const;
    QString dataDir() const;
    // A fresh folder below the temporary home, for fixture volumes and the like.
    QString makeFolder(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_previousHome;
};
