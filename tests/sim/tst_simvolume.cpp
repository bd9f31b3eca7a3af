// Device volumes laid out for scenario devices, and the qzm-sim program
// itself: its first line, its options and its make-volume command.
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"
#include "simvolumemaker.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace SimTest;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString simProgram()
{
    return QStringLiteral(QZM_SIM_EXECUTABLE);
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
        QVERIFY2(server.makeVolume(dir.path(), imei, &error), qPrintable(error));

        QCOMPARE(QString::fromUtf8(readFile(dir.filePath(QStringLiteral("zu/zu.vq")))), identity + QLatin1Char('\n'));
        QVERIFY(QFileInfo(dir.filePath(archive)).size() > 0);
        QCOMPARE(QDir(dir.path()).entryList({ QStringLiteral("Cx_u_*.tar") }), QStringList{ archive });
        QCOMPARE(QDir(dir.filePath(QStringLiteral("maps"))).entryList(QDir::Files), QStringList{ map });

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
        QVERIFY2(scenario.loadJson(R"({"devices":[{"imei":"42","device_id":7,"iccid":"I","imsi":"S",
            "volume":{"build":15600,"map_build":0,"map_file":"FR-77-p.bin","sdsize":8,
                      "poi_lines":["TYPE=POI,FIX_SEC=1,LAT=1.5,LON=2.5"]}}]})", &error), qPrintable(error));
        QTemporaryDir dir;
        QVERIFY(SimVolumeMaker::make(dir.path(), scenario, QStringLiteral("42"), &error));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("zu/zu.vq"))), QByteArray("ICCID=I;IMSI=S;IMEI=42;BUILD=15600;SDSIZE=8\n"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("poi.vq"))), QByteArray("TYPE=POI,FIX_SEC=1,LAT=1.5,LON=2.5\n"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("maps/FR-77-p.bin"))));
    }

    void volumeRefusals_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("imei");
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
        QVERIFY(!SimVolumeMaker::make(dir.filePath(QStringLiteral("vol")), state, imei, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("FR-1-x.stm"))));
    }

    void programServesAndLogs()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.jsonl"));
        const QString pub = dir.filePath(QStringLiteral("pub.pem"));
        QProcess sim;
        sim.start(simProgram(), { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), log,
                                  QStringLiteral("--fault"), QStringLiteral("GetCountries:error=E_9@1"),
                                  QStringLiteral("--fault"), QStringLiteral("/Cx_e_appstop.tar:http=503"),
                                  QStringLiteral("--pubkey-out"), pub, QStringLiteral("--scenario"),
                                  QStringLiteral(QZM_SIM_SCENARIO_DIR "/default.json") });
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 20000);
        const QString first = QString::fromUtf8(sim.readLine()).trimmed();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(first);
        QVERIFY2(m.hasMatch(), qPrintable(first));
        const QString base = QStringLiteral("http://127.0.0.1:") + m.captured(1);
        QVERIFY(m.captured(1).toInt() > 0);

        QNetworkAccessManager nam;
        const Reply faulted = post(nam, QUrl(base + deviceServices()),
                                   envelope(QStringLiteral("GetCountries"), num(QStringLiteral("lang_id"), 2)));
        QCOMPARE(text(faulted.body, QStringLiteral("code")), QStringLiteral("E_9"));
        QCOMPARE(get(nam, QUrl(base + QStringLiteral("/Cx_e_appstop.tar"))).status, 503);
        QCOMPARE(get(nam, QUrl(base + QStringLiteral("/downloads/program/p/230100/part02"))).body.size(), 500000);

        const QList<QByteArray> lines = readFile(log).trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        const QJsonObject record = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(record.value(QStringLiteral("soapMethod")).toString(), QStringLiteral("GetCountries"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), deviceServices());
        QVERIFY(readFile(pub).startsWith("-----BEGIN PUBLIC KEY-----"));

        sim.kill();
        sim.waitForFinished();
    }

    void programRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad fault") << strings({ "--fault", "GetPois:explode" }) << 2 << "unknown kind";
        QTest::newRow("bad port") << strings({ "--port", "70000" }) << 2 << "bad port";
        QTest::newRow("unknown command") << strings({ "serve-all" }) << 2 << "unknown command";
        QTest::newRow("missing scenario") << strings({ "--scenario", "/nonexistent/s.json" }) << 1 << "cannot read";
        QTest::newRow("make-volume without folder") << strings({ "make-volume" }) << 2 << "usage";
        QTest::newRow("make-volume, unknown device") << strings({ "make-volume", "vol", "--imei", "0" })
                                                     << 1 << "no device with IMEI 0";
    }

    void programRefusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess sim;
        sim.setWorkingDirectory(dir.path());
        sim.start(simProgram(), arguments);
        QVERIFY(sim.waitForFinished(20000));
        QCOMPARE(sim.exitCode(), exitCode);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vol"))));
        QVERIFY2(QString::fromUtf8(sim.readAllStandardError()).contains(message), qPrintable(message));
        QVERIFY(sim.readAllStandardOutput().isEmpty());
    }

    void programMakesAVolume()
    {
        QTemporaryDir dir;
        const QString volume = dir.filePath(QStringLiteral("vol"));
        QProcess sim;
        sim.start(simProgram(), { QStringLiteral("make-volume"), volume, QStringLiteral("--imei"),
                                  QStringLiteral("356938035643811") });
        QVERIFY(sim.waitForFinished(20000));
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(readFile(volume + QStringLiteral("/zu/zu.vq")).contains("IMEI=356938035643811;BUILD=230100"));
        QVERIFY(QFile::exists(volume + QStringLiteral("/Cx_u_230100.tar")));
        QVERIFY(QFile::exists(volume + QStringLiteral("/maps/FR-1300-x.stm")));
    }
};

QTEST_MAIN(TestSimVolume)
#include "tst_simvolume.moc"
