// One owner's whole visit, driven through the real window offscreen against the simulated
// services: detection of a new device, registration with a sponsor, transfer of the POIs,
// download and opening of the certificate, with the texts of every page on the way.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

// The visit runs as one slot because each step starts from the page, services state and files the
// step before it left.
class TestOwnerVisit : public QObject
{
    Q_OBJECT

private slots:
    void wholeVisit();
};

namespace {

// The same IMEI goes into the device identity and into the expected page title, and it is the key
// used to read the simulated device and its POIs.
const QString imei = QStringLiteral("356938035643810");

// The scenario's unregistered device, with a compliant program and a certificate waiting.
QByteArray visitScenario()
{
    // The built-in default scenario is the base, and only the device at index 1 is changed.
    QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
    QJsonArray devices = scenario.value(QStringLiteral("devices")).toArray();
    QJsonObject device = devices.at(1).toObject();
    // Program build 230100 is the same as the identity's build, and the archive and map on the
    // volume are named apart from their packages. Together they leave no update to offer.
    device.insert(QStringLiteral("program_build"), 230100);
    device.insert(QStringLiteral("map_build"), 1300);
    device.insert(QStringLiteral("certificate"), QJsonObject{ { QStringLiteral("id"), 5002 } });
    // QJsonObject and QJsonArray are values, so the edited device is put back into the array and
    // the array back into the scenario. Without this the edits would be lost.
    devices.replace(1, device);
    scenario.insert(QStringLiteral("devices"), devices);
    return QJsonDocument(scenario).toJson();
}


} // namespace

