// The version texts and update buttons of the device page for each update state of the
// program and the map, with the resource fields set directly.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

// Each test builds a fresh TestEnvironment, sets fields of the device and of one resource by hand,
// calls refreshResourceStatus or refreshDeviceResources, then reads the window through
// WindowDriver.
class TestUpdateDecisionTexts : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void fullMapFileCountsAtTheNextRefresh();
    void mapTextInNormalWeight();
    void otherWordsChangeNothing();
    void sizeOfNoBytesStillHasALine_data();
    void sizeOfNoBytesStillHasALine();
};

namespace {

// The package size sets the files the tests write: a third for a partial download, half for a
// short device file, all of it for a full one.
const qint64 packageSize = 1000;

} // namespace

void TestUpdateDecisionTexts::texts_data()
{
    QTest::addColumn<QString>("typeWord");
    // The resource's updateState before the refresh; stateAfter is what it must hold once the
    // refresh is done.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("installedText");
    QTest::addColumn<int>("installedBuild");
    QTest::addColumn<int>("offeredBuild");
    // The device's build, set on the device and compared by the refresh with the offered build.
    QTest::addColumn<int>("deviceBuild");
    // true writes a download file of a third of the package into the data folder.
    QTest::addColumn<bool>("partial");
    // Size of the device file: -1 none.
    QTest::addColumn<qint64>("deviceFileSize");
    // Device status; "r" in most rows, "#" for a device that is not identified.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    // button is whether the update button must be visible after the refresh, buttonEnabled whether
    // it must be enabled.
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<int>("stateAfter");

    const QString program = QStringLiteral("program");
    const QString map = QStringLiteral("geo_map");
    const QString r = QStringLiteral("r");
    const QString programFile = QStringLiteral("Cx_u_230100.tar");
    const QString mapFile = QStringLiteral("FR-1300-x.stm");
    const QString resumed = utf8("La mise à jour précédente s'est mal terminée:\nReprise du traitement");
    const QString mandatory = utf8("La mise à jour est indispensable. Elle est automatique.\n"
                                   "N'éteignez pas et ne déconnectez pas votre appareil");

    QTest::newRow("program 1 available")
        << program << 1 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << false << qint64(-1) << r
        << programFile << utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être installée") << true
        << true << 1;
    QTest::newRow("program 2 requested")
        << program << 2 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << false << qint64(-1) << r
        << programFile << utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être installée")
        << false << false << 2;
    // An installed build of -1 and one of 0 are both shown as 1108.
    QTest::newRow("program without build shown as 1108")
        << program << 1 << QStringLiteral("-1") << -1 << 230100 << -1 << false << qint64(-1) << r << programFile
        << utf8("Version installée 1108 :\nLa nouvelle version 2.3-0100 doit être installée") << true << true << 1;
    QTest::newRow("program build 0 shown as 1108")
        << program << 1 << QStringLiteral("0") << 0 << 230100 << 0 << false << qint64(-1) << r << programFile
        << utf8("Version installée 1108 :\nLa nouvelle version 2.3-0100 doit être installée") << true << true << 1;
    // A mandatory program shows the automatic-update text, with the button hidden and disabled.
    QTest::newRow("program 3 mandatory") << program << 3 << QStringLiteral("1258") << 1258 << 230100 << 1258 << false
                                         << qint64(-1) << r << programFile << mandatory << false << false << 3;
    // In state 4 a partial download gives the resumed text, and no download gives the in-progress
    // text.
    QTest::newRow("program 4 with partial download")
        << program << 4 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << true << qint64(-1) << r
        << programFile << resumed << false << false << 4;
    QTest::newRow("program 4 without download")
        << program << 4 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << false << qint64(-1) << r
        << programFile << utf8("Mise à jour en cours") << false << false << 4;
    // In state 5 a half device file gives the resumed text; without one, the installed-version
    // text below is shown.
    QTest::newRow("program 5 over a device file")
        << program << 5 << QStringLiteral("1258") << 1258 << 230100 << 1258 << true << packageSize / 2 << r
        << programFile << resumed << false << false << 5;
    // The offered release takes the place of %2, also when the text has no %1.
    QTest::newRow("program 5 nothing installed")
        << program << 5 << QString() << -1 << 230100 << -1 << true << qint64(-1) << r << programFile
        << utf8("Aucun fichier installé :\nLa nouvelle version 2.3-0100 doit être installée.") << false << false << 5;
    QTest::newRow("program 5 installed")
        << program << 5 << QStringLiteral("1258") << 1258 << 230100 << 1258 << true << qint64(-1) << r << programFile
        << utf8("Version installée 1258 :\nLa nouvelle version 2.3-0100 doit être installée.") << false << false << 5;
    // State 6 gives the resumed text when a device file exists, and says no file was found
    // otherwise.
    QTest::newRow("program 6 over a device file")
        << program << 6 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << true << packageSize / 2 << r
        << programFile << utf8("La mise à jour précédente s'est mal terminée:\nReprise du traitement.") << false
        << false << 6;
    QTest::newRow("program 6 without device file")
        << program << 6 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << true << qint64(-1) << r
        << programFile << utf8("Fichier non trouvé, mise à jour obligatoire.") << false << false << 6;
    // In state 7 the new version must be activated.
    QTest::newRow("program 7 on the device")
        << program << 7 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << false << packageSize << r
        << programFile << utf8("Version installée 2.3-0020 :\nLa nouvelle version 2.3-0100 doit être activée.") << false
        << false << 7;
    QTest::newRow("program 0 offered build installed")
        << program << 0 << QStringLiteral("2.3-0100") << 230100 << 230100 << 230100 << false << qint64(-1) << r
        << programFile << utf8("Version installée 2.3-0100 : votre appareil est à jour.") << false << false << 0;
    // A newer installed build shows its own text rather than the older offered one.
    QTest::newRow("program 0 newer installed")
        << program << 0 << QStringLiteral("2.3-0200") << 230200 << 230100 << 230200 << false << qint64(-1) << r
        << programFile << utf8("Version installée 2.3-0200 : votre appareil est à jour.") << false << false << 0;
    // In state 9 the text depends on the device's build: 230020 asks for the activation of
    // 2.3-0100, while 230100 in the next row means up to date.
    QTest::newRow("program 9 copied, not yet active")
        << program << 9 << QStringLiteral("2.3-0100") << 230100 << 230100 << 230020 << false << qint64(-1) << r
        << programFile << utf8("Version installée 2.3-0100 :\nLa nouvelle version 2.3-0100 doit être activée") << false
        << false << 9;
    QTest::newRow("program 9 active") << program << 9 << QStringLiteral("2.3-0100") << 230100 << 230100 << 230100
                                      << false << qint64(-1) << r << programFile
                                      << utf8("Version installée 2.3-0100 : votre appareil est à jour.") << false
                                      << false << 9;
    // A state above 9 leaves the version text empty.
    QTest::newRow("program state above 9")
        << program << 10 << QStringLiteral("2.3-0020") << 230020 << 230100 << 230020 << false << qint64(-1) << r
        << programFile << QString() << false << false << 10;
    // A file name that leads out of its folder gives the invalid-name text and keeps state 0.
    QTest::newRow("program named outside its folder")
        << program << 0 << QStringLiteral("1258") << 1258 << 230100 << 1258 << false << qint64(-1) << r
        << QStringLiteral("../Cx_u_230100.tar")
        << utf8("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
                "Contactez le support au 0 899 555 014")
        << false << false << 0;

    QTest::newRow("map 1 available")
        << map << 1 << QStringLiteral("FR-1200-x") << 1200 << 1300 << 230020 << false << qint64(-1) << r << mapFile
        << utf8("Version installée FR-1200-x :\nLa nouvelle version FR-1300 doit être installée") << true << true << 1;
    // On a device with status "#" the map text says the program cannot update it, and the button
    // stays visible but disabled.
    QTest::newRow("map 1 on an unidentified device")
        << map << 1 << QStringLiteral("FR-1200-x") << 1200 << 1300 << 230020 << false << qint64(-1)
        << QStringLiteral("#") << mapFile
        << utf8("La version actuelle du programme ne permet\npas la mise à jour de la cartographie.") << true << false
        << 1;
    QTest::newRow("map 3 on an unidentified device")
        << map << 3 << QString() << -1 << 1300 << 230020 << false << qint64(-1) << QStringLiteral("#") << mapFile
        << utf8("La version actuelle du programme ne permet\npas la mise à jour de la cartographie.") << false << false
        << 3;
    // A short map file keeps state 6 with the resumed text, while a full one below drops the state
    // to 0.
    QTest::newRow("map 6 over a short device file")
        << map << 6 << QStringLiteral("FR-1200-x") << 1200 << 1300 << 230020 << true << packageSize / 2 << r << mapFile
        << utf8("La mise à jour précédente s'est mal terminée:\nReprise du traitement.") << false << false << 6;
    // A full device file counts as no device file for the map.
    QTest::newRow("map 6 over a full device file")
        << map << 6 << QStringLiteral("FR-1200-x") << 1200 << 1300 << 230020 << true << packageSize << r << mapFile
        << utf8("Fichier non trouvé, mise à jour obligatoire.") << false << false << 0;
    // A map in state 7 whose installed release equals the offered one reads as up to date.
    QTest::newRow("map 7 on the device") << map << 7 << QStringLiteral("FR-1300-x") << 1300 << 1300 << 230020 << false
                                         << qint64(-1) << r << mapFile
                                         << utf8("Version installée FR-1300 : votre appareil est à jour.") << false
                                         << false << 7;
    // State 8 keeps the map waiting until the new program is activated.
    QTest::newRow("map 8 waiting for the program")
        << map << 8 << QStringLiteral("FR-1200-x") << 1200 << 1300 << 1259 << false << qint64(-1) << r << mapFile
        << utf8("Version installée FR-1200-x : Mise à jour impossible tant que\nle nouveau programme n'est pas activé.")
        << false << false << 8;
    QTest::newRow("map 0 newer installed")
        << map << 0 << QStringLiteral("FR-1400-x") << 1400 << 1300 << 230020 << false << qint64(-1) << r << mapFile
        << utf8("Version installée FR-1400-x : votre appareil est à jour.") << false << false << 0;
}

