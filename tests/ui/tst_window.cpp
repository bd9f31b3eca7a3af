// The window as start-up leaves it, in French and with the English catalogue.
#include "app/appcontext.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "windowdriver.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void buttonsAfterConstruction_data();
    void buttonsAfterConstruction();
    void englishCatalogue();
    void continueWithoutConnectionDoesNothing();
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
    QCOMPARE(window->phase, 1);
    QCOMPARE(window->step, 0);
    QCOMPARE(window->pendingRequest, 0);
    QCOMPARE(window->pendingUpdates, 0);
    QCOMPARE(window->languageId, 2);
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
    window->phase = 6;
    window->step = 9;
    auto *continuer = WindowDriver(window).button(QStringLiteral("b_continuer"));
    continuer->setEnabled(true);
    continuer->show();
    continuer->click();
    QCOMPARE(window->phase, 6);
    QCOMPARE(window->step, 9);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
