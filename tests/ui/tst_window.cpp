// The window as start-up leaves it, in French and with the English catalogue, on screens
// large and small, and its title with a long volume path.
#include "app/appcontext.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "ui_devicemanager.h"
#include "utf8text.h"
#include "windowdriver.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTranslator>

namespace {

// What the owner sees of the window: the page, the message and title lines, and each button
// shown with whether it can be pressed.
QStringList visibleState(DeviceManager *window)
{
    const WindowDriver driver(window);
    QStringList state {driver.currentPage(), driver.text(QStringLiteral("l_messages")),
                       driver.text(QStringLiteral("l_titrePageDevice"))};
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (driver.isShown(button->objectName()))
            state << button->objectName() + (button->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    return state;
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void buttonsAfterConstruction_data();
    void buttonsAfterConstruction();
    void englishCatalogue();
    void continueWithoutConnectionDoesNothing();
    void screenSizes_data();
    void screenSizes();
    void titleElidesTheVolumePath_data();
    void titleElidesTheVolumePath();
};

void TestWindow::initialState()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("QuorvelZuManager"));
    QCOMPARE(driver.currentPage(), QStringLiteral("page_texte"));
    QCOMPARE(driver.text(QStringLiteral("build_label")), QStringLiteral("QuorvelZuManager ver 2.8 build 96"));
    QVERIFY(driver.text(QStringLiteral("listeTexte")).isEmpty());
    for (const char *name : {"transfert_tailleFichier", "transfert_label_tailleFichier", "transfert_tempsRestant",
                             "transfert_label_tempsRestant", "pb_telechargement", "b_continuer", "b_validerEnregistrement",
                             "b_nouvelleVersion", "listeTexte2"})
        QVERIFY2(!driver.isShown(QLatin1String(name)), name);
}

