// Real detections against the simulated services, from "Lancer la détection" to the resting
// position: the device page, the unidentified-device pages, every status of the services,
// the type correction by the volume size and the certificate request by program build.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

// Each test sets the simulated device record and the identity file on the volume, starts the
// harness and runs one detection. It then checks the workflow's phase and step, the page shown,
// the window's labels and the service calls the simulator recorded.
class TestDetection : public QObject
{
    Q_OBJECT

private slots:
    void noDevice();
    void registeredDevicePage();
    void identityWithoutIccid();
    void anotherDeviceCarriesOnlyItsOwnIdentity();
    void unidentifiedDevice_data();
    void unidentifiedDevice();
    void statusTable_data();
    void statusTable();
    void typeCorrectedByVolumeSize_data();
    void typeCorrectedByVolumeSize();
    void certificateFromBuild230017_data();
    void certificateFromBuild230017();
};

namespace {

// Status lines shown from build 230017 on, when a certificate is asked for; lower builds show the
// short status word instead, as certificateFromBuild230017 checks.
const char *const decreeRegistered = "enregistré et conforme au Décret n°2012-3 du 4 janvier 2012";
const char *const decreeSuspended = "suspendu - conforme au Décret n°2012-3 du 4 janvier 2012";

QString detectedTitle(const QString &imei, const QString &root)
{
    // The device page's title, with the IMEI and the root of the volume it was found on.
    return utf8("Votre assistant d'aide à la conduite N° %1 a été détecté sur %2").arg(imei, root);
}

// The widget's own visibility flag: a label of a page that is not shown keeps it.
bool flaggedVisible(WindowDriver &driver, const QString &name)
{
    QWidget *widget = driver.control<QWidget>(name);
    // A name with no widget gives false.
    return widget && !widget->isHidden();
}

} // namespace