void TestUpdateDecisionTexts::texts()
{
    QFETCH(QString, typeWord);
    QFETCH(int, state);
    QFETCH(QString, installedText);
    QFETCH(int, installedBuild);
    QFETCH(int, offeredBuild);
    QFETCH(int, deviceBuild);
    QFETCH(bool, partial);
    QFETCH(qint64, deviceFileSize);
    QFETCH(QString, status);
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(bool, button);
    QFETCH(bool, buttonEnabled);
    QFETCH(int, stateAfter);

    TestEnvironment environment;
    AppContext &context = appContext();
    WindowDriver driver(context.window);
    const bool isProgram = typeWord == QLatin1String("program");
    context.device->build = deviceBuild;
    context.device->status = status;
    Resource *resource = isProgram ? context.programResource : context.geoMapResource;
    resource->updateState = state;
    resource->installedVersionText = installedText;
    resource->installedBuild = installedBuild;
    resource->build_number = offeredBuild;
    resource->release = isProgram ? QStringLiteral("2.3-0100") : QStringLiteral("FR-1300");
    resource->size = packageSize;
    resource->file_name = fileName;
    // The device file lives in a folder of its own, apart from the download file in the data
    // folder, so the two sizes can be set apart.
    const QString folder = environment.makeFolder(QStringLiteral("files"));
    resource->downloadFile.setFileName(environment.dataDir() + QStringLiteral("/package"));
    resource->deviceFile.setFileName(folder + QStringLiteral("/package"));
    // 1000 / 3 gives a 333-byte download file.
    if (partial)
        TestEnvironment::writeSizedFile(resource->downloadFile.fileName(), packageSize / 3);
    if (deviceFileSize >= 0)
        TestEnvironment::writeSizedFile(resource->deviceFile.fileName(), deviceFileSize);
    const QString buttonName = WindowDriver::updateButtonName(typeWord);
    // Visibility and enabled state are first set to the opposite of what is expected, so the
    // checks below hold only if the refresh set them itself.
    driver.control<QWidget>(buttonName)->setVisible(!button);
    driver.control<QWidget>(buttonName)->setEnabled(!buttonEnabled);

    context.window->refreshResourceStatus(typeWord);

    QCOMPARE(driver.versionText(typeWord), text);
    QCOMPARE(!driver.control<QWidget>(buttonName)->isHidden(), button);
    QCOMPARE(driver.isEnabled(buttonName), buttonEnabled);
    // For the program, b_firmwareUpdates must be shown exactly when the update button is.
    if (isProgram)
        QCOMPARE(!driver.control<QWidget>(QStringLiteral("b_firmwareUpdates"))->isHidden(), button);
    QCOMPARE(resource->updateState, stateAfter);
}

