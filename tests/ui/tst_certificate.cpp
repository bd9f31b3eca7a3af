// The certificate of compliance against the simulated services: the page and its number for
// each device, the download and its failures, opening the document with or without a PDF
// viewer on the desktop (then in the manager's own window, which prints it), the users'
// folder in the messages, and the old certificate files.
#include "app/appcontext.h"
#include "detectionharness.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "ui/certificateviewer.h"
#include "ui/devicemanager.h"
#include "utf8text.h"

#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Every test builds its own DetectionHarness. Only the three fields below carry over between tests
// and data rows, and openThePage resets them.
class TestCertificate : public QObject
{
    Q_OBJECT

private slots:
    void pageShowsTheNumberOfEachDevice();
    void downloadSucceeds();
    void downloadFailsWithoutLeavingAFile_data();
    void downloadFailsWithoutLeavingAFile();
    void openWithOrWithoutViewer_data();
    void openWithOrWithoutViewer();
    void openWhenTheFileIsMissing();
    void ownViewerPrintsEveryPage();
    void usersFolderNamedForTheFrenchDesktop();
    void oldCertificateFilesAreRemoved();

private:
    // Device 1001 (certificate 5001) detected, its updates left alone, the certificate page shown.
    bool openThePage(DetectionHarness &harness);
    // Every URL the window asked the desktop to open, in order. It is filled by the openUrl hook
    // installed in openThePage and cleared there.
    QList<QUrl> m_opened;
    // What the desktop opens: PDF files (a viewer), web pages (a browser).
    bool m_viewer = true;
    // The hook's answer for any URL that is not a local file; false makes the window behave as if
    // no browser opened the page.
    bool m_browser = true;
};

namespace {

// The name the certificate numbered 5001 is saved under in the data directory. The tests compare
// whole directory listings against it.
const QString fileName5001 = QStringLiteral("QUORVEL-tessalis-certificat-5001.pdf");

// The warning the page puts on the message line when it opens. It is compared whole, line breaks
// and trailing newline included.
const char *const pageWarning =
    "Attention: ce certificat n'est valable que pour cet appareil, la présente mise en conformité,\n"
    "ainsi que les futures mises à jour exclusivement mises à disposition par QUORVEL.\n\n"
    "Téléchargez, imprimez et conservez ce document dans votre véhicule, il pourra vous être demandé\n"
    "par les autorités lors de contrôles routiers\n";


// The certificate number as the page's text shows it.
QString numberShown(WindowDriver &driver)
{
    const QString text = driver.label(QStringLiteral("l_certificate"))->text();
    const QString marker = utf8("N° ");
    // Takes the word right after the "N° " marker, up to the next space. For example, "... N° 5001
    // abc" gives "5001". A text without the marker gives an empty string, so the comparison fails
    // instead of matching some other part of the text.
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : text.mid(at + marker.size()).section(QLatin1Char(' '), 0, 0);
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a dot file or partial file left behind by a failed download
    // would show up in the listing comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

bool TestCertificate::openThePage(DetectionHarness &harness)
{
    // The built-in scenario comes first. The volume then gets an identity with build 230020, a
    // program archive and a map file, so detection finds a registered device whose certificate
    // request is made.
    if (!harness.sim().loadScenarioJson(SimScenario::builtInDefaultJson()))
        return false;
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020))
        .withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 4000)
        .withMapFile(QStringLiteral("FR-1200-p.stm"), 5000);
    harness.holdUpdates = false;
    // A failure to start, to detect or to reach rest makes the method return false, and each test
    // turns that into a QVERIFY failure.
    if (!harness.start() || !harness.detect() || !harness.waitUntilResting())
        return false;
    DeviceManager *window = harness.window();
    // Reset on every call because the test object, and so these fields, is shared by all tests and
    // data rows.
    m_opened.clear();
    m_viewer = true;
    m_browser = true;
    // Stands in for the desktop. It records each URL and answers as if a viewer opened local files
    // and a browser opened everything else, following the two flags, which a test may change after
    // this point.
    window->openUrl = [this](const QUrl &url) {
        m_opened << url;
        return url.isLocalFile() ? m_viewer : m_browser;
    };
    // The certificate button is enabled only when detection obtained a certificate; without it the
    // page cannot be reached.
    if (!harness.driver().isEnabled(QStringLiteral("b_pageCertificate")))
        return false;
    harness.driver().click(QStringLiteral("b_pageCertificate"));
    // The request log is cleared once the page is open, so the download tests count only the
    // requests made by the download itself; downloadSucceeds expects exactly one.
    harness.sim().clearLog();
    return harness.driver().currentPage() == QLatin1String("page_certificate");
}