void TestDetection::noDevice()
{
    DetectionHarness harness;
    // A volume without the identity folder "zu" is not the device.
    harness.volume().withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 100);
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    DeviceManager *window = harness.window();
    WindowDriver &driver = harness.driver();
    QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
    QVERIFY(driver.isShown(QStringLiteral("l_detection")));
    QVERIFY(!driver.isShown(QStringLiteral("l_nouvelleDetection")));
    QCOMPARE(driver.text(QStringLiteral("l_titrePageDevice")), utf8("Aucun assistant d'aide à la conduite connecté"));
    QVERIFY(!flaggedVisible(driver, QStringLiteral("statutLabel")));
    QVERIFY(!flaggedVisible(driver, QStringLiteral("iccidLabel")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    // Without a device the window keeps the default USB picture.
    QCOMPARE(window->usbImage, QStringLiteral("://zu_usb"));
    // No service is asked anything when no device was found.
    QCOMPARE(harness.methods(), QStringList());
}

void TestDetection::registeredDevicePage()
{
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020))
        .withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 4000)
        .withMapFile(QStringLiteral("FR-1200-p.stm"), 5000);
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    DeviceManager *window = harness.window();
    WindowDriver &driver = harness.driver();
    const AppContext &context = appContext();
    // A registered device goes on to the update phase, whose chooser is not built yet.
    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(appContext().workflow->step, 0);
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    // wholeText is used for this title rather than text, and this title is checked against the
    // detected IMEI and the volume's root.
    QCOMPARE(driver.wholeText(QStringLiteral("l_titrePageDevice")),
        detectedTitle(DetectionHarness::imei(), harness.volume().root()));
    QCOMPARE(driver.text(QStringLiteral("iccid")), DetectionHarness::iccid());
    QCOMPARE(driver.text(QStringLiteral("statutText")), utf8(decreeRegistered));
    QVERIFY(driver.isShown(QStringLiteral("statutLabel")));
    QVERIFY(driver.isShown(QStringLiteral("iccidLabel")));
    QCOMPARE(driver.text(QStringLiteral("deviceName")), QStringLiteral("Tessalis de Paul"));
    QVERIFY(driver.isShown(QStringLiteral("deviceName")));
    QVERIFY(driver.isShown(QStringLiteral("l_deviceName")));
    QCOMPARE(driver.text(QStringLiteral("deviceType")), QStringLiteral("Zu"));
    QCOMPARE(window->runImage, QStringLiteral("://zu_run"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_pageCertificate")));
    // The device-type step works from the application's folder.
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());

    // What the services were asked, and with what.
    QCOMPARE(harness.methods(),
        (QStringList { QStringLiteral("GetDeviceStatusAndType"), QStringLiteral("SetBuildNumber"),
            QStringLiteral("GetCertificate_lang") }));
    // The first call carries device_id=0 because the device's id is not known until this answer
    // arrives.
    QCOMPARE(DetectionHarness::arguments(harness.calls(QStringLiteral("GetDeviceStatusAndType")).first()),
        (QStringList { QStringLiteral("imei=356938035643809"), QStringLiteral("iccid=89331503190000123451"),
            QStringLiteral("device_id=0"), QStringLiteral("lang_id=2") }));
    // Later calls carry the id the status answer gave, 1001, and the program build read from the
    // identity.
    QCOMPARE(DetectionHarness::arguments(harness.calls(QStringLiteral("SetBuildNumber")).first()),
        (QStringList { QStringLiteral("device_id=1001"), QStringLiteral("program_build=230020"),
            QStringLiteral("geo_map_build=0"), QStringLiteral("lang_id=2") }));
    // The certificate request carries type 15 and empty identifier, name and email fields.
    QCOMPARE(DetectionHarness::arguments(harness.calls(QStringLiteral("GetCertificate_lang")).first()),
        (QStringList { QStringLiteral("device_id=1001"), QStringLiteral("devicetype=15"), QStringLiteral("identifier="),
            QStringLiteral("name="), QStringLiteral("email="), QStringLiteral("lang_id=2") }));

    // Both packages have a newer build on offer.
    const Resource *program = context.programResource;
    const Resource *map = context.geoMapResource;
    QCOMPARE(program->updateState, int(UpdateAvailable));
    QCOMPARE(program->installedFileName, QStringLiteral("Cx_u_230020.tar"));
    QCOMPARE(program->installedFileSize, qint64(4000));
    QCOMPARE(driver.text(QStringLiteral("l_versionProgramme")),
        utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être installée"));
    QVERIFY(driver.isShown(QStringLiteral("b_miseAJourProgram")));
    QCOMPARE(map->updateState, int(UpdateAvailable));
    QCOMPARE(map->installedBuild, 1200);
    QCOMPARE(driver.text(QStringLiteral("l_versionMap")),
        utf8("Version installée FR-1200-p :\nLa nouvelle version FR-1300 doit être installée"));
    QVERIFY(driver.isShown(QStringLiteral("b_miseAJourGeoMap")));
    // The new map goes to the volume's maps folder and the new program archive to the data
    // directory, each named after the offered build.
    QCOMPARE(map->deviceFile.fileName(), harness.volume().path(QStringLiteral("maps/FR-1300-p.stm")));
    QCOMPARE(program->downloadFile.fileName(), harness.dataDir() + QStringLiteral("/Cx_u_230100.tar"));
    // None is queued: both updates are only offered. Compare unidentifiedDevice, where a mandatory
    // program update leaves at least one pending.
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
}

void TestDetection::identityWithoutIccid()
{
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    // Without ICCID a build above 15599 still identifies the device by its IMEI.
    harness.volume().withIdentity("IMEI=356938035643809;BUILD=230020\n");
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    QCOMPARE(appContext().workflow->phase, 3);
    // Without an ICCID in the identity, the label shows a fixed text in its place.
    QCOMPARE(harness.driver().text(QStringLiteral("iccid")), QStringLiteral("Absent de zu.vq"));
    QCOMPARE(harness.driver().wholeText(QStringLiteral("l_titrePageDevice")),
        detectedTitle(DetectionHarness::imei(), harness.volume().root()));
    const QList<SimRequestRecord> status = harness.calls(QStringLiteral("GetDeviceStatusAndType"));
    QCOMPARE(status.size(), 1);
    // The ICCID argument is still sent, empty, beside the IMEI.
    QCOMPARE(DetectionHarness::argument(status.first(), QStringLiteral("iccid")), QString());
    QCOMPARE(DetectionHarness::argument(status.first(), QStringLiteral("imei")), DetectionHarness::imei());
}

void TestDetection::anotherDeviceCarriesOnlyItsOwnIdentity()
{
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020));
    QVERIFY(harness.start());
    QVERIFY(harness.detect());
    QCOMPARE(harness.driver().text(QStringLiteral("iccid")), DetectionHarness::iccid());

    // The owner connects another device in its place, one whose identity file has no ICCID,
    // and detects it: the services are asked about it with its own numbers, none of the first's.
    harness.window()->connecterAutreAppareil();
    harness.volume().withIdentity("IMEI=356938035643809;BUILD=230020\n");
    QVERIFY(harness.detect());

    const QList<SimRequestRecord> status = harness.calls(QStringLiteral("GetDeviceStatusAndType"));
    // Only one status request is found in the recorded calls at this point, and it carries an
    // empty ICCID: nothing from the first device is reused.
    QCOMPARE(status.size(), 1);
    QCOMPARE(DetectionHarness::arguments(status.first()),
        (QStringList { QStringLiteral("imei=356938035643809"), QStringLiteral("iccid="), QStringLiteral("device_id=0"),
            QStringLiteral("lang_id=2") }));
    QCOMPARE(harness.driver().text(QStringLiteral("iccid")), QStringLiteral("Absent de zu.vq"));
}