void TestUpdateDecisionTexts::fullMapFileCountsAtTheNextRefresh()
{
    TestEnvironment environment;
    AppContext &context = appContext();
    WindowDriver driver(context.window);
    context.device->status = QStringLiteral("r");
    Resource *map = context.geoMapResource;
    // The map starts as UpdateAvailable with a full file on the device, the case the test's name
    // describes.
    map->updateState = UpdateAvailable;
    map->installedVersionText = QStringLiteral("FR-1300-x");
    map->installedBuild = 1200;
    map->build_number = 1300;
    map->release = QStringLiteral("FR-1300");
    map->size = packageSize;
    map->file_name = QStringLiteral("FR-1300-x.stm");
    map->deviceFile.setFileName(environment.makeFolder(QStringLiteral("maps")) + QStringLiteral("/FR-1300-x.stm"));
    TestEnvironment::writeSizedFile(map->deviceFile.fileName(), packageSize);

    // The first refresh still speaks of the state it found, the second of the full file.
    context.window->refreshResourceStatus(QStringLiteral("geo_map"));
    // The first refresh still gives the text of the state it started from, though it already sets
    // the state to UpToDate.
    QCOMPARE(driver.text(QStringLiteral("l_versionMap")),
        utf8("Version installée FR-1300-x :\nLa nouvelle version FR-1300 doit être installée"));
    QCOMPARE(map->updateState, int(UpToDate));
    // The second refresh reads UpToDate and gives the up-to-date text with the offered release,
    // while the update button is disabled.
    context.window->refreshResourceStatus(QStringLiteral("geo_map"));
    QCOMPARE(
        driver.text(QStringLiteral("l_versionMap")), utf8("Version installée FR-1300 : votre appareil est à jour."));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_miseAJourGeoMap")));
}

