#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <initializer_list>
#include <utility>

// What the benchmarks share: the standard tools timed as the owner would run them, and one
// line per figure against its reference.
namespace BenchTools {

// Runs program to its end; its time in milliseconds, -1 when it failed.
inline qint64 runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return clock.elapsed();
}

// Writes what the system holds and empties its file cache (as root), so that the next
// reading comes from the disk.
inline void dropCaches()
{
    QProcess::execute(QStringLiteral("sync"), {});
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly))
        drop.write("3");
}

// "what  ours N ms  baseline M ms  ratio R (at least F) ok": the ratio is theirs / ours.
inline void report(const char *what, qint64 oursMs, qint64 theirsMs, const char *baseline, double floor)
{
    const double ratio = oursMs > 0 ? double(theirsMs) / double(oursMs) : 0.0;
    std::printf("%-34s ours %6lld ms   %-9s %6lld ms   ratio %.2f", what, static_cast<long long>(oursMs), baseline,
                static_cast<long long>(theirsMs), ratio);
    if (floor > 0.0)
        std::printf(" (at least %.2f) %s\n", floor, ratio >= floor ? "ok" : "BELOW");
    else
        std::printf(" (for information)\n");
}

// The scenario base (JSON) with the packages of the first device type ("p") at these sizes, in
// parts of partSize; sizes pairs a resource name ("program", "geo_map") with its size.
inline QByteArray sizedScenario(const QByteArray &base, std::initializer_list<std::pair<const char *, qint64>> sizes,
                                qint64 partSize)
{
    QJsonObject root = QJsonDocument::fromJson(base).object();
    QJsonObject resources = root.value(QStringLiteral("resources")).toObject();
    QJsonObject zu = resources.value(QStringLiteral("p")).toObject();
    for (const auto &[type, size] : sizes) {
        QJsonObject resource = zu.value(QLatin1String(type)).toObject();
        resource.insert(QStringLiteral("size"), size);
        resource.insert(QStringLiteral("part_size"), partSize);
        zu.insert(QLatin1String(type), resource);
    }
    resources.insert(QStringLiteral("p"), zu);
    root.insert(QStringLiteral("resources"), resources);
    return QJsonDocument(root).toJson();
}

// Writes scenario to path and starts the simulator program on it (any free port); its base
// address, empty when it did not start.
inline QString startSim(QProcess &sim, const QString &program, const QString &path, const QByteArray &scenario)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(scenario) != scenario.size())
        return QString();
    file.close();
    sim.start(program, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scenario"), path });
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "qzm-sim did not start\n");
        return QString();
    }
    return QString::fromLatin1(sim.readLine()).trimmed().section(QLatin1Char(' '), 2);
}

} // namespace BenchTools
