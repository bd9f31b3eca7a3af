// Updates from detection to rest against the simulated services and download host: the
// packages fetched whole or in parts, resumed after every kind of broken transfer, copied
// onto the device volume and reported; full volumes, removed volumes and the two-step update.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "fatvolume.h"
#include "device/devicezu.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "simscenario.h"
#include "tmpfsmount.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

class TestUpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    void upToDateDeviceRests();
    void programUpdate_data();
    void programUpdate();
    void mandatoryProgramAndMap_data();
    void mandatoryProgramAndMap();
    void brokenPartResumes_data();
    void brokenPartResumes();
    void previousRunResumes_data();
    void previousRunResumes();
    void wrongDigestIsRefused();
    void fullVolume_data();
    void fullVolume();
    void writeError_data();
    void writeError();
    void twoStepUpdate_data();
    void twoStepUpdate();
    void twoStepPreparationNotWritten_data();
    void twoStepPreparationNotWritten();
    void forcedUpdateWithoutDescriptor();
};

namespace {

const QString programPackage = QStringLiteral("Cx_u_230100.tar");
const QString mapPackage = QStringLiteral("FR-1300-p.stm");
const qint64 zuMapSize = 3200000;

const char *const ejectAlert
    = "Attention : avant de débrancher veuillez utiliser la procédure d'éjection de votre ordinateur.\n";
// The default device holds certificate 5001 and gets a newer program: state 1.
const char *const reconnectText
    = "Le chargement du nouveau programme est achevé.\n"
      "Retirez votre périphérique en toute sécurité puis laissez-le se réinitialiser\n"
      "jusqu'à entendre « Quorvel, la route en toute sécurité ».\n"
      "Reconnectez alors l'apareil pour contrôler la mise a jour et obtenir\n"
      "un certificat si nécessaire.\n";
const char *const downloadErrorStart = "Erreur fatale durant le téléchargement:\n ";

// A Zu device of the default scenario with this program build and the old program archive;
// its map is up to date unless mapFile is given (empty: no "maps" folder at all).
void prepareZu(DetectionHarness &harness, int build, const QJsonObject &changes = QJsonObject(),
               const QString &mapFile = mapPackage)
{
    QJsonObject device = DetectionHarness::defaultDevice();
    device.insert(QStringLiteral("map_build"), 1300);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        device.insert(it.key(), it.value());
    QVERIFY(harness.loadDevice(device));
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), build))
        .withProgramArchive(QStringLiteral("Cx_u_%1.tar").arg(build), build == 230100 ? 2500000 : 4096);
    if (!mapFile.isEmpty())
        harness.volume().withMapFile(mapFile, mapFile == mapPackage ? zuMapSize : 8192);
}

QByteArray package(DetectionHarness &harness, const QString &name)
{
    return harness.sim().packageBytes(QStringLiteral("p"), name);
}

// The download paths asked for, in order.
QStringList fetched(DetectionHarness &harness)
{
    QStringList paths;
    for (const SimRequestRecord &record : harness.sim().requestLog()) {
        if (record.soapMethod.isEmpty())
            paths << record.path;
    }
    return paths;
}

QString partPath(int index)
{
    return QStringLiteral("/downloads/program/p/230100/part%1").arg(index, 2, 10, QLatin1Char('0'));
}

QStringList buildReports(DetectionHarness &harness)
{
    QStringList reports;
    for (const SimRequestRecord &record : harness.calls(QStringLiteral("SetBuildNumber")))
        reports << DetectionHarness::argument(record, QStringLiteral("program_build")) + QLatin1Char('/')
                + DetectionHarness::argument(record, QStringLiteral("geo_map_build"));
    return reports;
}

// The owner may start the failed step again with "Continuer", or quit.
bool retryOffered(const WindowDriver &driver)
{
    return driver.isShown(QStringLiteral("b_continuer")) && driver.isEnabled(QStringLiteral("b_continuer"))
        && driver.isEnabled(QStringLiteral("b_quitter"));
}