void TestCertificate::pageShowsTheNumberOfEachDevice()
{
    DetectionHarness harness;
    QVERIFY(openThePage(harness));
    WindowDriver &driver = harness.driver();
    QCOMPARE(numberShown(driver), QStringLiteral("5001"));
    QVERIFY(driver.label(QStringLiteral("l_certificate"))->text().contains(utf8("certifiés")));
    QCOMPARE(driver.text(QStringLiteral("label_10")), utf8("Certificat de mise en conformité"));
    QVERIFY(driver.isShown(QStringLiteral("b_downloadCertificate")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_downloadCertificate")));
    QCOMPARE(driver.text(QStringLiteral("b_downloadCertificate")), utf8("Générer et Télécharger le document"));
    QVERIFY(!driver.isShown(QStringLiteral("b_openCertificate")));
    QVERIFY(!driver.isShown(QStringLiteral("b_downloadReader")));
    QVERIFY(driver.isShown(QStringLiteral("b_returnCertificate")));
    QCOMPARE(driver.text(QStringLiteral("l_messages")), utf8(pageWarning));
    // The warning is drawn left-aligned, unlike centred messages; the bit test accepts any other
    // alignment flags set alongside.
    QVERIFY(driver.label(QStringLiteral("l_messages"))->alignment() & Qt::AlignLeft);

    // Back home, then another device: its own number on the page.
    driver.click(QStringLiteral("b_returnCertificate"));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
    driver.click(QStringLiteral("b_autreAppareil"));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_detection"));
    // The second device has its own ICCID, IMEI and build 230100. Its identity replaces the first
    // one on the same volume, and detection runs again from the detection page reached through
    // b_autreAppareil.
    harness.volume().withIdentity(
        DetectionHarness::identity(QStringLiteral("89331503190000123453"), QStringLiteral("356938035643811"), 230100));
    QVERIFY(harness.detect());
    QVERIFY(harness.waitUntilResting());
    QVERIFY(driver.isEnabled(QStringLiteral("b_pageCertificate")));
    driver.click(QStringLiteral("b_pageCertificate"));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_certificate"));
    // The scenario's record for this second device carries certificate 5003, so the page must not
    // keep showing the first device's number.
    QCOMPARE(numberShown(driver), QStringLiteral("5003"));
}

void TestCertificate::downloadSucceeds()
{
    DetectionHarness harness;
    QVERIFY(openThePage(harness));
    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // Exactly one request, for the PDF of certificate 5001, was made after the page opened.
    QCOMPARE(harness.sim().requestLog().size(), 1);
    QCOMPARE(harness.sim().requestLog().first().path, QStringLiteral("/certificates/5001.pdf"));
    // Only the certificate and qzm.ini remain in the data directory: no temporary or partial file
    // is left from the transfer.
    QCOMPARE(filesIn(harness.dataDir()), (QStringList{ fileName5001, QStringLiteral("qzm.ini") }));
    QFile pdf(harness.dataDir() + QLatin1Char('/') + fileName5001);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The file starts with the PDF signature, so it holds the document and not an error page.
    QVERIFY(pdf.read(5) == "%PDF-");
    // The folder in the message uses native separators, so on Windows it reads with backslashes.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Votre certificat a été téléchargé dans le dossier %1\n sous le nom de %2\n")
                 .arg(QDir::toNativeSeparators(harness.dataDir()), fileName5001));
    QVERIFY(driver.isShown(QStringLiteral("b_openCertificate")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_openCertificate")));
    QVERIFY(!driver.isShown(QStringLiteral("transfert_tailleFichier")));
    // A successful download sets certificateState to 4; tst_detection shows it at 1 right after
    // the certificate answer is read.
    QCOMPARE(appContext().device->certificateState, 4);
    // The owner may go on: quit or connect another device.
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));
}

void TestCertificate::downloadFailsWithoutLeavingAFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("earlierCertificate");

    // The simulator gets one fault for every path under /certificates/, as each row's name
    // describes. The last row places a certificate under the same name before the download.
    QTest::newRow("not found") << "/certificates/*:http=404" << false;
    QTest::newRow("cut short") << "/certificates/*:cut=1000" << false;
    QTest::newRow("cut short, an earlier certificate kept") << "/certificates/*:cut=1000" << true;
}