void TestDetection::unidentifiedDevice_data()
{
    // Identity bytes written to the volume, the workflow's expected phase and step, the page, the
    // status line and the program's update state.
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<int>("programState");

    // No program build: the program update is mandatory and runs at once.
    // The instructions for the owner are on the text page.
    QTest::newRow("no program installed")
        << QByteArray("IMEI=356938035643809\n") << 3 << 0 << QStringLiteral("page_texte")
        << utf8("Mise à jour programme obligatoire") << int(UpdateMandatory);
    // A blank identity line is handled like an identity with no program build.
    QTest::newRow("empty identity line") << QByteArray("\n") << 3 << 0 << QStringLiteral("page_texte")
                                         << utf8("Mise à jour programme obligatoire") << int(UpdateMandatory);
    // A program is there: the owner is told how to reset the device.
    QTest::newRow("program 15599 with IMEI only")
        << QByteArray("IMEI=356938035643809;BUILD=15599\n") << 6 << 4 << QStringLiteral("page_texte")
        << utf8("numéro de série non trouvé") << int(UpdateAvailable);
    QTest::newRow("program 230020 without numbers")
        << QByteArray("BUILD=230020\n") << 6 << 4 << QStringLiteral("page_texte") << utf8("numéro de série non trouvé")
        << int(UpdateAvailable);
}

