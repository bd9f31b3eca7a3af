// qzm-sim: the maker's services and download host, simulated on 127.0.0.1.
#include "simdevicerestart.h"
#include "simscenario.h"
#include "simserver.h"
#include "simvolumemaker.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Prints to stderr with the program name in front and returns the status, so callers can return
// fail(...) as their exit code. Status 2 marks usage errors and 1 everything else.
int fail(const QString &text, int status = 1)
{
    std::fprintf(stderr, "qzm-sim: %s\n", qPrintable(text));
    return status;
}

// The scenario of --scenario, or the built-in one.
bool loadScenario(const QCommandLineParser &parser, SimScenario *scenario, QString *error)
{
    // The built-in JSON is used unless --scenario names a file. A file that cannot be opened fails
    // before any parsing.
    QByteArray json = SimScenario::builtInDefaultJson();
    if (parser.isSet(QStringLiteral("scenario"))) {
        QFile file(parser.value(QStringLiteral("scenario")));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        json = file.readAll();
    }
    return scenario->loadJson(json, error);
}

// A volume command names one folder and reads the scenario; -1 when both are there, otherwise
// the exit status after the message.
int prepareVolumeCommand(const QCommandLineParser &parser, const QString &usage, SimScenario *scenario)
{
    // The command word itself counts, so "make-volume out" passes. "make-volume" alone, or with
    // two folders, prints the usage and exits with 2.
    if (parser.positionalArguments().size() != 2)
        return fail(QStringLiteral("usage: qzm-sim ") + usage, 2);
    QString error;
    if (!loadScenario(parser, scenario, &error))
        return fail(error);
    // fail() only returns 1 or 2, so -1 tells callers to go on, and any status >= 0 is returned at
    // once.
    return -1;
}

int makeVolume(const QCommandLineParser &parser)
{
    SimScenario scenario;
    if (const int status = prepareVolumeCommand(
            parser, QStringLiteral("make-volume DIR [--scenario FILE] [--imei IMEI]"), &scenario);
        status >= 0)
        return status;
    QString error;
    if (!SimVolumeMaker::make(parser.positionalArguments().at(1), scenario, parser.value(QStringLiteral("imei")),
                              &error))
        return fail(error);
    return 0;
}

int restartDevice(const QCommandLineParser &parser)
{
    SimScenario scenario;
    if (const int status = prepareVolumeCommand(parser, QStringLiteral("restart-device DIR [--scenario FILE]"),
                                                &scenario);
        status >= 0)
        return status;
    QStringList changes;
    QString error;
    if (!SimDeviceRestart::play(parser.positionalArguments().at(1), scenario, &changes, &error))
        return fail(error);
    // Printed only after the whole restart succeeded, one change per line on stdout.
    for (const QString &change : std::as_const(changes))
        std::printf("%s\n", qPrintable(change));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Certificate PDFs need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor, which picks the platform plugin.
    // A QT_QPA_PLATFORM already set by the caller is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzm-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the maker's SOAP services and download host on 127.0.0.1.\n"
        "  qzm-sim [options]                  serve\n"
        "  qzm-sim make-volume DIR [options]  lay out a device volume\n"
        "  qzm-sim restart-device DIR [options]\n"
        "                                     play the device's restart after an update: install\n"
        "                                     the copied program, remove the preparation file"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("make-volume or restart-device, or nothing to serve"),
                                 QStringLiteral("[make-volume DIR | restart-device DIR]"));
    parser.addOptions({
        { QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("N"),
          QStringLiteral("0") },
        { QStringLiteral("scenario"), QStringLiteral("JSON scenario (default: the built-in one)."),
          QStringLiteral("FILE") },
        { QStringLiteral("log"), QStringLiteral("Append one JSON line per request to FILE."), QStringLiteral("FILE") },
        { QStringLiteral("fault"), QStringLiteral("Inject a fault: TARGET:KIND[=VALUE][@COUNT] (repeatable)."),
          QStringLiteral("RULE") },
        { QStringLiteral("key"), QStringLiteral("Ed25519 private key (PEM) signing the manager package."),
          QStringLiteral("FILE") },
        { QStringLiteral("pubkey-out"), QStringLiteral("Write the signing public key (PEM) to FILE."),
          QStringLiteral("FILE") },
        { QStringLiteral("imei"), QStringLiteral("make-volume: the device to lay out (default: the first)."),
          QStringLiteral("IMEI") },
        { QStringLiteral("fast-cards"),
          QStringLiteral("Answer every device's card as not slow (sdcard_slow 0), whatever the scenario says.") },
    });
    // QCommandLineParser::process() itself prints help or an option error and exits the program.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // Any positional argument selects a command, and only an empty list goes on to serve. An
    // unknown word exits with 2 before any option is acted on.
    if (!positional.isEmpty()) {
        if (positional.first() == QLatin1String("make-volume"))
            return makeVolume(parser);
        if (positional.first() == QLatin1String("restart-device"))
            return restartDevice(parser);
        return fail(QStringLiteral("unknown command \"%1\"").arg(positional.first()), 2);
    }

    bool portOk = false;
    // The default "0" asks for any free port. A non-number or a value above 65535, such as 70000,
    // is a usage error, so the quint16 cast below never truncates.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("bad port \"%1\"").arg(parser.value(QStringLiteral("port"))), 2);

    SimServer server;
    // --fast-cards below edits the devices of whichever scenario is loaded, so it has to come
    // after this load.
    if (parser.isSet(QStringLiteral("scenario")) && !server.loadScenario(parser.value(QStringLiteral("scenario"))))
        return fail(server.errorString());
    if (parser.isSet(QStringLiteral("fast-cards"))) {
        for (SimDevice &device : server.state().devices)
            device.sdcardSlow = false;
    }
    // Rules are added in the order given, and the first one the server refuses ends the program
    // with status 2.
    for (const QString &rule : parser.values(QStringLiteral("fault"))) {
        if (!server.addFault(rule))
            return fail(server.errorString(), 2);
    }
    if (parser.isSet(QStringLiteral("key")) && !server.loadSigningKey(parser.value(QStringLiteral("key"))))
        return fail(server.errorString());
    if (parser.isSet(QStringLiteral("pubkey-out"))) {
        QFile out(parser.value(QStringLiteral("pubkey-out")));
        // Written after --key is loaded, so the file matches the key that signs.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(server.publicKeyPem()) < 0)
            return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    }
    if (parser.isSet(QStringLiteral("log")) && !server.setLogFile(parser.value(QStringLiteral("log"))))
        return fail(server.errorString());
    // Everything is configured before listening, so the first request already sees the scenario,
    // faults, key and log.
    if (!server.start(quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));

    std::printf("listening on %s\n", qPrintable(server.baseUrl().toString()));
    // stdout may be fully buffered when piped, so the line is flushed before the event loop takes
    // over.
    std::fflush(stdout);
    return app.exec();
}