void TestWindow::buttonsAfterConstruction_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");

    // No device is detected yet: no POI button is offered.
    for (const char *name : {"b_quitter", "b_lancerDetection", "b_autreAppareil", "b_continuer", "b_transferPois",
                             "b_clearPoiFile", "b_downloadPois", "b_pageCertificate", "b_miseAJourProgram",
                             "b_miseAJourGeoMap"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    for (const char *name : {"b_siteLink"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void TestWindow::buttonsAfterConstruction()
{
    QFETCH(QString, button);
    QFETCH(bool, enabled);

    TestEnvironment environment;
    QCOMPARE(WindowDriver(appContext().window).isEnabled(button), enabled);
}

void TestWindow::englishCatalogue()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        TestEnvironment environment;
        WindowDriver driver(appContext().window);
        QCOMPARE(driver.text(QStringLiteral("b_quitter")), QStringLiteral("Quit manager"));
        QCOMPARE(driver.text(QStringLiteral("b_lancerDetection")), QStringLiteral("Start detection"));
        QCOMPARE(appContext().window->noDeviceTitle, QStringLiteral("No driving assistant connected"));
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestWindow::continueWithoutConnectionDoesNothing()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    // Resting after a service error of the registration, the owner reading its message.
    appContext().workflow->moveTo(6, 9);
    window->displayMessage(QStringLiteral("Identifiant ou mot de passe incorrect"));
    auto *continuer = driver.button(QStringLiteral("b_continuer"));
    continuer->setEnabled(true);
    continuer->show();
    const QStringList before = visibleState(window);
    continuer->click();
    QCoreApplication::processEvents();
    // The page, the texts and the buttons the owner sees stay as they were, and no request
    // leaves for the services.
    QCOMPARE(visibleState(window), before);
    QCOMPARE(appContext().adminServer->soaprequests, 0);
    QVERIFY(!window->engineBusy());
}

void TestWindow::screenSizes_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("full HD") << QRect(0, 0, 1920, 1050) << false;
    QTest::newRow("room for the title bar") << QRect(0, 0, 1280, 800) << false;
    QTest::newRow("laptop with a panel") << QRect(0, 0, 1366, 740) << true;
    QTest::newRow("small and narrow") << QRect(0, 0, 640, 450) << true;
}

void TestWindow::screenSizes()
{
    QFETCH(QRect, available);
    QFETCH(bool, scrolls);

    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    QWidget *content = window->ui->centralWidget;
    const QRect progressBar = window->ui->pb_telechargement->geometry();
    const int contentHeight = 750 - window->menuBar()->sizeHint().height();
    window->fitToScreen(available);

    auto *scroll = qobject_cast<QScrollArea *>(window->centralWidget());
    QCOMPARE(scroll != nullptr, scrolls);
    if (!scrolls) {
        // The form's window, as it always was.
        QCOMPARE(window->centralWidget(), content);
        QCOMPARE(window->size(), QSize(800, 750));
        QCOMPARE(window->minimumSize(), QSize(700, 750));
        QCOMPARE(window->maximumSize(), QSize(800, 750));
        return;
    }
    // The window and its title bar fit the screen; the content keeps the form's size and
    // every control its place, the lowest ones reached by scrolling.
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    QVERIFY(window->height() + titleBar <= available.height());
    QVERIFY(window->width() <= available.width());
    QCOMPARE(scroll->widget(), content);
    QVERIFY(content->height() >= contentHeight);
    QCOMPARE(window->ui->pb_telechargement->geometry(), progressBar);
    window->ui->pb_telechargement->show();
    // The scroll area takes its new size from the window's layout.
    QCoreApplication::processEvents();
    scroll->ensureWidgetVisible(window->ui->pb_telechargement);
    QVERIFY2(scroll->viewport()->height() < content->height(),
             qPrintable(QStringLiteral("%1 %2").arg(scroll->viewport()->height()).arg(content->height())));
    const QRect seen(window->ui->pb_telechargement->mapTo(scroll->viewport(), QPoint(0, 0)), progressBar.size());
    // Its whole height in view (a narrow screen scrolls sideways too).
    QVERIFY(seen.top() >= 0 && seen.bottom() < scroll->viewport()->height());
    QVERIFY(seen.left() < scroll->viewport()->width());

    // Moved to a screen where it fits: the form's window again.
    window->fitToScreen(QRect(0, 0, 1920, 1050));
    QCOMPARE(window->centralWidget(), content);
    QCOMPARE(window->size(), QSize(800, 750));
    QCOMPARE(window->maximumSize(), QSize(800, 750));
}

void TestWindow::titleElidesTheVolumePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("elided");

    QTest::newRow("short path") << QStringLiteral("/media/owner/ZU") << false;
    QTest::newRow("long path") << QStringLiteral("/media/owner/") + QString(60, QLatin1Char('a')) + QStringLiteral("/ZU-LAST")
                               << true;
}

void TestWindow::titleElidesTheVolumePath()
{
    QFETCH(QString, path);
    QFETCH(bool, elided);

    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    appContext().device->imei = QStringLiteral("351234567890123");
    appContext().device->volumeRoot = path;
    window->showDetectedDevice();

    QLabel *title = window->ui->l_titrePageDevice;
    const QString start = utf8("Votre assistant d'aide à la conduite N° 351234567890123 a été détecté sur ");
    const QFontMetrics metrics(title->font());
    QVERIFY(metrics.horizontalAdvance(title->text()) <= title->contentsRect().width());
    if (!elided) {
        QCOMPARE(title->text(), start + path);
        QCOMPARE(title->toolTip(), QString());
        return;
    }
    // The start of the path and its end are shown, the middle is the ellipsis; the whole
    // title is in the tool tip.
    QCOMPARE(title->toolTip(), start + path);
    QVERIFY2(title->text().startsWith(start + QStringLiteral("/med")), qPrintable(title->text()));
    QVERIFY2(title->text().endsWith(QStringLiteral("LAST")), qPrintable(title->text()));
    QVERIFY(title->text().contains(QChar(0x2026)));

    // A narrower title is elided again.
    const QString wide = title->text();
    title->resize(title->width() - 150, title->height());
    QVERIFY(title->text().size() < wide.size());
    QVERIFY(metrics.horizontalAdvance(title->text()) <= title->contentsRect().width());
    QVERIFY(title->text().startsWith(start));
    QCOMPARE(title->toolTip(), start + path);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
