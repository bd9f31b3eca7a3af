// Peak resident memory of the real program (started as the owner starts it, offscreen, against
// qzm-sim as a process) during a whole update: detection of a device at program build 1000
// without a map, download of the program (200 MB in 10 MB parts) and of the map (100 MB), copy
// of both onto the volume, rest. Prints the peak above the idle size of the same program resting
// on the detection page without a device, against the limit of one part + 64 MB.
//
//     bench_update
#include "benchtools.h"
#include "managerprocess.h"
#include "simprocess.h"
#include "updatebench.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

const qint64 programSize = 200LL * 1000 * 1000;
const qint64 mapSize = 100LL * 1000 * 1000;
const qint64 partSize = 10LL * 1000 * 1000;
const int runTimeoutMs = 600000;
const QRegularExpression restLine(QStringLiteral("Loop for phase 6 step \\d+ pendingRequest 0 soaprequests 0"));

// The scenario of the update runs (the first device at program build 1000 and without a map:
// both updates are mandatory and start without a click), its packages at the sizes measured.
QByteArray scenario()
{
    return BenchTools::sizedScenario(UpdateBench::scenario(false),
                                     { { "program", programSize }, { "geo_map", mapSize } }, partSize);
}

// Waits until the support log of the run shows a rest with nothing outstanding.
bool waitForRest(const ManagerProcess &manager)
{
    const QDeadlineTimer deadline(runTimeoutMs);
    while (!deadline.hasExpired()) {
        if (manager.log().contains(restLine))
            return true;
        if (!manager.isRunning())
            return false;
        QThread::msleep(50);
    }
    return false;
}

struct Figures {
    qint64 resident = -1;
    qint64 peak = -1;
    qint64 ms = -1;
};

// One run of the program until it rests; its resident size then and its peak, read just before it is ended.
Figures run(ManagerProcess &manager, const QString &simBase, const QString &volume)
{
    Figures figures;
    manager.writeSettings(simBase, volume);
    QElapsedTimer clock;
    clock.start();
    if (!manager.start())
        return figures;
    if (waitForRest(manager)) {
        figures.ms = clock.elapsed();
        figures.resident = manager.memoryBytes("VmRSS");
        figures.peak = manager.memoryBytes("VmHWM");
    }
    manager.kill();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);

    ManagerProcess idleManager;
    ManagerProcess updateManager;
    const QString scenarioPath = updateManager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/scenario.json");
    QFile scenarioFile(scenarioPath);
    if (!scenarioFile.open(QIODevice::WriteOnly) || scenarioFile.write(scenario()) < 0)
        return 1;
    scenarioFile.close();
    SimProcess sim(updateManager.home() + QStringLiteral("/sim/requests.jsonl"), QStringList(), scenarioPath);
    if (!sim.start()) {
        std::fprintf(stderr, "qzm-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }

    // The same program resting on the detection page, no device connected.
    const Figures idle = run(idleManager, sim.baseUrl(), idleManager.makeFolder(QStringLiteral("novolume")));
    const QString volume = updateManager.makeFolder(QStringLiteral("volume"));
    if (!SimProcess::makeVolume(volume, QString(), scenarioPath)) {
        std::fprintf(stderr, "cannot lay out the device volume\n");
        return 1;
    }
    const Figures update = run(updateManager, sim.baseUrl(), volume);
    const qint64 copied = QFileInfo(volume + QLatin1Char('/') + UpdateBench::programPackage()).size()
        + QFileInfo(volume + QLatin1Char('/') + UpdateBench::mapPackage()).size();
    if (idle.resident < 0 || update.peak < 0 || copied != programSize + mapSize) {
        std::fprintf(stderr, "the update did not complete (%lld of %lld bytes on the volume)\n",
                     static_cast<long long>(copied), static_cast<long long>(programSize + mapSize));
        return 1;
    }

    const double aboveMb = double(update.peak - idle.resident) / 1e6;
    const double limitMb = double(partSize + 64LL * 1000 * 1000) / 1e6;
    std::printf("whole update (program 200 MB + map 100 MB in 10 MB parts, download and copy): %lld ms\n",
                static_cast<long long>(update.ms));
    std::printf("%-34s %.1f MB above idle (peak %.1f MB, idle %.1f MB), limit %.1f MB %s\n",
                "peak memory of the whole update", aboveMb, double(update.peak) / 1e6, double(idle.resident) / 1e6,
                limitMb, aboveMb < limitMb ? "ok" : "ABOVE");
    return 0;
}