void TestCertificate::downloadFailsWithoutLeavingAFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, earlierCertificate);

    DetectionHarness harness;
    QVERIFY(openThePage(harness));
    // The earlier content is 28 bytes, shorter than the real download, which is what the last
    // check of this test relies on.
    const QByteArray earlier("%PDF-1.4 earlier certificate");
    if (earlierCertificate)
        harness.download(fileName5001, earlier);
    QVERIFY(harness.sim().addFault(fault));
    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // The same failure message for a bad status and for a cut transfer. It invites the owner to
    // try again at once.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Erreur durant le téléchargement du certificat, vous pouvez réessayer l'opération immédiatement.\n"
                  "En cas d'insuccès répétés, vous pourrez redemander le téléchargement ultérieurement\n"
                  "depuis votre compte sur notre site http://127.0.0.1:1' \n"));
    // No part of the failed document is left that a later start could take for a certificate.
    if (earlierCertificate) {
        // After a failure, an earlier certificate of the same name is still there, byte for byte,
        // and no partial file sits beside it.
        QCOMPARE(filesIn(harness.dataDir()), (QStringList{ fileName5001, QStringLiteral("qzm.ini") }));
        QFile pdf(harness.dataDir() + QLatin1Char('/') + fileName5001);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), earlier);
    } else {
        QCOMPARE(filesIn(harness.dataDir()), QStringList{ QStringLiteral("qzm.ini") });
    }
    // After a failure nothing can be opened, but the download can be asked for again and the owner
    // can still quit or change device.
    QVERIFY(!driver.isShown(QStringLiteral("b_openCertificate")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_downloadCertificate")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_quitter")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_autreAppareil")));

    // The owner tries again at once, and this time it works.
    harness.sim().clearFaults();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    QVERIFY(driver.isEnabled(QStringLiteral("b_openCertificate")));
    // A file larger than the 28 earlier bytes shows the retry wrote the real document, including
    // in the row where the earlier file was there.
    QVERIFY(QFile(harness.dataDir() + QLatin1Char('/') + fileName5001).size() > earlier.size());
}

void TestCertificate::openWithOrWithoutViewer_data()
{
    // viewer: the desktop opens PDF files. ownViewer: the manager's own window can show the
    // document. browser: the desktop opens web pages.
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("ownViewer");
    QTest::addColumn<bool>("browser");
    QTest::newRow("a PDF viewer") << true << true << true;
    QTest::newRow("the manager's own viewer") << false << true << true;
    QTest::newRow("no viewer, a browser") << false << false << true;
    QTest::newRow("no viewer, no browser") << false << false << false;
}

