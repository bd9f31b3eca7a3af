// Devices plugged in and pulled out while the manager rests: a FAT card mounted on a
// configured volume root is detected without a click, pulling it out brings back the page of
// a device not found, and nothing starts while the owner or the workflow is busy.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "fatvolume.h"
#include "ui/devicemanager.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestHotPlug : public QObject
{
    Q_OBJECT

private slots:
    void pluggedInAndPulledOut();
    void nothingWhileBusy_data();
    void nothingWhileBusy();
    void twoStepUpdateFollowsItsDevice();
};

namespace {

// The time the requirement gives for a plugged-in device to be detected.
constexpr int detectedWithinMs = 3000;

const QString freeImei = QStringLiteral("356938035643810");

// Lays out the default device (or the device imei, unregistered, on build 191892).
void layOutDevice(FixtureVolume &volume, const QString &imei = DetectionHarness::imei())
{
    const bool registered = imei == DetectionHarness::imei();
    volume.withIdentity(DetectionHarness::identity(registered ? DetectionHarness::iccid()
                                                              : QStringLiteral("89331503190000123452"),
                                                   imei, registered ? 230020 : 191892))
        .withProgramArchive(registered ? QStringLiteral("Cx_u_230020.tar") : QStringLiteral("Cx_u_191892.tar"), 4000);
}

} // namespace

void TestHotPlug::pluggedInAndPulledOut()
{
    QTemporaryDir folder;
    FatVolume card;
    if (!card.isMounted())
        QSKIP(qPrintable(card.failure()));
    {
        FixtureVolume onCard(card.path());
        layOutDevice(onCard);
    }
    QVERIFY(card.unmount());

    // The configured volume root is an empty folder: the manager rests without a device.
    const QString root = folder.filePath(QStringLiteral("TESSALIS"));
    DetectionHarness harness(root);
    QVERIFY(harness.start(card.platform({ root })));
    DeviceManager *window = harness.window();
    window->watchVolumes();
    QCOMPARE(harness.driver().currentPage(), QStringLiteral("page_detection"));
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_lancerDetection")));

    // Plugged in: the card is mounted on the root, and found without a click.
    QVERIFY2(card.mount(root), qPrintable(card.failure()));
    QTRY_VERIFY_WITH_TIMEOUT(appContext().device->volumeRoot == root, detectedWithinMs);
    QVERIFY(harness.waitUntilResting());
    QCOMPARE(appContext().device->imei, DetectionHarness::imei());
    QCOMPARE(harness.driver().currentPage(), QStringLiteral("page_device"));
    QVERIFY(harness.driver().text(QStringLiteral("l_titrePageDevice")).contains(DetectionHarness::imei()));
    QCOMPARE(harness.calls(QStringLiteral("GetDeviceStatusAndType")).size(), 1);

    // Pulled out: the page of a device not found.
    QVERIFY(card.unmount());
    QTRY_COMPARE_WITH_TIMEOUT(harness.driver().currentPage(), QStringLiteral("page_detection"), detectedWithinMs);
    QVERIFY(appContext().device->volumeRoot.isEmpty());
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_lancerDetection")));

    // And back again.
    QVERIFY2(card.mount(root), qPrintable(card.failure()));
    QTRY_VERIFY_WITH_TIMEOUT(appContext().device->volumeRoot == root, detectedWithinMs);
    QVERIFY(harness.waitUntilResting());
}

void TestHotPlug::nothingWhileBusy_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("download") << QStringLiteral("download");
    QTest::newRow("registration form") << QStringLiteral("registration");
}

