// Start-up time of the manager's window compared with a minimal Qt widgets program built the
// same way: each is started as a process (offscreen) and timed until its first debug line
// written after the window is shown and painted ("switchrequest 3" for the manager: the window
// is painted while it is built, and the start-up requests follow; "window shown" for the
// minimal program, once it has let its first paint run). Runs both alternately, prints the
// medians and the ratio (goal: at most 1.5).
//
//   bench_startup [runs]      (default 15)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds from the start of the process to the first output line holding marker; -1 on failure.
double timeToMarker(const QString &program, const QString &home, const QByteArray &marker)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    QByteArray seen;
    double elapsed = -1;
    while (process.waitForReadyRead(30000)) {
        seen += process.readAll();
        if (seen.contains(marker)) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(10000);
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    // A home of its own whose settings send every host to a closed local port.
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("quorvel")));
    QFile ini(home.filePath(QStringLiteral("quorvel/qzm.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    for (const char *key : {"device_services_url", "common_services_url", "download_url", "portal_url", "site_url",
                            "reader_url"})
        ini.write(QByteArray(key) + "=http://127.0.0.1:1\n");
    ini.write("volume_roots=" + home.filePath(QStringLiteral("novolume")).toUtf8() + "\n");
    ini.close();

    QList<double> manager;
    QList<double> minimal;
    // One run of each first, not counted: it loads the libraries into the page cache.
    timeToMarker(QStringLiteral(QZM_MINIMAL_WINDOW), home.path(), "window shown");
    timeToMarker(QStringLiteral(QZM_MANAGER), home.path(), "switchrequest 3");
    for (int i = 0; i < runs; ++i) {
        minimal << timeToMarker(QStringLiteral(QZM_MINIMAL_WINDOW), home.path(), "window shown");
        manager << timeToMarker(QStringLiteral(QZM_MANAGER), home.path(), "switchrequest 3");
    }
    if (manager.contains(-1) || minimal.contains(-1)) {
        std::fprintf(stderr, "a program did not show its window\n");
        return 1;
    }
    const double ratio = median(manager) / median(minimal);
    std::printf("start-up to the window shown and painted, median of %d runs (offscreen)\n", runs);
    std::printf("  minimal Qt widgets program: %8.1f ms\n", median(minimal));
    std::printf("  QuorvelZuManager:           %8.1f ms\n", median(manager));
    std::printf("  ratio: %.2f (goal <= 1.50): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