// Detection, then the update button of the program, then the rest.
void updateProgram(DetectionHarness &harness)
{
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_miseAJourProgram")));
    harness.driver().click(QStringLiteral("b_miseAJourProgram"));
    QVERIFY(harness.waitUntilResting());
}

// The rows of a test on the device's own file system as well: "folder" (a folder of the
// computer) and "fat" (a FAT32 image mounted, as the card is).
void addFileSystemRows()
{
    QTest::addColumn<bool>("fat");
    QTest::newRow("folder") << false;
    QTest::newRow("fat") << true;
}

// The harness of the current row: on a FAT volume (card) in a "fat" row, on a folder
// otherwise; no harness, with the reason in why, when no FAT volume can be mounted here.
struct RowHarness
{
    std::unique_ptr<FatVolume> card;
    std::unique_ptr<DetectionHarness> harness;
    QString why;

    // Started with the volume measured as it is: the FAT volume from its image, a folder as
    // a small volume.
    bool start() { return card ? harness->start(card->platform({ harness->volume().root() })) : harness->start(); }
};

RowHarness harnessOfTheRow()
{
    QFETCH(bool, fat);
    RowHarness row;
    if (fat) {
        row.card = std::make_unique<FatVolume>();
        if (!row.card->isMounted()) {
            row.why = row.card->failure();
            return row;
        }
    }
    row.harness = fat ? std::make_unique<DetectionHarness>(row.card->path()) : std::make_unique<DetectionHarness>();
    return row;
}

void pressContinue(DetectionHarness &harness)
{
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_continuer")));
    harness.driver().click(QStringLiteral("b_continuer"));
    QVERIFY(harness.waitUntilResting());
}

} // namespace

void TestUpdateFlow::upToDateDeviceRests()
{
    DetectionHarness harness;
    prepareZu(harness, 230100);
    QVERIFY(harness.start());
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    QVERIFY(harness.waitUntilResting());

    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_autreAppareil")));
    QVERIFY(!harness.driver().isShown(QStringLiteral("pb_telechargement")));
    QCOMPARE(fetched(harness), QStringList());
}

void TestUpdateFlow::programUpdate_data()
{
    QTest::addColumn<qint64>("partSize");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("part-wise") << qint64(1000000) << QStringList { partPath(0), partPath(1), partPath(2) };
    QTest::newRow("whole file") << qint64(0) << QStringList { QStringLiteral("/downloads/Cx_u_230100.tar") };
}

void TestUpdateFlow::programUpdate()
{
    QFETCH(qint64, partSize);
    QFETCH(QStringList, paths);

    DetectionHarness harness;
    prepareZu(harness, 230020);
    for (SimResource &resource : harness.sim().state().resources) {
        if (resource.letter == QLatin1String("p") && resource.name == QLatin1String("program"))
            resource.partSize = partSize;
    }
    QVERIFY(harness.start());
    updateProgram(harness);

    DeviceManager *window = harness.window();
    WindowDriver &driver = harness.driver();
    QCOMPARE(fetched(harness), paths);
    QCOMPARE(harness.volume().readFile(programPackage), package(harness, QStringLiteral("program")));
    QVERIFY(!harness.volume().exists(QStringLiteral("Cx_u_230020.tar")));
    QCOMPARE(buildReports(harness).last(), QStringLiteral("230100/0"));
    QCOMPARE(driver.text(QStringLiteral("l_messages")), utf8(reconnectText));
    QVERIFY(driver.isShown(QStringLiteral("l_alert")));
    QCOMPARE(driver.text(QStringLiteral("l_alert")), utf8(ejectAlert));
    // Certificate state 1: the owner reconnects the device and detects it again.
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), utf8("Relancer la détection"));
    QCOMPARE(appContext().programResource->updateState, int(ProgramCopied));
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
}

void TestUpdateFlow::mandatoryProgramAndMap_data()
{
    addFileSystemRows();
}