void TestHotPlug::nothingWhileBusy()
{
    QFETCH(QString, busy);
    const bool registration = busy == QLatin1String("registration");

    // Two configured roots: the device detected on the first, another one plugged on the second.
    QTemporaryDir folder;
    const QString second = folder.filePath(QStringLiteral("SECOND"));
    DetectionHarness harness(folder.filePath(QStringLiteral("FIRST")));
    layOutDevice(harness.volume(), registration ? freeImei : DetectionHarness::imei());
    if (!registration)
        QVERIFY(harness.sim().addFault(QStringLiteral("/downloads/*:rate=300000")));
    QVERIFY(harness.start(std::make_unique<FixedRootsPlatform>(QStringList{ harness.volume().root(), second })));
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    DeviceManager *window = harness.window();
    window->watchVolumes();
    const int statusRequests = int(harness.calls(QStringLiteral("GetDeviceStatusAndType")).size());
    QCOMPARE(statusRequests, 1);

    QLineEdit *identifier = harness.driver().control<QLineEdit>(QStringLiteral("edit_identifier"));
    if (registration) {
        // The owner types in the registration form.
        QCOMPARE(harness.driver().currentPage(), QStringLiteral("page_enregistrement"));
        identifier->setFocus();
        QTest::keyClicks(identifier, QStringLiteral("paul.mar"));
    } else {
        harness.driver().click(QStringLiteral("b_miseAJourProgram"));
        QTRY_VERIFY(appContext().workflow->pendingRequest > 0);
    }
    FixtureVolume other(second);
    layOutDevice(other, registration ? DetectionHarness::imei() : freeImei);
    // Time for the notices to arrive and settle, and for a detection to start if it would.
    QTest::qWait(detectedWithinMs);
    QCOMPARE(int(harness.calls(QStringLiteral("GetDeviceStatusAndType")).size()), statusRequests);
    QCOMPARE(appContext().device->volumeRoot, harness.volume().root());
    if (registration) {
        QCOMPARE(harness.driver().currentPage(), QStringLiteral("page_enregistrement"));
        QCOMPARE(identifier->text(), QStringLiteral("paul.mar"));
        return;
    }
    QCOMPARE(appContext().workflow->phase, 3);
    // The other device goes before the update ends; the update completes on the first.
    QVERIFY(QDir(second).removeRecursively());
    QVERIFY(harness.waitUntilResting(120000));
    QVERIFY(harness.volume().exists(QStringLiteral("Cx_u_230100.tar")));
}

void TestHotPlug::twoStepUpdateFollowsItsDevice()
{
    // The device of program 1259 is prepared, ejected, and comes back on another volume.
    QTemporaryDir folder;
    const QString second = folder.filePath(QStringLiteral("SECOND"));
    DetectionHarness harness(folder.filePath(QStringLiteral("FIRST")));
    const QString first = harness.volume().root();
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 1259))
        .withProgramArchive(QStringLiteral("Cx_u_1259.tar"), 4000);
    harness.extraIni = QStringLiteral("download_url=%1\n").arg(harness.sim().baseUrl().toString());
    QVERIFY(harness.start(std::make_unique<FixedRootsPlatform>(QStringList{ first, second })));
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    harness.driver().click(QStringLiteral("b_miseAJourProgram"));
    QTRY_VERIFY_WITH_TIMEOUT(harness.driver().isEnabled(QStringLiteral("b_continuer")), 20000);
    DeviceManager *window = harness.window();
    window->watchVolumes();
    QVERIFY(!harness.driver().isEnabled(QStringLiteral("b_quitter")));

    QVERIFY(QDir().rename(first, second));
    QTRY_VERIFY_WITH_TIMEOUT(appContext().device->volumeRoot == second, detectedWithinMs);
    // Still waiting for the owner, who confirms: the program goes to the device where it is.
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_continuer")));
    QVERIFY(!harness.driver().isEnabled(QStringLiteral("b_quitter")));
    harness.driver().click(QStringLiteral("b_continuer"));
    QVERIFY(harness.waitUntilResting());
    QCOMPARE(FixtureVolume(second).readFile(QStringLiteral("Cx_u_230100.tar")),
             harness.sim().packageBytes(QStringLiteral("p"), QStringLiteral("program")));
    QVERIFY(!QFileInfo::exists(first));
}

QTEST_MAIN(TestHotPlug)
#include "tst_hotplug.moc"
