// The program and map update of a device as the owner lives it, with the real program and the
// simulator as processes: the packages end on the volume, a second run has nothing to do, and
// a run killed while downloading or copying is completed by the next one without losing what
// was already fetched.
#include "managerprocess.h"
#include "simprocess.h"
#include "simserver.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

class TestE2eUpdate : public QObject
{
    Q_OBJECT

private slots:
    void mandatoryUpdateThenNothingToDo();
    void killedDuringAPartDownload();
    void killedDuringTheCopy();
    void failedPartKeepsTheWholeParts_data();
    void failedPartKeepsTheWholeParts();
};

namespace {

constexpr int runTimeoutMs = 120000;
const QString programPackage = QStringLiteral("Cx_u_230100.tar");
const QString mapPackage = QStringLiteral("maps/FR-1300-p.stm");
const QRegularExpression restLine(QStringLiteral("Loop for phase 6 step \\d+ pendingRequest 0 soaprequests 0"));

// The number of times the runs so far came to rest with nothing outstanding.
int rests(const ManagerProcess &manager)
{
    return int(manager.log().count(restLine));
}

// The default scenario with its first device at program build 1000 and without a map: both
// updates are mandatory and start without a click.
QByteArray scenario(bool slowCard)
{
    QFile file(QStringLiteral(QZM_SIM_SCENARIO_DIR "/default.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray devices = root.value(QStringLiteral("devices")).toArray();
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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// One device, its volume and the manager's home, run against as many simulator processes
// as the test starts (each run gets its own, with its own faults).
class UpdateBench
{
public:
    explicit UpdateBench(bool slowCard = false)
        : m_scenarioPath(m_manager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/scenario.json"))
    {
        writeScenario(slowCard);
        m_reference.loadScenarioJson(scenario(false));
    }

    void writeScenario(bool slowCard)
    {
        QFile file(m_scenarioPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(scenario(slowCard));
    }

    bool makeVolume()
    {
        return SimProcess::makeVolume(volume(), QString(), m_scenarioPath);
    }

    // Starts a simulator with these fault rules and points the manager's settings at it.
    SimProcess *startSim(const QStringList &rules = QStringList())
    {
        const QString log = m_manager.home() + QStringLiteral("/sim/requests-%1.jsonl").arg(m_sims.size());
        m_sims.push_back(std::make_unique<SimProcess>(log, rules, m_scenarioPath));
        SimProcess *sim = m_sims.back().get();
        if (!sim->start())
            return nullptr;
        m_manager.writeSettings(sim->baseUrl(), volume());
        return sim;
    }

    QString volume() const { return m_manager.home() + QStringLiteral("/volume"); }
    QString onVolume(const QString &name) const { return volume() + QLatin1Char('/') + name; }
    QString downloaded(const QString &name) const { return m_manager.dataDir() + QLatin1Char('/') + name; }
    QByteArray package(const QString &name) const { return m_reference.packageBytes(QStringLiteral("p"), name); }
    ManagerProcess &manager() { return m_manager; }

private:
    ManagerProcess m_manager;
    QString m_scenarioPath;
    SimServer m_reference;
    std::vector<std::unique_ptr<SimProcess>> m_sims;
};

QStringList buildReports(const SimProcess &sim)
{
    QStringList reports;
    for (const QJsonObject &request : sim.requests()) {
        if (request.value(QStringLiteral("soapMethod")).toString() != QLatin1String("SetBuildNumber"))
            continue;
        QStringList values;
        for (const QJsonValue &argument : request.value(QStringLiteral("arguments")).toArray())
            values << argument.toObject().value(QStringLiteral("value")).toString();
        reports << values.join(QLatin1Char(','));
    }
    return reports;
}

} // namespace

void TestE2eUpdate::mandatoryUpdateThenNothingToDo()
{
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    SimProcess *first = bench.startSim();
    QVERIFY(first);
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(rests(manager) == 1, runTimeoutMs);
    manager.kill();
    // The owner is told to eject the device and let it install its program.
    QVERIFY(manager.log().contains(QLatin1String("Loop for phase 6 step 4 pendingRequest 0 soaprequests 0")));

    QCOMPARE(readFile(bench.onVolume(programPackage)), bench.package(QStringLiteral("program")));
    QCOMPARE(readFile(bench.onVolume(mapPackage)), bench.package(QStringLiteral("geo_map")));
    QVERIFY(!QFile::exists(bench.onVolume(QStringLiteral("Cx_u_1000.tar"))));
    // Each package reported to the services once on the device.
    const QStringList reports = buildReports(*first);
    QVERIFY2(reports.size() >= 2, qPrintable(reports.join(QLatin1Char(' '))));
    QVERIFY(reports.filter(QStringLiteral("230100")).size() >= 1);
    QVERIFY(reports.filter(QStringLiteral("1300")).size() >= 1);
    QCOMPARE(manager.setting(QStringLiteral("current_build")), QStringLiteral("96"));
    QVERIFY(!first->downloadPaths().isEmpty());

    // The device, once it has installed its program, is detected by a new run: nothing is fetched.
    QFile identity(bench.onVolume(QStringLiteral("zu/zu.vq")));
    QVERIFY(identity.open(QIODevice::ReadOnly));
    QByteArray line = identity.readAll();
    identity.close();
    line.replace("BUILD=1000", "BUILD=230100");
    QVERIFY(identity.open(QIODevice::WriteOnly | QIODevice::Truncate));
    identity.write(line);
    identity.close();
    SimProcess *second = bench.startSim();
    QVERIFY(second);
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(rests(manager) == 2, runTimeoutMs);
    manager.kill();
    QCOMPARE(second->downloadPaths(), QStringList());
    QCOMPARE(readFile(bench.onVolume(programPackage)), bench.package(QStringLiteral("program")));
}

void TestE2eUpdate::killedDuringAPartDownload()
{
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    // Slow enough to stop it inside the second part of the map (parts of 1 000 000 bytes, each
    // written whole once received: 2.5 s per part).
    SimProcess *slow = bench.startSim({QStringLiteral("/downloads/*:rate=400000")});
    QVERIFY(slow);
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    const QString mapDownload = bench.downloaded(QStringLiteral("FR-1300-p.stm"));
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(mapDownload) >= 1000000, runTimeoutMs);
    manager.kill();
    QCOMPARE(fileSize(mapDownload), qint64(1000000));
    QVERIFY(slow->downloadPaths().contains(QStringLiteral("/downloads/maps/p/1300/part00")));

    SimProcess *fast = bench.startSim();
    QVERIFY(fast);
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(rests(manager) == 1, runTimeoutMs);
    manager.kill();
    // The whole first part was kept: the next run starts with the part that was cut.
    const QStringList paths = fast->downloadPaths();
    QVERIFY2(!paths.contains(QStringLiteral("/downloads/maps/p/1300/part00")), qPrintable(paths.join(QLatin1Char(' '))));
    QVERIFY(paths.contains(QStringLiteral("/downloads/maps/p/1300/part01")));
    QCOMPARE(readFile(bench.onVolume(mapPackage)), bench.package(QStringLiteral("geo_map")));
    QCOMPARE(readFile(bench.onVolume(programPackage)), bench.package(QStringLiteral("program")));
}

void TestE2eUpdate::killedDuringTheCopy()
{
    // A slow card spreads the program's copy over seconds per chunk: time to stop it inside.
    UpdateBench bench(true);
    QVERIFY(bench.makeVolume());
    QVERIFY(bench.startSim());
    ManagerProcess &manager = bench.manager();
    QVERIFY(manager.start());
    const QString onDevice = bench.onVolume(programPackage);
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(onDevice) > 0, runTimeoutMs);
    manager.kill();
    QVERIFY2(fileSize(onDevice) < 2500000, qPrintable(QString::number(fileSize(onDevice))));

    // Started again (the card no longer reported slow, so the copy runs at full speed).
    bench.writeScenario(false);
    SimProcess *second = bench.startSim();
    QVERIFY(second);
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(rests(manager) == 1, runTimeoutMs);
    manager.kill();
    QCOMPARE(readFile(onDevice), bench.package(QStringLiteral("program")));
    // The package downloaded by the first run was used as it was.
    QCOMPARE(second->downloadPaths(), QStringList());
}

void TestE2eUpdate::failedPartKeepsTheWholeParts_data()
{
    QTest::addColumn<QString>("rule");
    const QString part = QStringLiteral("/downloads/maps/p/1300/part01:");
    QTest::newRow("status 500") << part + QStringLiteral("http=500@1");
    QTest::newRow("connection reset inside the part") << part + QStringLiteral("cut=400000@1");
    QTest::newRow("server stalls") << part + QStringLiteral("hang@1");
}

void TestE2eUpdate::failedPartKeepsTheWholeParts()
{
    QFETCH(QString, rule);
    UpdateBench bench;
    QVERIFY(bench.makeVolume());
    QVERIFY(bench.startSim({rule}));
    ManagerProcess &manager = bench.manager();
    // A stalled transfer is given up after two seconds of silence.
    QFile ini(manager.dataDir() + QStringLiteral("/qzm.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("transfer_timeout_ms=2000\n");
    ini.close();
    QVERIFY(manager.start());
    // The failed download waits for "Continuer"; the owner quits instead.
    QTRY_VERIFY_WITH_TIMEOUT(manager.log().contains(QLatin1String("phase 3 step 901")), runTimeoutMs);
    manager.kill();
    QCOMPARE(fileSize(bench.downloaded(QStringLiteral("FR-1300-p.stm"))), qint64(1000000));
    QVERIFY(!QFile::exists(bench.onVolume(mapPackage)));

    SimProcess *next = bench.startSim();
    QVERIFY(next);
    const int restsBefore = rests(manager);
    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(rests(manager) == restsBefore + 1, runTimeoutMs);
    manager.kill();
    QVERIFY(!next->downloadPaths().contains(QStringLiteral("/downloads/maps/p/1300/part00")));
    QCOMPARE(readFile(bench.onVolume(mapPackage)), bench.package(QStringLiteral("geo_map")));
    QCOMPARE(readFile(bench.onVolume(programPackage)), bench.package(QStringLiteral("program")));
}

QTEST_MAIN(TestE2eUpdate)
#include "tst_e2e_update.moc"