void TestUpdateFlow::mandatoryProgramAndMap()
{
    RowHarness row = harnessOfTheRow();
    if (!row.harness)
        QSKIP(qPrintable(row.why));
    DetectionHarness &harness = *row.harness;
    // Program 1258 must be replaced; no "maps" folder at all: both without a click.
    prepareZu(harness, 1258, QJsonObject(), QString());
    QVERIFY(row.start());
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    QCOMPARE(appContext().workflow->pendingUpdates, 2);
    QVERIFY(harness.waitUntilResting());

    // Copied, read back and checked on the volume.
    QVERIFY(appContext().downloadManager->verifyPackages);
    QCOMPARE(harness.volume().readFile(QStringLiteral("maps/") + mapPackage), package(harness, QStringLiteral("geo_map")));
    QCOMPARE(harness.volume().readFile(programPackage), package(harness, QStringLiteral("program")));
    QVERIFY(!harness.volume().exists(QStringLiteral("Cx_u_1258.tar")));
    // The map first, then the program, each reported once copied.
    const QStringList reports = buildReports(harness);
    QVERIFY2(reports.indexOf(QStringLiteral("0/1300")) >= 0, qPrintable(reports.join(QLatin1Char(' '))));
    QVERIFY(reports.indexOf(QStringLiteral("0/1300")) < reports.indexOf(QStringLiteral("230100/0")));
    QCOMPARE(appContext().workflow->pendingUpdates, 0);
    QCOMPARE(harness.driver().text(QStringLiteral("l_messages")), utf8(reconnectText));
}

void TestUpdateFlow::brokenPartResumes_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("description");

    // Cut after a full length announcement: the network layer may or may not call it an error.
    QTest::newRow("connection cut in the middle") << QStringLiteral("cut=400000") << QString();
    QTest::newRow("short part reported as a success")
        << QStringLiteral("short=400000") << QStringLiteral("Incomplete transfer: 400000 of 1000000 bytes received");
    QTest::newRow("part longer than a part")
        << QStringLiteral("long=1") << QStringLiteral("The server sent more than 1000000 bytes");
    QTest::newRow("stalled part") << QStringLiteral("stall=300000") << QStringLiteral("No data for 1500 ms");
}

void TestUpdateFlow::brokenPartResumes()
{
    QFETCH(QString, rule);
    QFETCH(QString, description);

    DetectionHarness harness;
    harness.extraIni = QStringLiteral("transfer_timeout_ms=1500\n");
    prepareZu(harness, 230020);
    QVERIFY(harness.sim().addFault(partPath(1) + QLatin1Char(':') + rule + QStringLiteral("@1")));
    QVERIFY(harness.start());
    updateProgram(harness);

    // The download stops with the network text and keeps part00 only.
    WindowDriver &driver = harness.driver();
    const QString message = driver.text(QStringLiteral("l_messages"));
    QVERIFY2(message.startsWith(utf8(downloadErrorStart)), qPrintable(message));
    if (!description.isEmpty())
        QVERIFY2(message.contains(description), qPrintable(message));
    QVERIFY(message.endsWith(
        utf8("Appuyez sur continuer pour redémarrer le téléchargement\n"
             "Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n")));
    QVERIFY(retryOffered(harness.driver()));
    const QByteArray bytes = package(harness, QStringLiteral("program"));
    QFile partial(harness.dataDir() + QLatin1Char('/') + programPackage);
    QVERIFY(partial.open(QIODevice::ReadOnly));
    QCOMPARE(partial.readAll(), bytes.left(1000000));
    partial.close();
    QVERIFY(!harness.volume().exists(programPackage));
    QCOMPARE(appContext().programResource->updateState, int(DownloadIncomplete));

    // "Continuer" goes on from part01 without fetching part00 again.
    pressContinue(harness);
    QCOMPARE(fetched(harness), (QStringList { partPath(0), partPath(1), partPath(1), partPath(2) }));
    QCOMPARE(harness.volume().readFile(programPackage), bytes);
    QCOMPARE(driver.text(QStringLiteral("l_messages")), utf8(reconnectText));
}

