// The program and map update of a device as the owner lives it, with the real program and the
// simulator as processes: the packages end on the volume, a second run has nothing to do, and
// a run killed while downloading or copying is completed by the next one without losing what
// was already fetched.
#include "updatebench.h"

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
};

namespace {

constexpr int runTimeoutMs = 120000;
const QString programPackage = UpdateBench::programPackage();
const QString mapPackage = UpdateBench::mapPackage();

QByteArray readFile(const QString &path)
{
    return UpdateBench::readFile(path);
}

qint64 fileSize(const QString &path)
{
    return UpdateBench::fileSize(path);
}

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
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::rests(manager) == 1, runTimeoutMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::rests(manager) == 2, runTimeoutMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::rests(manager) == 1, runTimeoutMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(UpdateBench::rests(manager) == 1, runTimeoutMs);
    manager.kill();
    QCOMPARE(readFile(onDevice), bench.package(QStringLiteral("program")));
    // The package downloaded by the first run was used as it was.
    QCOMPARE(second->downloadPaths(), QStringList());
}

QTEST_MAIN(TestE2eUpdate)
#include "tst_e2e_update.moc"