void TestDetection::unidentifiedDevice()
{
    QFETCH(QByteArray, identity);
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(QString, page);
    QFETCH(QString, statusText);
    QFETCH(int, programState);

    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    harness.volume().withIdentity(identity);
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    WindowDriver &driver = harness.driver();
    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    QCOMPARE(driver.currentPage(), page);
    // The device's status is set to "#" locally; no service call is made in any row.
    QCOMPARE(appContext().device->status, QStringLiteral("#"));
    QCOMPARE(driver.text(QStringLiteral("statutText")), statusText);
    QCOMPARE(driver.text(QStringLiteral("l_titrePageDevice")),
        utf8("Assistant d'aide à la conduite connecté mais non identifié"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), utf8("Relancer la détection"));
    // Changing device is neither offered nor enabled while the device is unidentified.
    QVERIFY(!flaggedVisible(driver, QStringLiteral("b_autreAppareil")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_autreAppareil")));
    // Nothing identifies the device to the services.
    QCOMPARE(harness.methods(), QStringList());
    QCOMPARE(appContext().programResource->updateState, programState);
    // In every row the map cannot be updated, and its button is disabled.
    QCOMPARE(driver.text(QStringLiteral("l_versionMap")),
        utf8("La version actuelle du programme ne permet\npas la mise à jour de la cartographie."));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_miseAJourGeoMap")));

    // Phase 6 rows show the reset instructions; the others show the mandatory-update text.
    if (phase == 6) {
        QCOMPARE(driver.text(QStringLiteral("listeTexte")),
            utf8("QuorvelZuManager ne peut pas lire le numéro de série de votre appareil.\n"
                 "Pour résoudre le problème il faut réinitialiser l'appareil.\n"
                 "Suivez les instructions ci-dessous.\n"));
        QVERIFY(flaggedVisible(driver, QStringLiteral("listeTexte2")));
        QVERIFY(driver.text(QStringLiteral("listeTexte2"))
                    .startsWith(utf8("1) Ejectez et déconnectez votre appareil.\n2) Introduisez un trombone")));
        QVERIFY(driver.text(QStringLiteral("listeTexte2"))
                    .endsWith(utf8("6) Appuyez sur le bouton 'relancer la détection'.")));
        // The eject warning is raised (its line belongs to the device page).
        QVERIFY(flaggedVisible(driver, QStringLiteral("l_alert")));
        QVERIFY(driver.text(QStringLiteral("l_alert")).startsWith(QStringLiteral("Attention")));
        // Quitting is disabled while the eject warning is up.
        QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));
    } else {
        QCOMPARE(driver.text(QStringLiteral("l_versionProgramme")),
            utf8("La mise à jour est indispensable. Elle est automatique.\n"
                 "N'éteignez pas et ne déconnectez pas votre appareil"));
        QVERIFY(driver.text(QStringLiteral("listeTexte"))
                    .startsWith(utf8("Votre Quorvel Tessalis ne peut être identifié.\n")));
        // The mandatory program update is queued.
        QVERIFY(appContext().workflow->pendingUpdates >= 1);
    }
}

void TestDetection::statusTable_data()
{
    // Each row gives the simulated device a status letter and a registered flag, and lists where
    // detection must end and what the labels show.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("page");
    // "shown", "hidden", or empty when the row leaves the labels as they were.
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("deviceType");

    const QString device = QStringLiteral("page_device");
    const QString shown = QStringLiteral("shown");
    const QString name = QStringLiteral("Tessalis de Paul");
    const QString zu = QStringLiteral("Zu");

    // "-" returns to the detection page with the status and ICCID labels hidden.
    QTest::newRow("- no device") << QStringLiteral("-") << true << QString() << 6 << 2
                                 << QStringLiteral("page_detection") << QStringLiteral("hidden") << QString()
                                 << QString();
    QTest::newRow("# serial not found") << QStringLiteral("#") << true << utf8("numéro de série non trouvé") << 6 << 4
                                        << QStringLiteral("page_texte") << QString() << QString() << QString();
    // An empty status is handled like "#".
    QTest::newRow("empty status") << QString() << true << utf8("numéro de série non trouvé") << 6 << 4
                                  << QStringLiteral("page_texte") << QString() << QString() << QString();
    // "?" leaves the workflow in phase 2 on the device page.
    QTest::newRow("? lookup in progress") << QStringLiteral("?") << true << utf8("recherche du statut en cours") << 2
                                          << 0 << device << QString() << QString() << QString();
    // "!" returns to the detection page; the device type is still filled in.
    QTest::newRow("! lookup failed") << QStringLiteral("!") << true << utf8("recherche du statut échouée") << 6 << 3
                                     << QStringLiteral("page_detection") << QString() << QString() << zu;
    // The letters t, l, d, u and b end in phase 6 step 0 on the device page, with no name or type
    // shown.
    QTest::newRow("t stolen") << QStringLiteral("t") << true << utf8("Volé") << 6 << 0 << device << shown << QString()
                              << QString();
    QTest::newRow("l lost") << QStringLiteral("l") << true << utf8("Perdu") << 6 << 0 << device << shown << QString()
                            << QString();
    QTest::newRow("d cancelled") << QStringLiteral("d") << true << utf8("Résilié") << 6 << 0 << device << shown
                                 << QString() << QString();
    QTest::newRow("u under repair") << QStringLiteral("u") << true << utf8("En réparation") << 6 << 0 << device << shown
                                    << QString() << QString();
    QTest::newRow("b broken") << QStringLiteral("b") << true << utf8("Cassé") << 6 << 0 << device << shown << QString()
                              << QString();
    // r, s and y continue to phase 3 with the device's name and type.
    QTest::newRow("r registered") << QStringLiteral("r") << true << utf8("Enregistré") << 3 << 0 << device << shown
                                  << name << zu;
    QTest::newRow("s suspended") << QStringLiteral("s") << true << QStringLiteral("Suspendu") << 3 << 0 << device
                                 << shown << name << zu;
    QTest::newRow("y suspended") << QStringLiteral("y") << true << QStringLiteral("Suspendu") << 3 << 0 << device
                                 << shown << name << zu;
    // a and z with the registered flag show the type but no name, and a status word that depends
    // on the letter.
    QTest::newRow("a registered flag") << QStringLiteral("a") << true << utf8("Enregistré") << 3 << 0 << device << shown
                                       << QString() << zu;
    QTest::newRow("z registered flag") << QStringLiteral("z") << true << utf8("Non enregistré") << 3 << 0 << device
                                       << shown << QString() << zu;
    // Not registered: on to the registration page.
    const QString form = QStringLiteral("page_enregistrement");
    // a or z without registration lead to the registration form in phase 6 step 9.
    QTest::newRow("a not registered") << QStringLiteral("a") << false << utf8("appareil non enregistré") << 6 << 9
                                      << form << shown << QString() << zu;
    QTest::newRow("z not registered") << QStringLiteral("z") << false << utf8("appareil non enregistré") << 6 << 9
                                      << form << shown << QString() << zu;
    // An unknown letter is shown after a fixed prefix, and the workflow stays in phase 2.
    QTest::newRow("unknown status") << QStringLiteral("Q") << true << utf8("non traité - Q") << 2 << 0 << device
                                    << shown << QString() << QString();
}

