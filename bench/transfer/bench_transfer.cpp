// Measures, in one run on this machine, the download engine against curl (a 200 MB package in
// 10 MB parts from qzm-sim on the loopback), the copy to a volume folder against cp + sync, and
// the MD5 check of 1 GB against md5sum; prints each ratio and the peak resident memory of the
// download above the idle size. curl and cp check nothing: the engine's bare transfer and copy
// are compared with them, and the engine with its MD5 checks with curl or cp followed by md5sum.
//
//     bench_transfer QZM_SIM_PROGRAM WORK_FOLDER
#include "app/appcontext.h"
#include "benchtools.h"
#include "device/devicezu.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "procstatus.h"
#include "simscenario.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <functional>

using namespace BenchTools;

namespace {

const qint64 packageSize = 200LL * 1000 * 1000;
const qint64 partSize = 10LL * 1000 * 1000;
const qint64 digestSize = 1000LL * 1000 * 1000;
const int rounds = 3;

qint64 statusBytes(const char *key)
{
    return procStatusBytes(QStringLiteral("/proc/self/status"), key);
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Best time of the rounds, in milliseconds.
qint64 best(const std::function<qint64()> &run)
{
    qint64 fastest = -1;
    for (int i = 0; i < rounds; ++i) {
        const qint64 ms = run();
        if (ms < 0)
            return -1;
        if (fastest < 0 || ms < fastest)
            fastest = ms;
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_transfer QZM_SIM_PROGRAM WORK_FOLDER\n");
        return 2;
    }
    const QString simProgram = QString::fromLocal8Bit(argv[1]);
    const QDir work(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(work.path());

    // The simulator offers the program as 200 MB in parts of 10 MB.
    QProcess sim;
    const QString base = startSim(sim, simProgram, work.filePath(QStringLiteral("scenario.json")),
                                  sizedScenario(SimScenario::builtInDefaultJson(), { { "program", packageSize } }, partSize));
    if (base.isEmpty())
        return 1;
    const QString partsUrl = base + QStringLiteral("/downloads/program/p/230100");
    const int parts = int(packageSize / partSize);

    // curl fetching the same parts into files.
    const QString curlFolder = work.filePath(QStringLiteral("curl"));
    QDir().mkpath(curlFolder);
    QStringList curlArguments { QStringLiteral("-s"), QStringLiteral("--fail") };
    for (int i = 0; i < parts; ++i) {
        const QString name = QStringLiteral("part%1").arg(i, 2, 10, QLatin1Char('0'));
        curlArguments << partsUrl + QLatin1Char('/') + name << QStringLiteral("-o") << curlFolder + QLatin1Char('/') + name;
    }
    const qint64 curlMs = best([&] { return runCommand(QStringLiteral("curl"), curlArguments); });
    QCryptographicHash whole(QCryptographicHash::Md5);
    for (int i = 0; i < parts; ++i) {
        QFile part(curlFolder + QStringLiteral("/part%1").arg(i, 2, 10, QLatin1Char('0')));
        if (part.open(QIODevice::ReadOnly))
            whole.addData(&part);
    }
    const QByteArray md5 = whole.result().toHex();
    // curl checks nothing: the same job as the engine's is curl followed by md5sum of the parts.
    const qint64 curlDigestMs = best([&] {
        return runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$0\"/part* | md5sum > /dev/null"), curlFolder });
    });
    QDir(curlFolder).removeRecursively();

    TestEnvironment environment(TestEnvironment::WithWindow);
    AppContext &context = appContext();
    DownloadManager *downloads = context.downloadManager;
    Resource *resource = context.programResource;
    resource->file_name = QStringLiteral("Cx_u_230100.tar");
    resource->size = packageSize;
    resource->part_size = partSize;
    resource->downloadUrl = partsUrl;
    resource->md5 = md5;
    resource->downloadFile.setFileName(work.filePath(resource->file_name));
    downloads->current = resource;

