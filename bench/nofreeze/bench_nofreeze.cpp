// The window during a whole update onto a FAT32 volume, in one run on this machine: the update
// of a 300 MB program and a 50 MB map (download from qzm-sim in 10 MB parts, copy, the MD5 of
// each download and the read-back check of each copy) driven by the workflow engine, while a
// probe thread measures every 5 ms how late the window's thread takes a call. Prints:
//   - the longest wait of the window's thread (at most 100 ms);
//   - the copy of the program alone against cp followed by sync of the same file to the same
//     volume (at least 0.9);
//   - the whole update against the standard tools one after the other: curl of the parts,
//     md5sum, cp + sync, md5sum of the files read back (at least 1).
//
//     bench_nofreeze QZM_SIM_PROGRAM WORK_FOLDER FAT_VOLUME
#include "app/appcontext.h"
#include "app/stallwatchdog.h"
#include "benchtools.h"
#include "device/devicezu.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "simscenario.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace BenchTools;

namespace {

const qint64 programSize = 300LL * 1000 * 1000;
const qint64 mapSize = 50LL * 1000 * 1000;
const qint64 partSize = 10LL * 1000 * 1000;

struct Package {
    const char *type;
    qint64 size;
    QString fileName;
    QString folder; // on the volume
    QString partsUrl;
    QByteArray md5;
};

QStringList partUrls(const Package &package)
{
    QStringList urls;
    for (int i = 0; i * partSize < package.size; ++i)
        urls << package.partsUrl + QStringLiteral("/part%1").arg(i, 2, 10, QLatin1Char('0'));
    return urls;
}


} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_nofreeze QZM_SIM_PROGRAM WORK_FOLDER FAT_VOLUME\n");
        return 2;
    }
    const QString simProgram = QString::fromLocal8Bit(argv[1]);
    const QDir work(QString::fromLocal8Bit(argv[2]));
    const QString volume = QString::fromLocal8Bit(argv[3]);
    QProcess sim;
    const QString base = startSim(sim, simProgram, work.filePath(QStringLiteral("scenario.json")),
                                  sizedScenario(SimScenario::builtInDefaultJson(),
                                                { { "program", programSize }, { "geo_map", mapSize } }, partSize));
    if (base.isEmpty())
        return 1;
    Package packages[] = {
        { "geo_map", mapSize, QStringLiteral("FR-1300-p.stm"), volume + QStringLiteral("/maps"),
          base + QStringLiteral("/downloads/maps/p/1300"), {} },
        { "program", programSize, QStringLiteral("Cx_u_230100.tar"), volume, base + QStringLiteral("/downloads/program/p/230100"),
          {} },
    };
    QDir().mkpath(volume + QStringLiteral("/maps"));

    // The standard tools, one after the other: curl of the parts, md5sum, cp + sync, and
    // md5sum of the files read back from the volume.
    const QString tools = work.filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    qint64 toolsMs = 0;
    qint64 cpProgramMs = -1;
    for (Package &package : packages) {
        const QString local = tools + QLatin1Char('/') + package.fileName;
        const QString onVolume = package.folder + QLatin1Char('/') + package.fileName;
        const qint64 curlMs = runCommand(QStringLiteral("sh"),
                                         QStringList { QStringLiteral("-c"), QStringLiteral("out=$0; curl -s --fail \"$@\" > \"$out\""), local }
                                             + partUrls(package));
        QByteArray digest;
        const qint64 md5Ms = runCommand(QStringLiteral("md5sum"), { local }, &digest);
        package.md5 = digest.left(32);
        dropCaches();
        const qint64 cpMs = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync"), local, onVolume });
        dropCaches();
        const qint64 readBackMs = runCommand(QStringLiteral("md5sum"), { onVolume });
        if (curlMs < 0 || md5Ms < 0 || cpMs < 0 || readBackMs < 0 || package.md5.size() != 32)
            return 1;
        toolsMs += curlMs + md5Ms + cpMs + readBackMs;
        if (QLatin1String(package.type) == QLatin1String("program"))
            cpProgramMs = cpMs;
        QFile::remove(onVolume);
        if (QLatin1String(package.type) == QLatin1String("geo_map"))
            QFile::remove(local);
    }

    TestEnvironment environment(TestEnvironment::WithWindow);
    AppContext &context = appContext();
    DeviceManager *window = context.window;
    DownloadManager *downloads = context.downloadManager;
    context.device->volumeRoot = volume;
    context.device->sdCardSlow = false;
    context.device->deviceId = 0;
    const QString downloadDir = work.filePath(QStringLiteral("data"));
    QDir().mkpath(downloadDir);
    downloads->downloadDir = downloadDir;
    for (const Package &package : packages) {
        Resource *resource = QLatin1String(package.type) == QLatin1String("program") ? context.programResource
                                                                                      : context.geoMapResource;
        resource->file_name = package.fileName;
        resource->size = package.size;
        resource->part_size = partSize;
        resource->downloadUrl = package.partsUrl;
        resource->md5 = package.md5;
        resource->build_number = QLatin1String(package.type) == QLatin1String("program") ? 230100 : 1300;
        resource->deviceDir.setPath(package.folder);
        resource->setUpdateState(UpdateMandatory);
    }

    // The whole update, as the engine runs it after a detection that found both mandatory. The
    // builds installed are not reported: no services answer here.
    AdminServer *services = context.adminServer;
    context.adminServer = nullptr;
    // Every wait above 50 ms is noted with the workflow's position, to tell where it was.
    StallWatchdog probe(5, 50);
    QStringList waits;
    probe.onStall = [&waits, window](qint64 ms) {
        waits << QStringLiteral("%1 ms at phase %2 step %3").arg(ms).arg(appContext().workflow->phase).arg(appContext().workflow->step);
    };
    dropCaches();
    // The probe that waited through the bench's own flush is taken before the count starts.
    QTest::qWait(50);
    probe.resetLongest();
    waits.clear();
    QElapsedTimer clock;
    clock.start();
    appContext().workflow->pendingUpdates = 2;
    appContext().workflow->moveTo(3, 0);
    window->runEngine();
    while (appContext().workflow->phase != 6 || appContext().workflow->pendingRequest != 0 || downloads->copyRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 updateMs = clock.elapsed();
    const qint64 longestMs = probe.longestMs();
    probe.onStall = nullptr;
    context.adminServer = services;
    sim.kill();
    sim.waitForFinished();
    bool complete = true;
    for (const Package &package : packages)
        complete = complete && QFileInfo(package.folder + QLatin1Char('/') + package.fileName).size() == package.size;
    if (!complete || context.programResource->updateState != ProgramCopied) {
        std::fprintf(stderr, "the update did not complete (phase %d step %d)\n", appContext().workflow->phase, appContext().workflow->step);
        return 1;
    }

    // The copy of the program alone, without its check, against cp + sync of the same file.
    Resource *program = context.programResource;
    QFile::remove(volume + QLatin1Char('/') + program->file_name);
    downloads->current = program;
    downloads->verifyPackages = false;
    dropCaches();
    appContext().workflow->moveTo(3, 200);
    appContext().workflow->pendingRequest = 1;
    clock.restart();
    downloads->startCopy();
    while (downloads->copyRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 copyMs = clock.elapsed();
    if (appContext().workflow->step != 900) {
        std::fprintf(stderr, "copy ended at step %d\n", appContext().workflow->step);
        return 1;
    }

    std::printf("\nFAT32 volume (fusefat), program 300 MB + map 50 MB in 10 MB parts\n");
    std::printf("%-34s %6lld ms   (at most 100 ms) %s\n", "longest wait of the window", static_cast<long long>(longestMs),
                longestMs <= 100 ? "ok" : "ABOVE");
    for (const QString &wait : std::as_const(waits))
        std::printf("  a wait of %s\n", qPrintable(wait));
    report("copy of the program + flush", copyMs, cpProgramMs, "cp+sync", 0.9);
    report("whole update with both checks", updateMs, toolsMs, "tools", 1.0);
    QDir(tools).removeRecursively();
    QDir(downloadDir).removeRecursively();
    return 0;
}
