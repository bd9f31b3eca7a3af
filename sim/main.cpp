// qzm-sim: the maker's services and download host, simulated on 127.0.0.1.
#include "simscenario.h"
#include "simserver.h"
#include "simvolumemaker.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(const QString &text, int status = 1)
{
    std::fprintf(stderr, "qzm-sim: %s\n", qPrintable(text));
    return status;
}

int makeVolume(const QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qzm-sim make-volume DIR [--scenario FILE] [--imei IMEI]"), 2);
    SimScenario scenario;
    QString error;
    QByteArray json = SimScenario::builtInDefaultJson();
    if (parser.isSet(QStringLiteral("scenario"))) {
        QFile file(parser.value(QStringLiteral("scenario")));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        json = file.readAll();
    }
    if (!scenario.loadJson(json, &error))
        return fail(error);
    if (!SimVolumeMaker::make(args.at(1), scenario, parser.value(QStringLiteral("imei")), &error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Certificate PDFs need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzm-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the maker's SOAP services and download host on 127.0.0.1.\n"
        "  qzm-sim [options]                  serve\n"
        "  qzm-sim make-volume DIR [options]  lay out a device volume"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("make-volume, or nothing to serve"),
                                 QStringLiteral("[make-volume DIR]"));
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
    });
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        if (positional.first() == QLatin1String("make-volume"))
            return makeVolume(parser);
        return fail(QStringLiteral("unknown command \"%1\"").arg(positional.first()), 2);
    }

    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("bad port \"%1\"").arg(parser.value(QStringLiteral("port"))), 2);

    SimServer server;
    if (parser.isSet(QStringLiteral("scenario")) && !server.loadScenario(parser.value(QStringLiteral("scenario"))))
        return fail(server.errorString());
    for (const QString &rule : parser.values(QStringLiteral("fault"))) {
        if (!server.addFault(rule))
            return fail(server.errorString(), 2);
    }
    if (parser.isSet(QStringLiteral("key")) && !server.loadSigningKey(parser.value(QStringLiteral("key"))))
        return fail(server.errorString());
    if (parser.isSet(QStringLiteral("pubkey-out"))) {
        QFile out(parser.value(QStringLiteral("pubkey-out")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(server.publicKeyPem()) < 0)
            return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    }
    if (parser.isSet(QStringLiteral("log")) && !server.setLogFile(parser.value(QStringLiteral("log"))))
        return fail(server.errorString());
    if (!server.start(quint16(port)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));

    std::printf("listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