void TestUpdateFlow::previousRunResumes_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("two whole parts") << qint64(2000000) << QStringList { partPath(2) };
    // Stopped while a part was being written: the whole part before it is kept.
    QTest::newRow("ends inside a part") << qint64(1500000) << QStringList { partPath(1), partPath(2) };
}

void TestUpdateFlow::previousRunResumes()
{
    QFETCH(qint64, left);
    QFETCH(QStringList, paths);

    // What an earlier run of the manager left in the data directory.
    DetectionHarness harness;
    prepareZu(harness, 230020);
    QVERIFY(harness.start());
    const QByteArray bytes = package(harness, QStringLiteral("program"));
    harness.download(programPackage, bytes.left(int(left)));
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    QVERIFY(harness.waitUntilResting());

    QCOMPARE(fetched(harness), paths);
    QCOMPARE(harness.volume().readFile(programPackage), bytes);
}

void TestUpdateFlow::wrongDigestIsRefused()
{
    DetectionHarness harness;
    prepareZu(harness, 230020);
    QVERIFY(harness.sim().addFault(QStringLiteral("GetResourceDetail_lang:badmd5")));
    QVERIFY(harness.start());
    updateProgram(harness);

    const QString message = harness.driver().text(QStringLiteral("l_messages"));
    QVERIFY2(message.startsWith(utf8("Le fichier téléchargé présente des erreurs:\n")), qPrintable(message));
    QVERIFY(message.contains(utf8("Appuyez sur continuer pour recommencer le téléchargement\n")));
    QVERIFY(retryOffered(harness.driver()));
    QVERIFY(!harness.volume().exists(programPackage));
    QVERIFY(harness.volume().exists(QStringLiteral("Cx_u_230020.tar")));
    QCOMPARE(appContext().programResource->updateState, int(DownloadIncomplete));
    QVERIFY(harness.calls(QStringLiteral("SetBuildNumber")).size() <= 1);
}

void TestUpdateFlow::fullVolume_data()
{
    QTest::addColumn<bool>("fat");
    // A 4 MB tmpfs, and a small FAT32 volume (40 MiB) nearly filled.
    QTest::newRow("tmpfs") << false;
    QTest::newRow("fat") << true;
}

void TestUpdateFlow::fullVolume()
{
    QFETCH(bool, fat);
    std::unique_ptr<TmpfsMount> tmpfs;
    std::unique_ptr<FatVolume> card;
    QString root;
    if (fat) {
        card = std::make_unique<FatVolume>(40);
        if (!card->isMounted())
            QSKIP(qPrintable(card->failure()));
        root = card->path();
    } else {
        tmpfs = std::make_unique<TmpfsMount>(QStringLiteral("4m"));
        if (!tmpfs->isMounted())
            QSKIP(qPrintable(tmpfs->failure()));
        root = tmpfs->path();
    }
    DetectionHarness harness(root);
    prepareZu(harness, 230020);
    // Other files fill most of the card: 2 500 000 bytes of program cannot fit.
    const qint64 filler = fat ? card->space().freeBytesAvailable - 1000000 : 3000000;
    harness.volume().withFile(QStringLiteral("Exchange/video.mp4"), QByteArray(int(filler), 'v'));
    QVERIFY(fat ? harness.start(card->platform({ root })) : harness.start(0));
    updateProgram(harness);

    WindowDriver &driver = harness.driver();
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Espace insuffisant pour copier le fichier sur l'appareil\n"
                  "Supprimez les fichiers inutiles dans le dossier Exchange ou les sous-dossiers.\n"
                  "Contactez le support si vous ne savez pas quels fichiers supprimer\n"
                  "Vous pourrez relancer l'opération après suppression en cliquant sur 'continuer'.\n"
                  "ou abandonner l'opération en cours en cliquant sur 'Quitter le manager'.\n"));
    QVERIFY(retryOffered(harness.driver()));
    QVERIFY(!harness.volume().exists(programPackage));
    // The device keeps the package it has until the new one can be copied.
    QCOMPARE(QFileInfo(harness.volume().path(QStringLiteral("Cx_u_230020.tar"))).size(), qint64(4096));

    // The owner makes room, then "Continuer" copies the package.
    QVERIFY(QFile::remove(harness.volume().path(QStringLiteral("Exchange/video.mp4"))));
    pressContinue(harness);
    QCOMPARE(harness.volume().readFile(programPackage), package(harness, QStringLiteral("program")));
    QCOMPARE(driver.text(QStringLiteral("l_messages")), utf8(reconnectText));
}