void TestCertificate::openWithOrWithoutViewer()
{
    QFETCH(bool, viewer);
    QFETCH(bool, ownViewer);
    QFETCH(bool, browser);

    DetectionHarness harness;
    QVERIFY(openThePage(harness));
    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    m_viewer = viewer;
    m_browser = browser;
    // A showDocument hook that returns false stands for the manager's own window failing to show
    // the document.
    if (!ownViewer)
        harness.window()->showDocument = [](const QString &) { return false; };
    // An alert is raised before opening, so that a successful opening can be checked to have
    // hidden the alert line.
    harness.window()->displayAlert(1);
    driver.click(QStringLiteral("b_openCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    const QString path = harness.dataDir() + QLatin1Char('/') + fileName5001;
    // The desktop is tried first and exactly once, with the file's URL, in every row.
    QCOMPARE(m_opened, QList<QUrl>{ QUrl::fromLocalFile(path) });
    // The manager's own window, open only when the desktop has no viewer.
    CertificateViewer *shown = nullptr;
    // Looks for a visible CertificateViewer among the application's top-level windows; the last
    // one found is kept.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<CertificateViewer *>(widget); candidate && candidate->isVisible())
            shown = candidate;
    }
    // The own window is shown only in the second row, where the desktop had no viewer and the own
    // window could show the document.
    QCOMPARE(shown != nullptr, !viewer && ownViewer);
    if (shown) {
        // The certificate the services made, page by page.
        QCOMPARE(shown->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(shown->document()->pageCount(), 1);
        QVERIFY(shown->windowTitle().endsWith(fileName5001));
        // Closed after the checks so that no visible viewer is left among the application's
        // top-level widgets.
        shown->close();
    }
    // The first two rows: the document was shown, so the window returns to the device page with a
    // message saying where the file is.
    if (viewer || ownViewer) {
        QCOMPARE(driver.currentPage(), QStringLiteral("page_device"));
        QCOMPARE(driver.text(QStringLiteral("l_messages")),
                 utf8("Votre certificat a été établi et téléchargé dans le dossier \"%1\",\nsous le nom de \"%2\"\n"
                      "Vous pouvez l'ouvrir et l'imprimer depuis l'explorateur.\nSi le fichier ne s'ouvre pas vous "
                      "devrez charger Adobe acrobat reader ou tout autre outil de lecture de fichier pdf\nVous pouvez "
                      "télécharger Adobe acrobat reader à l'adresse http://127.0.0.1:1/fr/reader\n")
                     .arg(QDir::toNativeSeparators(harness.dataDir()), fileName5001));
        QVERIFY(!driver.isShown(QStringLiteral("l_alert")));
        QVERIFY(!driver.isShown(QStringLiteral("b_downloadReader")));
        return;
    }
    // No viewer: the reader's download page is offered, and taken away once used.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_certificate"));
    QVERIFY(driver.isShown(QStringLiteral("b_downloadReader")));
    QVERIFY(driver.isEnabled(QStringLiteral("b_downloadReader")));
    const QString before = driver.text(QStringLiteral("l_messages"));
    driver.click(QStringLiteral("b_downloadReader"));
    // The reader's page is handed to the desktop, whatever the browser flag says, after the file's
    // URL.
    QCOMPARE(m_opened.last(), QUrl(QStringLiteral("http://127.0.0.1:1/fr/reader")));
    QVERIFY(!driver.isShown(QStringLiteral("b_downloadReader")));
    // Without a browser the owner is given the address to type elsewhere.
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             browser ? before
                     : utf8("Aucun navigateur n'a pu ouvrir la page de téléchargement du lecteur PDF.\n"
                            "Vous pouvez la consulter à l'adresse http://127.0.0.1:1/fr/reader\n"));
}

// Uses CertificateViewer on its own, without a harness or simulated services.
void TestCertificate::ownViewerPrintsEveryPage()
{
    QTemporaryDir folder;
    // A certificate of two pages, each with a black band where the page starts.
    const QString certificate = folder.filePath(QStringLiteral("certificat.pdf"));
    {
        // The inner block ends the painter and then the writer, which finishes the PDF file before
        // the viewer loads it.
        QPdfWriter writer(certificate);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // A black band over the top tenth of each page, which the checks below look for in the
        // printed copy.
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 10), Qt::black);
        writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 10), Qt::black);
    }
    CertificateViewer viewer;
    // Loading a file that does not exist fails. The load that follows shows the same viewer can
    // still take a real document.
    QVERIFY(!viewer.load(folder.filePath(QStringLiteral("missing.pdf"))));
    QVERIFY(viewer.load(certificate));
    QCOMPARE(viewer.document()->pageCount(), 2);

    // Printed to a PDF file, as a printer of the system would receive it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    QVERIFY(viewer.printTo(&printer));
    QPdfDocument result;
    QCOMPARE(result.load(printed), QPdfDocument::Error::None);
    QCOMPARE(result.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        // The band came through at the top of each page, the rest stayed white.
        // (The page is rendered on a transparent ground: paper is what nothing was drawn on.)
        const QImage image = result.render(page, QSize(210, 297));
        const QRgb band = image.pixel(105, 25);
        const QRgb paper = image.pixel(105, 200);
        // The band pixel must be opaque and dark (grey below 64); the page number is printed if it
        // is not.
        QVERIFY2(qAlpha(band) == 255 && qGray(band) < 64, qPrintable(QString::number(page)));
        // The paper pixel must be transparent or light (grey above 192).
        QVERIFY2(qAlpha(paper) == 0 || qGray(paper) > 192, qPrintable(QString::number(page)));
    }
}