void TestOwnerVisit::wholeVisit()
{
    DetectionHarness harness;
    // The scenario must load before the volume is described and the harness started, or the visit
    // would meet the default device.
    QVERIFY(harness.sim().loadScenarioJson(visitScenario()));
    harness.volume()
        .withIdentity(DetectionHarness::identity(QStringLiteral("89331503190000123452"), imei, 230100))
        // The builds the services offer, under other names than their packages: nothing to update.
        .withProgramArchive(QStringLiteral("Cx_u_230099.tar"), 4000)
        .withMapFile(QStringLiteral("FR-1300-x.stm"), 5000)
        .withPoiFile("TYPE=POI;FIX_SEC=1331200000;LAT=48.8566;LON=2.3522;RNAME=Rue A\n"
                     "TYPE=POI;FIX_SEC=1331200100;LAT=45.5;LON=4.8;RNAME=Rue B\n");
    // With updates not held, the workflow goes past the update checks on its own; with nothing
    // newer it stops on the registration page.
    harness.holdUpdates = false;
    QVERIFY(harness.start());
    DeviceManager *window = harness.window();
    WindowDriver &driver = harness.driver();
    QList<QUrl> opened;
    // The window opens files through this hook. Here it only records each URL and reports success,
    // so the test can check that nothing opens before the certificate button (empty list) and
    // exactly one URL after it.
    window->openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };

    // The detection page.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
    QCOMPARE(driver.text(QStringLiteral("label_4")), QStringLiteral("Détection de votre Quorvel Tessalis"));
    QVERIFY(driver.isShown(QStringLiteral("l_detection")));
    QVERIFY(driver.label(QStringLiteral("l_detection"))->text().contains(utf8("1) Allumez l'appareil si il est éteint.")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), utf8("Lancer la détection"));

    // Detection: a device the services know, not registered yet.
    QVERIFY(harness.detect());
    // Each action is followed by waiting for the simulated services' replies to be handled before
    // the page is read.
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(driver.currentPage(), QStringLiteral("page_enregistrement"));
    QCOMPARE(driver.wholeText(QStringLiteral("l_titrePageDevice")),
             utf8("Votre assistant d'aide à la conduite N° %1 a été détecté sur %2").arg(imei, harness.volume().root()));
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8("appareil non enregistré"));
    QCOMPARE(driver.text(QStringLiteral("iccid")), QStringLiteral("89331503190000123452"));
    QCOMPARE(driver.text(QStringLiteral("titreEnregistrement")), QStringLiteral("Enregistrement de votre Quorvel Tessalis"));
    QCOMPARE(driver.text(QStringLiteral("label_identifiants")), QStringLiteral("Veuillez saisir vos identifiants"));
    QCOMPARE(driver.text(QStringLiteral("label")), QStringLiteral("Identifiant de votre parrain"));
    QVERIFY(driver.text(QStringLiteral("l_messages"))
                .startsWith(utf8("Votre appareil doit être enregistré pour pouvoir vous abonner.")));
    QCOMPARE(driver.control<QComboBox>(QStringLiteral("combo_country"))->count(), 4);

    // Registration with a sponsor.
    driver.control<QLineEdit>(QStringLiteral("edit_identifier"))->setText(QStringLiteral("paul.martin"));
    driver.control<QLineEdit>(QStringLiteral("edit_password"))->setText(QStringLiteral("tessalis-test"));
    driver.control<QLineEdit>(QStringLiteral("edit_acquisitionplace"))->setText(QStringLiteral("Lyon"));
    driver.control<QLineEdit>(QStringLiteral("edit_deviceName"))->setText(QStringLiteral("Tessalis de Paul 2"));
    driver.control<QLineEdit>(QStringLiteral("edit_parrain"))->setText(QStringLiteral("parrain01"));
    QVERIFY(driver.isShown(QStringLiteral("b_validerEnregistrement")));
    // The five fields are filled before the validate button is clicked: identifier, password,
    // place, device name and sponsor.
    driver.click(QStringLiteral("b_validerEnregistrement"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Votre parainage a bien été enregistré, cliquez sur le bouton Continuer"));
    QVERIFY(driver.isShown(QStringLiteral("b_continuer")));
    driver.click(QStringLiteral("b_continuer"));
    // Continue sets off more of the workflow than one reply, so the wait is for the visit to rest
    // rather than only for the services to go quiet.
    QVERIFY(harness.waitUntilResting());

    // The device page of the registered, compliant device.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8("enregistré et conforme au Décret n°2012-3 du 4 janvier 2012"));
    QCOMPARE(driver.text(QStringLiteral("deviceName")), QStringLiteral("Tessalis de Paul 2"));
    QCOMPARE(driver.text(QStringLiteral("deviceType")), QStringLiteral("Zu"));
    QVERIFY(harness.sim().device(imei).registered);
    // Registration leaves exactly one movement in the simulated services.
    QCOMPARE(harness.sim().movements().size(), 1);
    QCOMPARE(opened, QList<QUrl>());
    QVERIFY(driver.isEnabled(QStringLiteral("b_pageCertificate")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));

    // The POIs go to the account.
    QVERIFY(driver.isEnabled(QStringLiteral("b_transferPois")));
    driver.click(QStringLiteral("b_transferPois"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("2 points d'intérêt ont été correctement transférés,\n vous pouvez accéder à votre compte sur notre "
                  "site pour visualiser et gérer vos points d'intérêt"));
    // The account now holds two POIs for this IMEI, as many as the volume's POI file listed.
    QCOMPARE(harness.sim().devicePois(imei).size(), 2);

    // The certificate: its page, its download, and opening it.
    driver.click(QStringLiteral("b_pageCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QCOMPARE(driver.currentPage(), QStringLiteral("page_certificate"));
    QCOMPARE(driver.text(QStringLiteral("label_10")), utf8("Certificat de mise en conformité"));
    QVERIFY(driver.label(QStringLiteral("l_certificate"))->text().contains(utf8("N° 5002 a été établi")));
    QVERIFY(driver.text(QStringLiteral("l_messages")).startsWith(QStringLiteral("Attention: ce certificat")));
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The expected file name carries the certificate id 5002 set in the scenario.
    const QString fileName = QStringLiteral("QUORVEL-tessalis-certificat-5002.pdf");
    // The message shows the data folder with native separators, then the file name, each followed
    // by a line break.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Votre certificat a été téléchargé dans le dossier %1\n sous le nom de %2\n")
                 .arg(QDir::toNativeSeparators(harness.dataDir()), fileName));
    QVERIFY(harness.downloaded(fileName));
    QVERIFY(driver.isShown(QStringLiteral("b_openCertificate")));
    driver.click(QStringLiteral("b_openCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The opened URL is built from the data folder, a forward slash and the file name, not from
    // the native path shown in the message.
    QCOMPARE(opened, QList<QUrl>{ QUrl::fromLocalFile(harness.dataDir() + QLatin1Char('/') + fileName) });
    // Opening the certificate brings the window back to the device page, whose message names the
    // folder in quotes.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    QVERIFY(driver.text(QStringLiteral("l_messages"))
                .startsWith(utf8("Votre certificat a été établi et téléchargé dans le dossier \"%1\"")
                                .arg(QDir::toNativeSeparators(harness.dataDir()))));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
}

QTEST_MAIN(TestOwnerVisit)
#include "tst_ownervisit.moc"
