// Device volumes laid out for scenario devices, the device's restart played on them, and the
// qzm-sim program itself: its first line, its options and its volume commands.
#include "simdevicerestart.h"
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"
#include "simvolumemaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace SimTest;

namespace {

// An unopenable or missing file reads as an empty array, so the comparisons that follow fail
// instead of the read.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString simProgram()
{
    // The path comes from the QZM_SIM_EXECUTABLE macro, so every process test runs that same
    // program.
    return QStringLiteral(QZM_SIM_EXECUTABLE);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Creates the parent folders first, and is true only when every byte was written.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs a volume command of the program to its end; its exit status, -1 when it does not end.
int runToEnd(QProcess &sim, const QStringList &arguments)
{
    // Waits at most 20 s. A timeout or a crash gives -1, which never matches the expected exit
    // codes 0, 1 or 2.
    sim.start(simProgram(), arguments);
    return sim.waitForFinished(20000) && sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1;
}

// Starts the serving program; its base URL, or empty when its first line does not say it.
QString startServing(QProcess &sim, const QStringList &arguments)
{
    // "--port 0" goes before the caller's arguments and makes the program pick a free port, which
    // only its first line reveals.
    sim.start(simProgram(), QStringList{ QStringLiteral("--port"), QStringLiteral("0") } + arguments);
    // Waits up to 20 s for one complete line on standard output.
    if (!sim.waitForStarted() || !QTest::qWaitFor([&sim] { return sim.canReadLine(); }, 20000))
        return QString();
    const QString first = QString::fromUtf8(sim.readLine()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:[1-9]\\d*)$")).match(first);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The files of a volume below its root, with their sizes ("maps/FR-1300-x.stm:8192").
QStringList filesOf(const QString &volume)
{
    QStringList files;
    QDirIterator it(volume, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Each entry is the path relative to the root, a colon, then the size in bytes.
        files << QDir(volume).relativeFilePath(file.filePath()) + QLatin1Char(':') + QString::number(file.size());
    }
    // Sorted, so the comparison does not depend on the order the directory iterator walks the
    // folders.
    files.sort();
    return files;
}

} // namespace

class TestSimVolume : public QObject
{
    Q_OBJECT

private slots:
    void volumeOfEachDevice_data()
    {
        QTest::addColumn<QString>("imei");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("map");
        // An empty IMEI picks the first device. Each row gives the exact zu/zu.vq line, the single
        // program archive and the single map file that device's volume must hold.
        QTest::newRow("first device by default")
            << QString() << "ICCID=89331503190000123451;IMSI=208150300012345;IMEI=356938035643809;BUILD=230020;SDSIZE=2"
            << "Cx_u_230020.tar" << "FR-1200-x.stm";
        QTest::newRow("old program build")
            << "356938035643810" << "ICCID=89331503190000123452;IMSI=208150300012346;IMEI=356938035643810;BUILD=191892;SDSIZE=1"
            << "Cx_u_191892.tar" << "FR-1100-x.stm";
        QTest::newRow("PELKO")
            << "356938035643811" << "ICCID=89331503190000123453;IMSI=208150300012347;IMEI=356938035643811;BUILD=230100;SDSIZE=4"
            << "Cx_u_230100.tar" << "FR-1300-x.stm";
    }

    void volumeOfEachDevice()
    {
        QFETCH(QString, imei);
        QFETCH(QString, identity);
        QFETCH(QString, archive);
        QFETCH(QString, map);
        QTemporaryDir dir;
        SimServer server;
        QString error;
        // The error text is shown when the volume cannot be made.
        QVERIFY2(server.makeVolume(dir.path(), imei, &error), qPrintable(error));

        QCOMPARE(QString::fromUtf8(readFile(dir.filePath(QStringLiteral("zu/zu.vq")))), identity + QLatin1Char('\n'));
        QVERIFY(QFileInfo(dir.filePath(archive)).size() > 0);
        // The pattern must match exactly one archive, so no archive of another build is laid out
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList({ QStringLiteral("Cx_u_*.tar") }), QStringList{ archive });
        QCOMPARE(QDir(dir.filePath(QStringLiteral("maps"))).entryList(QDir::Files), QStringList{ map });

        // Trimming drops the final newline so that split gives no empty last entry.
        const QList<QByteArray> lines = readFile(dir.filePath(QStringLiteral("poi.vq"))).trimmed().split('\n');
        QVERIFY(lines.size() >= 2);
        for (const QByteArray &line : lines) {
            QVERIFY(line.startsWith("TYPE=POI;"));
            QVERIFY(line.contains(";LAT=") && line.contains(";LON=") && line.contains(";FIX_SEC="));
        }
    }

    void volumeFromScenarioValues()
    {
        SimScenario scenario;
        QString error;
        // map_file names the file under maps/, and poi_lines holds a comma-separated line that
        // differs from the default semicolon form.
        QVERIFY2(scenario.loadJson(R"({"devices":[{"imei":"42","device_id":7,"iccid":"I","imsi":"S",
            "volume":{"build":15600,"map_build":0,"map_file":"FR-77-p.bin","sdsize":8,
                      "poi_lines":["TYPE=POI,FIX_SEC=1,LAT=1.5,LON=2.5"]}}]})", &error), qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(SimVolumeMaker::make(dir.path(), scenario, QStringLiteral("42"), &error));
        // The identity line is built from the scenario's iccid, imsi, imei, volume build and
        // sdsize fields, in that order.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("zu/zu.vq"))), QByteArray("ICCID=I;IMSI=S;IMEI=42;BUILD=15600;SDSIZE=8\n"));
        // The POI line comes out byte for byte, commas included, followed by one newline.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("poi.vq"))), QByteArray("TYPE=POI,FIX_SEC=1,LAT=1.5,LON=2.5\n"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("maps/FR-77-p.bin"))));
    }

    void volumeRefusals_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("imei");
        // An IMEI absent from the default scenario, a scenario with no devices, and a map name
        // that climbs out of maps/.
        QTest::newRow("unknown IMEI") << SimScenario::builtInDefaultJson() << "1";
        QTest::newRow("no device") << QByteArray("{}") << "";
        QTest::newRow("map file name leaving maps/")
            << QByteArray(R"({"devices":[{"imei":"42","device_id":7,"volume":{"map_file":"../FR-1-x.stm"}}]})") << "42";
    }

    void volumeRefusals()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, imei);
        SimScenario state;
        QString error;
        QVERIFY(state.loadJson(scenario, &error));
        QTemporaryDir dir;
        // The target folder "vol" does not exist yet; making it must fail and give a reason.
        QVERIFY(!SimVolumeMaker::make(dir.filePath(QStringLiteral("vol")), state, imei, &error));
        QVERIFY(!error.isEmpty());
        // Checks that no FR-1-x.stm was written at the temporary folder's root.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("FR-1-x.stm"))));
    }

    void restartInstallsTheCopiedProgram_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("installed");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("said");
        // Columns: the zu/zu.vq written first, the files laid out as "name:size", the zu/zu.vq
        // expected after the restart, the files expected to remain apart from zu/zu.vq, and a text
        // the change lines must contain.
        const QByteArray old = "ICCID=89331503190000123452;IMSI=208150300012346;IMEI=356938035643810;BUILD=191892;SDSIZE=1\n";
        QTest::newRow("a copied scenario package")
            << old << strings({ "Cx_u_230100.tar:2500000", "maps/FR-1100-x.stm:8192" })
            << QByteArray("ICCID=89331503190000123452;IMSI=208150300012346;IMEI=356938035643810;BUILD=230100;SDSIZE=1\n")
            << strings({ "Cx_u_230100.tar:2500000", "maps/FR-1100-x.stm:8192" })
            << "Cx_u_230100.tar installed: BUILD 191892 -> 230100 in zu/zu.vq";
        QTest::newRow("the package of the other type letter")
            << old << strings({ "Cx_u_230100x.tar:2400000" }) << QByteArray(old).replace("191892", "230100")
            << strings({ "Cx_u_230100x.tar:2400000" }) << "BUILD 191892 -> 230100";
        // The row expects the default scenario's size of 2500000 bytes, so 2499999 bytes leave the
        // build at 191892 and the archive in place.
        QTest::newRow("a package one byte short stays uninstalled")
            << old << strings({ "Cx_u_230100.tar:2499999" }) << old << strings({ "Cx_u_230100.tar:2499999" })
            << "Cx_u_230100.tar holds 2499999 of its 2500000 bytes: not installed";
        // A build missing from the scenario is taken from the archive name: Cx_u_230150x.tar gives
        // 230150.
        QTest::newRow("an archive outside the scenario: the build of its name")
            << old << strings({ "Cx_u_230150x.tar:4096" }) << QByteArray(old).replace("191892", "230150")
            << strings({ "Cx_u_230150x.tar:4096" }) << "BUILD 191892 -> 230150";
        QTest::newRow("the highest of several archives")
            << old << strings({ "Cx_u_191892.tar:4096", "Cx_u_230100.tar:2500000" })
            << QByteArray(old).replace("191892", "230100")
            << strings({ "Cx_u_191892.tar:4096", "Cx_u_230100.tar:2500000" }) << "BUILD 191892 -> 230100";
        QTest::newRow("the preparation file goes, the installed program stays")
            << QByteArray("IMEI=1;BUILD=1259\n") << strings({ "Cx_u_1259.tar:4096", "Cx_e_appstop.tar:10240" })
            << QByteArray("IMEI=1;BUILD=1259\n") << strings({ "Cx_u_1259.tar:4096" }) << "Cx_e_appstop.tar removed";
        QTest::newRow("nothing copied: nothing changes")
            << old << strings({ "Cx_u_191892.tar:4096" }) << old << strings({ "Cx_u_191892.tar:4096" })
            << "nothing to install: BUILD 191892";
        // Every BUILD entry is rewritten, the comma separators stay, and the CRLF and the second
        // line are kept unchanged.
        QTest::newRow("commas, every BUILD entry and the following lines kept")
            << QByteArray("ICCID=8,BUILD=1,IMEI=2,BUILD=191892\r\nsecond line\n")
            << strings({ "Cx_u_230100.tar:2500000" })
            << QByteArray("ICCID=8,BUILD=230100,IMEI=2,BUILD=230100\r\nsecond line\n")
            << strings({ "Cx_u_230100.tar:2500000" }) << "BUILD 191892 -> 230100";
        // With no BUILD entry the row expects ";BUILD=230100" appended with no newline, and the
        // old build reported as -1.
        QTest::newRow("no BUILD entry yet")
            << QByteArray("ICCID=8;IMEI=2") << strings({ "Cx_u_230100.tar:2500000" })
            << QByteArray("ICCID=8;IMEI=2;BUILD=230100") << strings({ "Cx_u_230100.tar:2500000" })
            << "BUILD -1 -> 230100";
    }

    void restartInstallsTheCopiedProgram()
    {
        QFETCH(QByteArray, identity);
        QFETCH(QStringList, files);
        QFETCH(QByteArray, installed);
        QFETCH(QStringList, left);
        QFETCH(QString, said);
        QTemporaryDir volume;
        QVERIFY(writeFile(volume.filePath(QStringLiteral("zu/zu.vq")), identity));
        for (const QString &file : std::as_const(files)) {
            const QString name = file.section(QLatin1Char(':'), 0, 0);
            // Each file holds as many 'z' bytes as the number after the colon, so only its size
            // and name matter.
            QVERIFY(writeFile(volume.filePath(name), QByteArray(file.section(QLatin1Char(':'), 1).toInt(), 'z')));
        }
        SimScenario scenario;
        QString error;
        // The built-in scenario supplies the package sizes the rows compare against, such as
        // 2500000 bytes for Cx_u_230100.tar.
        QVERIFY(scenario.loadJson(SimScenario::builtInDefaultJson(), &error));

        QStringList changes;
        QVERIFY2(SimDeviceRestart::play(volume.path(), scenario, &changes, &error), qPrintable(error));
        QCOMPARE(readFile(volume.filePath(QStringLiteral("zu/zu.vq"))), installed);
        // zu/zu.vq always remains, at the size of the expected bytes, so it is added here rather
        // than repeated in every row.
        left << QStringLiteral("zu/zu.vq:%1").arg(installed.size());
        left.sort();
        QCOMPARE(filesOf(volume.path()), left);
        // On failure the message shows every change line, not just the expected text.
        QVERIFY2(changes.join(QLatin1Char('\n')).contains(said), qPrintable(changes.join(QLatin1Char('\n'))));
    }

    void restartRefusesAFolderWithoutIdentity()
    {
        QTemporaryDir volume;
        QVERIFY(writeFile(volume.filePath(QStringLiteral("Cx_e_appstop.tar")), "stop"));
        SimScenario scenario;
        QStringList changes;
        QString error;
        // A folder with no zu/zu.vq is refused even though it holds a preparation file.
        QVERIFY(!SimDeviceRestart::play(volume.path(), scenario, &changes, &error));
        QVERIFY2(error.contains(QStringLiteral("no device volume")), qPrintable(error));
        // The refusal leaves the folder untouched: the 4-byte "stop" file is still there.
        QCOMPARE(filesOf(volume.path()), QStringList{ QStringLiteral("Cx_e_appstop.tar:4") });
    }

    void programServesAndLogs()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.jsonl"));
        const QString pub = dir.filePath(QStringLiteral("pub.pem"));
        QProcess sim;
        // Two faults: the GetCountries SOAP method answers error code E_9, and the path
        // /Cx_e_appstop.tar answers HTTP 503.
        const QString base = startServing(sim, { QStringLiteral("--log"), log,
                                                 QStringLiteral("--fault"), QStringLiteral("GetCountries:error=E_9@1"),
                                                 QStringLiteral("--fault"), QStringLiteral("/Cx_e_appstop.tar:http=503"),
                                                 QStringLiteral("--pubkey-out"), pub, QStringLiteral("--scenario"),
                                                 QStringLiteral(QZM_SIM_SCENARIO_DIR "/default.json") });
        QVERIFY(!base.isEmpty());

        QNetworkAccessManager nam;
        const Reply faulted = post(nam, QUrl(base + deviceServices()),
                                   envelope(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2)));
        QCOMPARE(text(faulted.body, QStringLiteral("code")), QStringLiteral("E_9"));
        QCOMPARE(get(nam, QUrl(base + QStringLiteral("/Cx_e_appstop.tar"))).status, 503);
        // An unfaulted package part is served in full, and part02 of build 230100 is expected to
        // be 500000 bytes.
        QCOMPARE(get(nam, QUrl(base + QStringLiteral("/downloads/program/p/230100/part02"))).body.size(), 500000);

        const QList<QByteArray> lines = readFile(log).trimmed().split('\n');
        // One log line for each of the three requests, the faulted ones included.
        QCOMPARE(lines.size(), 3);
        const QJsonObject record = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(record.value(QStringLiteral("soapMethod")).toString(), QStringLiteral("GetCountries"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), deviceServices());
        QVERIFY(readFile(pub).startsWith("-----BEGIN PUBLIC KEY-----"));

        // The serving program runs until it is stopped, so it is killed and reaped here.
        sim.kill();
        sim.waitForFinished();
    }

    void programRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Rows expect exit code 2 for a malformed option or missing argument, and 1 when a
        // well-formed request cannot be carried out.
        QTest::newRow("bad fault") << strings({ "--fault", "GetPois:explode" }) << 2 << "unknown kind";
        QTest::newRow("bad port") << strings({ "--port", "70000" }) << 2 << "bad port";
        QTest::newRow("unknown command") << strings({ "serve-all" }) << 2 << "unknown command";
        QTest::newRow("missing scenario") << strings({ "--scenario", "/nonexistent/s.json" }) << 1 << "cannot read";
        QTest::newRow("make-volume without folder") << strings({ "make-volume" }) << 2 << "usage";
        QTest::newRow("make-volume, unknown device") << strings({ "make-volume", "vol", "--imei", "0" })
                                                     << 1 << "no device with IMEI 0";
        QTest::newRow("restart-device without folder") << strings({ "restart-device" }) << 2 << "usage";
        QTest::newRow("restart-device, no device volume") << strings({ "restart-device", "vol" }) << 1
                                                          << "no device volume";
    }

    void programRefusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess sim;
        // Running in an empty temporary folder lets the check below see whether a relative "vol"
        // was created.
        sim.setWorkingDirectory(dir.path());
        QCOMPARE(runToEnd(sim, arguments), exitCode);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vol"))));
        QVERIFY2(QString::fromUtf8(sim.readAllStandardError()).contains(message), qPrintable(message));
        // Errors go only to standard error, and nothing is printed on standard output.
        QVERIFY(sim.readAllStandardOutput().isEmpty());
    }

    void programMakesAVolume()
    {
        QTemporaryDir dir;
        const QString volume = dir.filePath(QStringLiteral("vol"));
        QProcess sim;
        QCOMPARE(runToEnd(sim, { QStringLiteral("make-volume"), volume, QStringLiteral("--imei"),
                                 QStringLiteral("356938035643811") }),
                 0);
        // The PELKO device's volume carries build 230100 in its identity line, as the in-process
        // table above expects.
        QVERIFY(readFile(volume + QStringLiteral("/zu/zu.vq")).contains("IMEI=356938035643811;BUILD=230100"));
        QVERIFY(QFile::exists(volume + QStringLiteral("/Cx_u_230100.tar")));
        QVERIFY(QFile::exists(volume + QStringLiteral("/maps/FR-1300-x.stm")));
    }

    // The demo's way through an update: a volume laid out, the new program and the preparation
    // file copied onto it, then the device's restart.
    void programRestartsADevice()
    {
        QTemporaryDir dir;
        const QString volume = dir.filePath(QStringLiteral("vol"));
        QProcess sim;
        QCOMPARE(runToEnd(sim, { QStringLiteral("make-volume"), volume, QStringLiteral("--imei"),
                                 QStringLiteral("356938035643810") }),
                 0);
        // Leaves the new archive as the only program archive on the volume, as a device holds
        // after the copy.
        QVERIFY(QFile::remove(volume + QStringLiteral("/Cx_u_191892.tar")));
        SimServer server;
        // The package the server offers for letter "x" and resource "program" becomes the copied
        // Cx_u_230100x.tar.
        QVERIFY(writeFile(volume + QStringLiteral("/Cx_u_230100x.tar"),
                          server.packageBytes(QStringLiteral("x"), QStringLiteral("program"))));
        QVERIFY(writeFile(volume + QStringLiteral("/Cx_e_appstop.tar"), server.appStopBytes()));

        QCOMPARE(runToEnd(sim, { QStringLiteral("restart-device"), volume }), 0);
        // Exactly two lines in this order: the install comes before the removal of the preparation
        // file.
        QCOMPARE(QString::fromUtf8(sim.readAllStandardOutput()),
                 QStringLiteral("Cx_u_230100x.tar installed: BUILD 191892 -> 230100 in zu/zu.vq\n"
                                "Cx_e_appstop.tar removed\n"));
        QCOMPARE(readFile(volume + QStringLiteral("/zu/zu.vq")),
                 QByteArray("ICCID=89331503190000123452;IMSI=208150300012346;IMEI=356938035643810;BUILD=230100;SDSIZE=1\n"));
        QVERIFY(!QFile::exists(volume + QStringLiteral("/Cx_e_appstop.tar")));
    }

    void programCardSpeed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("slow");
        // The default scenario reports the card as slow ("1"), and --fast-cards forces "0".
        QTest::newRow("as the scenario says") << QStringList() << "1";
        QTest::newRow("--fast-cards") << strings({ "--fast-cards" }) << "0";
    }

    void programCardSpeed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, slow);
        QProcess sim;
        const QString base = startServing(sim, arguments);
        QVERIFY(!base.isEmpty());
        QNetworkAccessManager nam;
        // Asks for the status of the 356938035643810 device with an empty ICCID and device_id 0;
        // sdcard_slow is read from the answer.
        const Reply status = post(nam, QUrl(base + deviceServices()),
                                  envelope(QStringLiteral("GetDeviceStatusAndType"),
                                           str(QStringLiteral("imei"), QStringLiteral("356938035643810"))
                                               + str(QStringLiteral("iccid"), QString()) + num(QStringLiteral("device_id"), 0)
                                               + num(QStringLiteral("lang_id"), 2)));
        QCOMPARE(status.status, 200);
        QCOMPARE(text(status.body, QStringLiteral("sdcard_slow")), slow);
        sim.kill();
        sim.waitForFinished();
    }
};

// QTEST_MAIN builds the main function that runs every private slot above as a test.
QTEST_MAIN(TestSimVolume)
#include "tst_simvolume.moc"