void TestDetection::statusTable()
{
    QFETCH(QString, status);
    QFETCH(bool, registered);
    QFETCH(QString, statusText);
    QFETCH(int, phase);
    QFETCH(int, step);
    QFETCH(QString, page);
    QFETCH(QString, labels);
    QFETCH(QString, deviceName);
    QFETCH(QString, deviceType);

    DetectionHarness harness;
    QJsonObject device = DetectionHarness::defaultDevice();
    // The row's status and registered flag override the default device record before the simulator
    // loads it.
    device.insert(QStringLiteral("status"), status);
    device.insert(QStringLiteral("registered"), registered);
    QVERIFY(harness.loadDevice(device));
    // Build 230016: no certificate is asked for, whatever the status.
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230016));
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    WindowDriver &driver = harness.driver();
    QCOMPARE(appContext().workflow->phase, phase);
    QCOMPARE(appContext().workflow->step, step);
    QCOMPARE(driver.currentPage(), page);
    QCOMPARE(driver.text(QStringLiteral("statutText")), statusText);
    // Rows with an empty labels column do not check the two labels.
    if (!labels.isEmpty()) {
        QCOMPARE(flaggedVisible(driver, QStringLiteral("statutLabel")), labels == QLatin1String("shown"));
        QCOMPARE(flaggedVisible(driver, QStringLiteral("iccidLabel")), labels == QLatin1String("shown"));
    }
    QCOMPARE(driver.text(QStringLiteral("deviceName")), deviceName);
    QCOMPARE(flaggedVisible(driver, QStringLiteral("deviceName")), !deviceName.isEmpty());
    QCOMPARE(flaggedVisible(driver, QStringLiteral("l_deviceName")), !deviceName.isEmpty());
    QCOMPARE(driver.text(QStringLiteral("deviceType")), deviceType);
    // "?" still shows the detected title and the status label.
    if (status == QLatin1String("?")) {
        QCOMPARE(driver.wholeText(QStringLiteral("l_titrePageDevice")),
            detectedTitle(DetectionHarness::imei(), harness.volume().root()));
        QVERIFY(flaggedVisible(driver, QStringLiteral("statutLabel")));
    }
    if (status == QLatin1String("!"))
        QVERIFY(driver.isShown(QStringLiteral("l_nouvelleDetection")));
    // Build 230016 is below 230017, so in every row no certificate is asked for and its button
    // stays disabled.
    QVERIFY(harness.calls(QStringLiteral("GetCertificate_lang")).isEmpty());
    QVERIFY(!driver.isEnabled(QStringLiteral("b_pageCertificate")));
}