void TestUpdateFlow::writeError_data()
{
    QTest::addColumn<bool>("removeVolume");
    QTest::newRow("device still there") << false;
    QTest::newRow("volume removed") << true;
}

void TestUpdateFlow::writeError()
{
    QFETCH(bool, removeVolume);

    DetectionHarness harness;
    // A slow card: the pauses of the copy are where the trouble is made.
    prepareZu(harness, 230020, QJsonObject { { QStringLiteral("sdcard_slow"), true } });
    QVERIFY(harness.start());
    DownloadManager *downloads = appContext().downloadManager;
    // Files may grow to 300 000 bytes from the first pause on: the second write fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    bool limited = false;
    downloads->copyPause = [&](int) {
        if (limited)
            return;
        limited = true;
        if (removeVolume)
            QDir(harness.volume().path(QStringLiteral("zu"))).removeRecursively();
        rlimit small = previous;
        small.rlim_cur = 300000;
        setrlimit(RLIMIT_FSIZE, &small);
    };
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    harness.driver().click(QStringLiteral("b_miseAJourProgram"));
    const bool rested = harness.waitUntilResting();
    setrlimit(RLIMIT_FSIZE, &previous);
    QVERIFY(rested);

    WindowDriver &driver = harness.driver();
    if (removeVolume) {
        // A new detection ran and found no device.
        QCOMPARE(driver.text(QStringLiteral("l_messages")),
                 utf8("La copie du nouveau logiciel sur l'appareil a échoué\n"
                      "L'appareil est devenu innaccessible.\n"
                      "Veuillez vérifier votre connexion et relancer la détection.\n"
                      "Contactez le support en cas d'échecs répétés'."));
        QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
        QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
        return;
    }
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("La copie du nouveau logiciel sur l'appareil a échoué\n"
                  "Vous pouvez ré-exécuter l'opération en cliquant sur 'continuer'.\n"
                  "Contactez le support en cas d'échecs répétés'"));
    QVERIFY(retryOffered(harness.driver()));
    QCOMPARE(QFileInfo(harness.volume().path(programPackage)).size(), qint64(300000));
    // A throttled copy starts again from the beginning, and the result is whole.
    downloads->copyPause = [](int) {};
    pressContinue(harness);
    QCOMPARE(harness.volume().readFile(programPackage), package(harness, QStringLiteral("program")));
}

void TestUpdateFlow::twoStepUpdate_data()
{
    addFileSystemRows();
}