void TestCertificate::openWhenTheFileIsMissing()
{
    DetectionHarness harness;
    QVERIFY(openThePage(harness));
    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The certificate is deleted between the download and the opening, so the window finds no file
    // to open.
    QVERIFY(QFile::remove(harness.dataDir() + QLatin1Char('/') + fileName5001));
    driver.click(QStringLiteral("b_openCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());

    // Nothing reaches the desktop: the missing file is caught before any URL is handed on.
    QCOMPARE(m_opened, QList<QUrl>());
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             QStringLiteral("Une erreur est survenue, impossible d'ouvrir le fichier du certificat.\n"
                            "Veuillez prendre contact avec le support au 0 899 555 014\n"));
    // The page stays on the certificate, with an error message and no offer of a PDF reader.
    QCOMPARE(driver.currentPage(), QStringLiteral("page_certificate"));
    QVERIFY(!driver.isShown(QStringLiteral("b_downloadReader")));
}

void TestCertificate::usersFolderNamedForTheFrenchDesktop()
{
    // The home folder below a "Users" folder, as on the owner's computer.
    QTemporaryDir top;
    // A fake home folder below a "Users" folder, made inside a temporary folder so nothing outside
    // it is touched.
    QVERIFY(QDir().mkpath(top.path() + QStringLiteral("/Users/paul")));
    // TMPDIR points into the fake home only while the harness is built and the page opened, and is
    // restored before any QVERIFY can return early, so later tests get the old value back.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", (top.path() + QStringLiteral("/Users/paul")).toLocal8Bit());
    DetectionHarness harness;
    const bool opened = openThePage(harness);
    qputenv("TMPDIR", previous);
    QVERIFY(opened);
    // The data directory was made below the fake home, so its path holds the "/Users/" segment the
    // message must rename.
    QVERIFY(harness.dataDir().contains(QLatin1String("/Users/paul/")));

    WindowDriver &driver = harness.driver();
    driver.click(QStringLiteral("b_downloadCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The expected folder replaces only the "/Users/" segment with "/Utilisateurs/" and then
    // converts to native separators, as the desktop would name it.
    const QString shown = QDir::toNativeSeparators(QString(harness.dataDir()).replace(
        QLatin1String("/Users/"), QLatin1String("/Utilisateurs/")));
    QCOMPARE(driver.text(QStringLiteral("l_messages")),
             utf8("Votre certificat a été téléchargé dans le dossier %1\n sous le nom de %2\n").arg(shown, fileName5001));
    // The file itself is where the data directory really is.
    QVERIFY(QFile::exists(harness.dataDir() + QLatin1Char('/') + fileName5001));

    driver.click(QStringLiteral("b_openCertificate"));
    QVERIFY(DetectionHarness::waitUntilQuiet());
    // The URL handed to the desktop uses the real path, not the renamed one shown to the owner.
    QCOMPARE(m_opened, QList<QUrl>{ QUrl::fromLocalFile(harness.dataDir() + QLatin1Char('/') + fileName5001) });
    // The message after opening quotes the renamed folder as well.
    QVERIFY(driver.text(QStringLiteral("l_messages")).contains(QStringLiteral("\"%1\"").arg(shown)));
}

// Old certificate files are put in the data directory after start and before detection; the
// detection then removes those of this device.
void TestCertificate::oldCertificateFilesAreRemoved()
{
    DetectionHarness harness;
    QVERIFY(harness.loadDevice(DetectionHarness::defaultDevice()));
    harness.volume()
        .withIdentity(DetectionHarness::identity(DetectionHarness::iccid(), DetectionHarness::imei(), 230020))
        .withProgramArchive(QStringLiteral("Cx_u_230020.tar"), 4000);
    QVERIFY(harness.start());
    const QStringList oldNames{ QStringLiteral("conformite_356938035643809.pdf"),
                                QStringLiteral("QUORVEL-ZU-Certificat-5001.pdf"),
                                QStringLiteral("Certificat-tessalis-5001.pdf") };
    for (const QString &name : oldNames)
        harness.download(name, "%PDF-1.4 old");
    // Another device's old certificate is not this device's to remove.
    harness.download(QStringLiteral("Certificat-tessalis-5003.pdf"), "%PDF-1.4 other");
    harness.download(fileName5001, "%PDF-1.4 current");
    QVERIFY(harness.detect());

    // What is left: the other device's file, the current certificate under its present name, and
    // qzm.ini. The three old names of device 5001 are gone.
    QCOMPARE(filesIn(harness.dataDir()), (QStringList{ QStringLiteral("Certificat-tessalis-5003.pdf"), fileName5001,
                                                       QStringLiteral("qzm.ini") }));
}

QTEST_MAIN(TestCertificate)
#include "tst_certificate.moc"