void TestDetection::typeCorrectedByVolumeSize_data()
{
    // The stored type, the volume size given to start(), the type expected after correction, and
    // whether SetDeviceType is sent. Then the model, the running picture, the resource requests
    // and the map offered.
    QTest::addColumn<int>("typeId");
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<int>("correctedType");
    QTest::addColumn<bool>("typeSent");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("picture");
    // The letters of the resource requests of the device-type step, "program:p" and the like.
    QTest::addColumn<QStringList>("resourceRequests");
    QTest::addColumn<QString>("offeredMap");

    const QString zu = QStringLiteral("Zu");
    const QString pelko = QStringLiteral("PELKO");
    const QString zuRun = QStringLiteral("://zu_run");
    const QString pelkoRun = QStringLiteral("://pelko_run");
    // The larger types 17 and 18 request the program with letter p and the map with letter x at
    // the device-type step; the Zu types make no such request.
    const QStringList pelkoRequests { QStringLiteral("program:p"), QStringLiteral("geo_map:x") };
    const QString pMap = QStringLiteral("FR-1300-p.stm");
    const QString xMap = QStringLiteral("FR-1300-x.stm");

    // The pairs are 15/17 and 16/18. The rows pin the edges: 1 500 000 000 bytes already counts as
    // large and gives 17 or 18, while 4 500 000 000 bytes no longer does and gives 15 or 16.
    QTest::newRow("15 on 2 000 000 000 bytes becomes 17")
        << 15 << qint64(2000000000) << 17 << true << pelko << pelkoRun << pelkoRequests << xMap;
    QTest::newRow("17 on 1 000 000 000 bytes becomes 15")
        << 17 << qint64(1000000000) << 15 << true << zu << zuRun << QStringList() << pMap;
    QTest::newRow("16 at 1 500 000 000 bytes becomes 18")
        << 16 << qint64(1500000000) << 18 << true << pelko << pelkoRun << pelkoRequests << xMap;
    QTest::newRow("18 at 4 500 000 000 bytes becomes 16")
        << 18 << qint64(4500000000LL) << 16 << true << zu << zuRun << QStringList() << pMap;
    QTest::newRow("17 at 4 499 999 999 bytes stays")
        << 17 << qint64(4499999999LL) << 17 << false << pelko << pelkoRun << pelkoRequests << xMap;
    QTest::newRow("15 at 1 499 999 999 bytes stays")
        << 15 << qint64(1499999999) << 15 << false << zu << zuRun << QStringList() << pMap;
    // Type 20 belongs to neither pair: it is kept, no model is named, and the program and map are
    // both requested with letter p.
    QTest::newRow("other type unchanged")
        << 20 << qint64(2000000000) << 20 << false << QString() << zuRun
        << QStringList { QStringLiteral("program:p"), QStringLiteral("geo_map:p") } << pMap;
}