void TestUpdateFlow::twoStepUpdate()
{
    RowHarness row = harnessOfTheRow();
    if (!row.harness)
        QSKIP(qPrintable(row.why));
    DetectionHarness &harness = *row.harness;
    prepareZu(harness, 1259);
    harness.extraIni = QStringLiteral("download_url=%1\n").arg(harness.sim().baseUrl().toString());
    QVERIFY(row.start());
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    harness.driver().click(QStringLiteral("b_miseAJourProgram"));
    QTRY_VERIFY_WITH_TIMEOUT(harness.driver().isEnabled(QStringLiteral("b_continuer")), 20000);

    // The preparation file is on the device and the instructions wait for the owner.
    WindowDriver &driver = harness.driver();
    QCOMPARE(harness.volume().readFile(QStringLiteral("Cx_e_appstop.tar")), harness.sim().appStopBytes());
    QCOMPARE(fetched(harness), QStringList { QStringLiteral("/Cx_e_appstop.tar") });
    QVERIFY(driver.text(QStringLiteral("listeTexte"))
                .startsWith(utf8("Le programme de votre appareil nécessite une mise à jour spécifique.\n")));
    QVERIFY(driver.text(QStringLiteral("listeTexte2"))
                .startsWith(utf8("1) Ejectez et déconnectez votre appareil.     ")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_continuer")));
    QVERIFY(!driver.isEnabled(QStringLiteral("b_quitter")));
    QCOMPARE(driver.text(QStringLiteral("l_alert")), utf8(ejectAlert));

    // The owner reconnects the prepared device and confirms: the program follows.
    driver.click(QStringLiteral("b_continuer"));
    QVERIFY(harness.waitUntilResting());
    QCOMPARE(harness.volume().readFile(programPackage), package(harness, QStringLiteral("program")));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    QVERIFY(!driver.isShown(QStringLiteral("b_continuer")));
    QCOMPARE(buildReports(harness).last(), QStringLiteral("230100/0"));
}

void TestUpdateFlow::twoStepPreparationNotWritten_data()
{
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<QString>("message");
    QTest::newRow("the device cannot take it")
        << false << utf8("Impossible d'accéder à l'appareil veuillez recommencer toute l'opération");
    // 100 MB of noise with no length: stopped at the bound of the maker's answers, never
    // held whole in memory nor written to the device.
    QTest::newRow("an answer without end")
        << true << utf8("Erreur fatale durant le téléchargement:\n The server sent more than 33554432 bytes\n"
                        "Vous pouvez quittez l'application pour effectuer la mise à jour ultérieurement\n");
}

void TestUpdateFlow::twoStepPreparationNotWritten()
{
    QFETCH(bool, garbage);
    QFETCH(QString, message);
    DetectionHarness harness;
    prepareZu(harness, 1259);
    if (garbage)
        QVERIFY(harness.sim().addFault(QStringLiteral("/Cx_e_appstop.tar:garbage=100000000@1")));
    else // A folder where the preparation file should go.
        harness.volume().withFolder(QStringLiteral("Cx_e_appstop.tar"));
    harness.extraIni = QStringLiteral("download_url=%1\n").arg(harness.sim().baseUrl().toString());
    QVERIFY(harness.start());
    updateProgram(harness);

    WindowDriver &driver = harness.driver();
    QCOMPARE(driver.text(QStringLiteral("l_messages")), message);
    // Nothing of the noise reached the device; the folder in the way stays as it was.
    QCOMPARE(QFileInfo::exists(harness.volume().path(QStringLiteral("Cx_e_appstop.tar"))), !garbage);
    QCOMPARE(appContext().workflow->pendingRequest, 0);
    QVERIFY(driver.isEnabled(QStringLiteral("b_lancerDetection")));
    QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), utf8("Relancer la détection"));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    // The whole operation can start again.
    QVERIFY(harness.detect());
}

void TestUpdateFlow::forcedUpdateWithoutDescriptor()
{
    DetectionHarness harness;
    // Program 1258 must be replaced, but the services offer no package name.
    prepareZu(harness, 1258);
    harness.setOfferedFileName(QStringLiteral("p"), QStringLiteral("program"), QString());
    QVERIFY(harness.start());
    harness.holdUpdates = false;
    QVERIFY(harness.detect());
    QVERIFY(harness.waitUntilResting());

    QCOMPARE(fetched(harness), QStringList());
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_autreAppareil")));
    QCOMPARE(harness.driver().text(QStringLiteral("l_versionProgramme")),
             utf8("La mise à jour n'est pas disponible pour le moment.\n"
                  "Veuillez relancer la détection ultérieurement."));
    QVERIFY(harness.driver().isEnabled(QStringLiteral("b_quitter")));
}

QTEST_MAIN(TestUpdateFlow)
#include "tst_updateflow.moc"