void TestUpdateDecisionTexts::mapTextInNormalWeight()
{
    TestEnvironment environment;
    AppContext &context = appContext();
    WindowDriver driver(context.window);
    QLabel *label = driver.label(QStringLiteral("l_versionMap"));
    QFont bold = label->font();
    bold.setBold(true);
    // The label is made bold before the refresh, so the check proves the refresh resets the weight
    // to Normal.
    label->setFont(bold);
    context.window->refreshResourceStatus(QStringLiteral("geo_map"));
    QCOMPARE(label->font().weight(), QFont::Normal);
}

void TestUpdateDecisionTexts::otherWordsChangeNothing()
{
    TestEnvironment environment;
    AppContext &context = appContext();
    WindowDriver driver(context.window);
    // Known texts are put in both labels first, so any write by a refresh would show up in the
    // checks.
    driver.label(QStringLiteral("l_versionProgramme"))->setText(QStringLiteral("program text"));
    driver.label(QStringLiteral("l_versionMap"))->setText(QStringLiteral("map text"));
    // The program is left with an update on offer, so a refresh taken as the program would have
    // something to write.
    context.programResource->updateState = UpdateAvailable;
    // Each word is refused as written: a change of case or an empty word is treated like any other
    // unknown word.
    for (const QString &word : { QStringLiteral("qzm"), QStringLiteral("Program"), QString() })
        context.window->refreshResourceStatus(word);
    QCOMPARE(driver.text(QStringLiteral("l_versionProgramme")), QStringLiteral("program text"));
    QCOMPARE(driver.text(QStringLiteral("l_versionMap")), QStringLiteral("map text"));
}

void TestUpdateDecisionTexts::sizeOfNoBytesStillHasALine_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<qint64>("size");

    // 0 is also what a size beyond the answer's 32-bit reading gives (3 000 000 000 bytes).
    QTest::newRow("program size 0") << QStringLiteral("program") << qint64(0);
    // Negative sizes go through the same path as 0.
    QTest::newRow("program negative size") << QStringLiteral("program") << qint64(-1);
    QTest::newRow("map size 0") << QStringLiteral("geo_map") << qint64(0);
    QTest::newRow("map negative size") << QStringLiteral("geo_map") << qint64(-2147483647);
}

void TestUpdateDecisionTexts::sizeOfNoBytesStillHasALine()
{
    QFETCH(QString, typeWord);
    QFETCH(qint64, size);

    TestEnvironment environment;
    AppContext &context = appContext();
    WindowDriver driver(context.window);
    const bool isProgram = typeWord == QLatin1String("program");
    const QString volume = environment.makeFolder(QStringLiteral("volumes/VOLUME"));
    // Files written under this folder are the device's files; the program lies at its root and the
    // map under maps/.
    context.device->volumeRoot = volume;
    context.device->status = QStringLiteral("r");
    context.device->build = 230020;
    Resource *resource = isProgram ? context.programResource : context.geoMapResource;
    resource->file_name = isProgram ? QStringLiteral("Cx_u_230100.tar") : QStringLiteral("FR-1300-x.stm");
    resource->build_number = isProgram ? 230100 : 1300;
    resource->release = QStringLiteral("offered");
    resource->size = size;
    // The package fully on the device and downloaded, as the services' size cannot tell.
    const QString onDevice = isProgram ? resource->file_name : QStringLiteral("maps/") + resource->file_name;
    // mkpath creates the maps/ folder the map file needs; for the program the path is the volume
    // itself.
    QVERIFY(QDir(volume).mkpath(QFileInfo(volume + QLatin1Char('/') + onDevice).path()));
    TestEnvironment::writeSizedFile(volume + QLatin1Char('/') + onDevice, packageSize);
    // The downloaded copy lies in the data folder under the offered file name, at the package's
    // size.
    TestEnvironment::writeSizedFile(environment.dataDir() + QLatin1Char('/') + resource->file_name, packageSize);

    // The decision tells the window, which draws the line again.
    context.device->refreshDeviceResources(typeWord, -1);

    // Whatever size the resource holds, the version line must not come out empty.
    QVERIFY(!driver.versionText(typeWord).isEmpty());
}

QTEST_MAIN(TestUpdateDecisionTexts)
#include "tst_updatedecisiontexts.moc"
