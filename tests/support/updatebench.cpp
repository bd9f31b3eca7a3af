/*
 * Prepares the bench for the update runs. The constructor creates home/sim, writes the adjusted
 * scenario there, sets the manager to French and loads the reference server from the same
 * scenario, always without the slow card. Each startSim() call adds a SimProcess to m_sims, which
 * keeps it alive until the bench goes, and points the manager's settings at the newest one.
 */
#include "updatebench.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

UpdateBench::UpdateBench(bool slowCard)
    : m_scenarioPath(m_manager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/scenario.json")),
      m_volume(m_manager.home() + QStringLiteral("/volume"))
{
    writeScenario(slowCard);
    m_manager.runInFrench();
    m_reference.loadScenarioJson(scenario(false));
}

QByteArray UpdateBench::scenario(bool slowCard)
{
    QFile file(QStringLiteral(QZM_SIM_SCENARIO_DIR "/default.json"));
    // A missing default scenario gives empty bytes, so writeScenario() then writes an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray devices = root.value(QStringLiteral("devices")).toArray();
    // Only the first device changes; any other devices are kept as they are.
    QJsonObject device = devices.at(0).toObject();
    QJsonObject volume = device.value(QStringLiteral("volume")).toObject();
    volume.insert(QStringLiteral("build"), 1000);
    volume.insert(QStringLiteral("map_build"), 0);
    device.insert(QStringLiteral("volume"), volume);
    device.insert(QStringLiteral("program_build"), 1000);
    device.insert(QStringLiteral("map_build"), 0);
    device.insert(QStringLiteral("sdcard_slow"), slowCard);
    devices.replace(0, device);
    root.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(root).toJson();
}

void UpdateBench::writeScenario(bool slowCard)
{
    QFile file(m_scenarioPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(scenario(slowCard));
}

bool UpdateBench::makeVolume()
{
    return SimProcess::makeVolume(m_volume, QString(), m_scenarioPath);
}

SimProcess *UpdateBench::startSim(const QStringList &rules)
{
    // Logs are numbered by the count of simulators so far: the first writes requests-0.jsonl, the
    // second requests-1.jsonl.
    const QString log = m_manager.home() + QStringLiteral("/sim/requests-%1.jsonl").arg(m_sims.size());
    m_sims.push_back(std::make_unique<SimProcess>(log, rules, m_scenarioPath));
    SimProcess *sim = m_sims.back().get();
    // A simulator that fails to start stays in m_sims, still taking up its log number, and the
    // settings are left unchanged.
    if (!sim->start())
        return nullptr;
    m_manager.writeSettings(sim->baseUrl(), m_volume);
    return sim;
}

int UpdateBench::rests(const ManagerProcess &manager)
{
    // Counts the log lines in phase 6, at any step, with both counters at zero.
    static const QRegularExpression restLine(
        QStringLiteral("Loop for phase 6 step \\d+ pendingRequest 0 soaprequests 0"));
    return int(manager.log().count(restLine));
}

QByteArray UpdateBench::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 UpdateBench::fileSize(const QString &path)
{
    return QFileInfo(path).size();
}