void TestDetection::typeCorrectedByVolumeSize()
{
    QFETCH(int, typeId);
    QFETCH(qint64, totalBytes);
    QFETCH(int, correctedType);
    QFETCH(bool, typeSent);
    QFETCH(QString, model);
    QFETCH(QString, picture);
    QFETCH(QStringList, resourceRequests);
    QFETCH(QString, offeredMap);

    DetectionHarness harness;
    QJsonObject device = DetectionHarness::defaultDevice();
    device.insert(QStringLiteral("type_id"), typeId);
    QVERIFY(harness.loadDevice(device));
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020));
    // start() takes the volume's total size in bytes, which the correction is based on.
    QVERIFY(harness.start(totalBytes));
    QVERIFY(harness.detect());

    DeviceManager *window = harness.window();
    const DeviceZu *zu = appContext().device;
    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(zu->deviceTypeId, correctedType);
    QCOMPARE(zu->modelName, model);
    QCOMPARE(harness.driver().text(QStringLiteral("deviceType")), model);
    QCOMPARE(window->runImage, picture);
    if (model == QLatin1String("PELKO")) {
        QCOMPARE(window->usbImage, QStringLiteral("://pelko_usb"));
        QCOMPARE(window->startImage, QStringLiteral("://pelko_start"));
    }

    const QList<SimRequestRecord> typeCalls = harness.calls(QStringLiteral("SetDeviceType"));
    // SetDeviceType is sent only when the type changed, and it then updates the simulator's device
    // record as well.
    QCOMPARE(typeCalls.size(), typeSent ? 1 : 0);
    if (typeSent) {
        QCOMPARE(DetectionHarness::arguments(typeCalls.first()),
            (QStringList { QStringLiteral("device_id=1001"), QStringLiteral("device_type=%1").arg(correctedType),
                QStringLiteral("lang_id=2") }));
        QCOMPARE(harness.sim().device(DetectionHarness::imei()).typeId, correctedType);
    }
    QStringList requested;
    for (const SimRequestRecord &call : harness.calls(QStringLiteral("GetResourceDetail_lang")))
        requested << DetectionHarness::argument(call, QStringLiteral("resource_name")) + QLatin1Char(':')
                + DetectionHarness::argument(call, QStringLiteral("resource_type"));
    QCOMPARE(requested, resourceRequests);
    // The decision ran on the descriptors of the corrected type.
    QCOMPARE(appContext().geoMapResource->file_name, offeredMap);
    // The certificate request carries the corrected type, not the one first read from the
    // services.
    QCOMPARE(DetectionHarness::argument(
                 harness.calls(QStringLiteral("GetCertificate_lang")).first(), QStringLiteral("devicetype")),
        QString::number(correctedType));
}

void TestDetection::certificateFromBuild230017_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("certificate");

    // Builds from 230017 on ask for a certificate and show the decree line; 230016 shows the short
    // status word.
    QTest::newRow("r 230016") << QStringLiteral("r") << 230016 << utf8("Enregistré") << false;
    QTest::newRow("r 230017") << QStringLiteral("r") << 230017 << utf8(decreeRegistered) << true;
    QTest::newRow("s 230016") << QStringLiteral("s") << 230016 << QStringLiteral("Suspendu") << false;
    QTest::newRow("y 230017") << QStringLiteral("y") << 230017 << utf8(decreeSuspended) << true;
}

void TestDetection::certificateFromBuild230017()
{
    QFETCH(QString, status);
    QFETCH(int, build);
    QFETCH(QString, statusText);
    QFETCH(bool, certificate);

    DetectionHarness harness;
    QJsonObject device = DetectionHarness::defaultDevice();
    device.insert(QStringLiteral("status"), status);
    QVERIFY(harness.loadDevice(device));
    harness.volume().withIdentity(
        DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), build));
    QVERIFY(harness.start());
    QVERIFY(harness.detect());

    QCOMPARE(appContext().workflow->phase, 3);
    QCOMPARE(harness.driver().text(QStringLiteral("statutText")), statusText);
    const QList<SimRequestRecord> calls = harness.calls(QStringLiteral("GetCertificate_lang"));
    QCOMPARE(calls.size(), certificate ? 1 : 0);
    QCOMPARE(harness.driver().isEnabled(QStringLiteral("b_pageCertificate")), certificate);
    if (certificate) {
        QCOMPARE(DetectionHarness::argument(calls.first(), QStringLiteral("device_id")), QStringLiteral("1001"));
        QCOMPARE(DetectionHarness::argument(calls.first(), QStringLiteral("devicetype")), QStringLiteral("15"));
        // The answer was read: the certificate of the scenario, newer program on offer.
        QCOMPARE(appContext().device->certificateId, 5001);
        // After the certificate answer is read, certificateState is 1 and the certificate number
        // is the scenario's 5001.
        QCOMPARE(appContext().device->certificateState, 1);
    }
}

QTEST_MAIN(TestDetection)
#include "tst_detection.moc"
