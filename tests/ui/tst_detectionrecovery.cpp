// Detections that cannot go on normally: a status the manager cannot use leaves a new
// detection and the quit button offered, and a device that cannot be identified keeps its
// instructions readable while its mandatory update runs.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "server/adminserver.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

class TestDetectionRecovery : public QObject
{
    Q_OBJECT

private slots:
    void unusableStatusOffersDetection_data();
    void unusableStatusOffersDetection();
    void unidentifiedInstructionsFitAndStay();
};

void TestDetectionRecovery::unusableStatusOffersDetection_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("status look-up in progress") << "?" << utf8("recherche du statut en cours");
    QTest::newRow("unknown letter") << "k" << QStringLiteral("non traité - k");
}

void TestDetectionRecovery::unusableStatusOffersDetection()
{
    QFETCH(QString, status);
    QFETCH(QString, statusText);

    DetectionHarness harness;
    QJsonObject device = DetectionHarness::defaultDevice();
    device.insert(QStringLiteral("status"), status);
    QVERIFY(harness.loadDevice(device));
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020));
    QVERIFY(harness.start());

    // The first detection of a start-up, every button still disabled.
    DeviceManager *window = harness.window();
    window->resetControls();
    appContext().workflow->moveTo(1, 0);
    window->runEngine();
    QVERIFY(DetectionHarness::waitUntilQuiet());

    WindowDriver &driver = harness.driver();
    QCOMPARE(driver.text(QStringLiteral("statutText")), statusText);
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Le statut de votre appareil n'a pas pu être lu.\n"
                  "Vous pouvez relancer la détection avec le bouton \"Lancer la détection\"."));
    QVERIFY(driver.isShown(QStringLiteral("b_lancerDetection")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));

    // The owner can indeed detect again.
    QVERIFY(harness.detect());
    QCOMPARE(harness.calls(QStringLiteral("GetDeviceStatusAndType")).size(), 1);
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
}

void TestDetectionRecovery::unidentifiedInstructionsFitAndStay()
{
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    // No program build and no ICCID: the device is not identified and must be updated.
    harness.volume().withIdentity("IMEI=356938035643809\n");
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    DeviceManager *window = harness.window();
    WindowDriver &driver = harness.driver();
    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(driver.text(QStringLiteral("l_titrePageDevice")),
             utf8("Assistant d'aide à la conduite connecté mais non identifié"));
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8("Mise à jour programme obligatoire"));
    const QString instructions = utf8(
        "Votre Quorvel Tessalis ne peut être identifié.\n"
        "La mise à jour du programme est nécessaire. Elle est automatique. \n"
        "Après chargement, ne fermez pas QuorvelZuManager,\n"
        "éjectez et déconnectez l'appareil sans l'éteindre.\n"
        "Patientez quelques instants, le programme devrait se réinitialiser.\n"
        "Si ce n'est pas le cas, éteignez et rallumez votre appareil.\n"
        "Après le redémarrage complet, reconnectez-le sans l'éteindre.\n"
        "Attendez qu'il soit reconnu, puis cliquez sur 'relancer la détection'");
    QCOMPARE(driver.currentPage(), QStringLiteral("page_texte"));
    QVERIFY(driver.isShown(QStringLiteral("listeTexte")));
    QCOMPARE(driver.text(QStringLiteral("listeTexte")), instructions);
    QVERIFY(!driver.isShown(QStringLiteral("listeTexte2")));

    // Every line fits the width of the text area, and all of them its height.
    QLabel *area = driver.label(QStringLiteral("listeTexte"));
    const QFontMetrics metrics(area->font());
    for (const QString &line : instructions.split(QLatin1Char('\n')))
        QVERIFY2(metrics.horizontalAdvance(line) <= area->contentsRect().width(), qPrintable(line));
    QVERIFY(metrics.lineSpacing() * 8 <= area->contentsRect().height());

    // The update's own texts go to the message line; the instructions stay.
    window->displayMessage(utf8("Copie du programme sur l'appareil"));
    QCOMPARE(driver.text(QStringLiteral("listeTexte")), instructions);
    QVERIFY(driver.isShown(QStringLiteral("listeTexte")));
}

QTEST_MAIN(TestDetectionRecovery)
#include "tst_detectionrecovery.moc"