    // The engine's own download, part after part: with its MD5 check, and the bare transfer
    // (the check switched off) that curl's run compares with.
    qint64 idle = 0;
    qint64 peak = 0;
    const auto download = [&] {
        appContext().workflow->moveTo(3, 100);
        // A hold keeps the engine from copying; the parts are asked for here.
        appContext().workflow->pendingRequest = 1;
        idle = statusBytes("VmRSS");
        resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        downloads->startDownload();
        for (;;) {
            while (appContext().workflow->pendingRequest > 1)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (appContext().workflow->step != 160)
                break;
            downloads->nextPart();
        }
        const qint64 ms = clock.elapsed();
        peak = qMax(peak, statusBytes("VmHWM") - idle);
        if (appContext().workflow->step != 200) {
            std::fprintf(stderr, "download ended at step %d\n", appContext().workflow->step);
            return qint64(-1);
        }
        return ms;
    };
    downloads->verifyPackages = false;
    const qint64 transferMs = best(download);
    downloads->verifyPackages = true;
    const qint64 oursMs = best(download);
    sim.kill();
    sim.waitForFinished();
    if (oursMs < 0 || transferMs < 0 || curlMs < 0 || curlDigestMs < 0)
        return 1;

    // Copy of the package onto a volume folder, flushed to stable storage.
    const QString volume = work.filePath(QStringLiteral("volume"));
    QDir().mkpath(volume);
    context.device->volumeRoot = volume;
    context.device->sdCardSlow = false;
    resource->deviceDir.setPath(volume);
    const QString target = volume + QLatin1Char('/') + resource->file_name;
    const qint64 cpMs = best([&] {
        QFile::remove(target);
        dropCaches();
        return runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync"),
                                                   resource->downloadFile.fileName(), target });
    });
    // cp and sync followed by md5sum of the file read back from stable storage: the same job
    // as the engine's copy with its read-back check.
    const qint64 cpDigestMs = best([&] {
        QFile::remove(target);
        dropCaches();
        const qint64 copied = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync"),
                                                                  resource->downloadFile.fileName(), target });
        dropCaches();
        const qint64 summed = runCommand(QStringLiteral("md5sum"), { target });
        return copied < 0 || summed < 0 ? qint64(-1) : copied + summed;
    });
    const auto copy = [&] {
        QFile::remove(target);
        dropCaches();
        appContext().workflow->moveTo(3, 200);
        // A hold keeps the engine at the copy's end.
        appContext().workflow->pendingRequest = 1;
        QElapsedTimer clock;
        clock.start();
        downloads->startCopy();
        while (downloads->copyRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 ms = clock.elapsed();
        if (appContext().workflow->step != 900) {
            std::fprintf(stderr, "copy ended at step %d\n", appContext().workflow->step);
            return qint64(-1);
        }
        return ms;
    };
    downloads->verifyPackages = false;
    const qint64 bareCopyMs = best(copy);
    downloads->verifyPackages = true;
    const qint64 copyMs = best(copy);
    QFile::remove(target);

    // MD5 of 1 GB, read from the same file by both.
    const QString big = work.filePath(QStringLiteral("digest.bin"));
    {
        QFile file(big);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray block(1 << 20, '\x5a');
        for (qint64 written = 0; written < digestSize; written += block.size())
            file.write(block.constData(), qMin<qint64>(block.size(), digestSize - written));
    }
    const qint64 md5sumMs = best([&] { return runCommand(QStringLiteral("md5sum"), { big }); });
    resource->downloadFile.setFileName(big);
    const qint64 verifyMs = best([&] {
        QElapsedTimer clock;
        clock.start();
        resource->verifyMd5(0);
        return clock.elapsed();
    });
    QFile::remove(big);
    QFile::remove(work.filePath(resource->file_name));

    std::printf("\n");
    report("download 200 MB in 10 MB parts", transferMs, curlMs, "curl", 0.8);
    report("  with its MD5 check", oursMs, curlMs + curlDigestMs, "curl+md5", 0.8);
    report("  with its MD5 check, against curl", oursMs, curlMs, "curl", 0.0);
    report("copy 200 MB to a volume + flush", bareCopyMs, cpMs, "cp+sync", 0.9);
    report("  with its read-back check", copyMs, cpDigestMs, "cp+md5", 0.9);
    report("  with its read-back, against cp", copyMs, cpMs, "cp+sync", 0.0);
    report("MD5 of 1 GB", verifyMs, md5sumMs, "md5sum", 0.9);
    const double peakMb = double(peak) / 1e6;
    const double limitMb = double(partSize + 64LL * 1000 * 1000) / 1e6;
    std::printf("%-34s %.1f MB above idle (%.1f MB idle), limit %.1f MB %s\n", "peak memory of the download", peakMb,
                double(idle) / 1e6, limitMb, peakMb < limitMb ? "ok" : "ABOVE");
    return 0;
}
