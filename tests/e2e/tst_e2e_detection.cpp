// The real program against the simulator started as a process: what a detection leaves for
// the owner and the maker to see (requests received, settings written, support log, volume).
#include "fatvolume.h"
#include "managerprocess.h"
#include "simprocess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <memory>

class TestE2eDetection : public QObject
{
    Q_OBJECT

private slots:
    void detection_data();
    void detection();
};

namespace {

constexpr int runTimeoutMs = 60000;
// The trace line of a detection that found no device, once every answer is in.
const QString noDeviceRest = QStringLiteral("Loop for phase 6 step 2 pendingRequest 0 soaprequests 0");

// Every file of a folder with its MD5, to show that a detection changes nothing on the volume.
QMap<QString, QByteArray> volumeDigest(const QString &root)
{
    QMap<QString, QByteArray> digest;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            digest.insert(QDir(root).relativeFilePath(path), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return digest;
}

QString argument(const QJsonObject &request, const QString &name)
{
    for (const QJsonValue &value : request.value(QStringLiteral("arguments")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject().value(QStringLiteral("value")).toString();
    }
    return QString();
}

} // namespace

void TestE2eDetection::detection_data()
{
    QTest::addColumn<QString>("imei");
    QTest::addColumn<QString>("restingLine");
    QTest::addColumn<QString>("iccid");
    QTest::addColumn<bool>("fat");

    // A registered device is shown and its packages checked (the updates offered wait for a
    // click); without a device the engine rests after the scan, having asked the services
    // nothing about a device.
    QTest::newRow("registered device") << QStringLiteral("356938035643809")
                                       << QStringLiteral("Loop for phase 6 step 0 pendingRequest 0 soaprequests 0")
                                       << QStringLiteral("89331503190000123451") << false;
    QTest::newRow("no device") << QString() << noDeviceRest << QString() << false;
    // The device's own file system: a FAT32 card (names without case, no links).
    QTest::newRow("registered device on FAT") << QStringLiteral("356938035643809")
                                              << QStringLiteral("Loop for phase 6 step 0 pendingRequest 0 soaprequests 0")
                                              << QStringLiteral("89331503190000123451") << true;
}

void TestE2eDetection::detection()
{
    QFETCH(QString, imei);
    QFETCH(QString, restingLine);
    QFETCH(QString, iccid);
    QFETCH(bool, fat);
    std::unique_ptr<FatVolume> card;
    if (fat) {
        card = std::make_unique<FatVolume>();
        if (!card->isMounted())
            QSKIP(qPrintable(card->failure()));
    }

    ManagerProcess manager;
    SimProcess sim(manager.makeFolder(QStringLiteral("sim")) + QStringLiteral("/requests.jsonl"));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QString volume = fat ? card->path() : manager.makeFolder(QStringLiteral("volume"));
    if (!imei.isEmpty())
        QVERIFY(SimProcess::makeVolume(volume, imei));
    const QMap<QString, QByteArray> before = volumeDigest(volume);
    manager.writeSettings(sim.baseUrl(), volume);

    QVERIFY(manager.start());
    QTRY_VERIFY_WITH_TIMEOUT(manager.log().contains(restingLine), runTimeoutMs);
    QVERIFY2(manager.isRunning(), qPrintable(manager.errors()));
    manager.kill();

    // The start-up requests, then the device's status when there is a device.
    const QStringList methods = sim.soapMethods();
    QCOMPARE(methods.count(QStringLiteral("GetCountries")), 1);
    QCOMPARE(methods.count(QStringLiteral("GetResourceDetail_lang")), 3);
    QCOMPARE(methods.count(QStringLiteral("GetDeviceStatusAndType")), imei.isEmpty() ? 0 : 1);
    for (const QJsonObject &request : sim.requests()) {
        QCOMPARE(request.value(QStringLiteral("status")).toInt(), 200);
        if (request.value(QStringLiteral("soapMethod")).toString() == QLatin1String("GetDeviceStatusAndType")) {
            QCOMPARE(argument(request, QStringLiteral("imei")), imei);
            QCOMPARE(argument(request, QStringLiteral("iccid")), iccid);
        }
    }
    QVERIFY(sim.downloadPaths().isEmpty());

    // The build that ran is recorded; the volume is as it was.
    QCOMPARE(manager.setting(QStringLiteral("current_build")), QStringLiteral("96"));
    QCOMPARE(manager.setting(QStringLiteral("application_name")), QStringLiteral("QuorvelZuManager"));
    QCOMPARE(volumeDigest(volume), before);
    QVERIFY(!manager.log().contains(QLatin1String("qzm-service-2012")));
}

QTEST_MAIN(TestE2eDetection)
#include "tst_e2e_detection.moc"
