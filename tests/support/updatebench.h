#pragma once

#include "managerprocess.h"
#include "simprocess.h"
#include "simserver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One device, its volume and the manager's home for the end-to-end runs of an update: the
// first device of the default scenario at program build 1000 and without a map, so that both
// updates are mandatory and start without a click. Each run gets a simulator process of its
// own, with its own fault rules and request log.
class UpdateBench
{
public:
    explicit UpdateBench(bool slowCard = false);

    // The scenario the simulators load, written again (for example without the slow card).
    void writeScenario(bool slowCard);
    // The volume lives at home/volume unless the test gives another folder (a small tmpfs).
    void setVolume(const QString &root) { m_volume = root; }
    bool makeVolume();

    // Starts a simulator with these fault rules and points the manager's settings at it.
    SimProcess *startSim(const QStringList &rules = QStringList());

    QString volume() const { return m_volume; }
    QString onVolume(const QString &name) const { return m_volume + QLatin1Char('/') + name; }
    QString downloaded(const QString &name) const { return m_manager.dataDir() + QLatin1Char('/') + name; }
    // The bytes the simulators serve for a package of type "p".
    QByteArray package(const QString &name) const { return m_reference.packageBytes(QStringLiteral("p"), name); }
    ManagerProcess &manager() { return m_manager; }
    // The number of times the runs of this manager so far came to rest with nothing outstanding.
    static int rests(const ManagerProcess &manager);

    static QByteArray scenario(bool slowCard);
    static QByteArray readFile(const QString &path);
    static qint64 fileSize(const QString &path);
    // The program's package and the map's as they end on the volume.
    static QString programPackage() { return QStringLiteral("Cx_u_230100.tar"); }
    static QString mapPackage() { return QStringLiteral("maps/FR-1300-p.stm"); }

private:
    ManagerProcess m_manager;
    QString m_scenarioPath;
    QString m_volume;
    SimServer m_reference;
    std::vector<std::unique_ptr<SimProcess>> m_sims;
};
