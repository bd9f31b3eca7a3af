// The main window form as built by setupUi: pictures, pages, the controls each page shows
// and their texts, emphasis, interaction settings and the instruction rich texts. Places
// and sizes are not restated here: tst_textfit checks that every text fits its control.

#include "ui_devicemanager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// Every slot inspects the one form that initTestCase builds into m_window. The data-driven slots
// use each row's tag as the object name that control() looks up, so a row tag must match an
// objectName in the form exactly.
class tst_Form : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any other slot. The resource registration comes before setupUi so that any
    // resource path setupUi uses, such as the window icon checked in window(), already resolves
    // when the form is built.
    void initTestCase();

    void pictures_data();
    void pictures();
    void devicePicturesAreDistinct();

    void window();
    void pages();

    void controls_data();
    void controls();

    void emphasis_data();
    void emphasis();

    void labelBehaviour_data();
    void labelBehaviour();

    void fieldSettings();

    void richTexts_data();
    void richTexts();

private:
    // Turns a row tag into a widget. It returns the window itself when the name is the window's
    // own objectName, otherwise any descendant with that name, and null when nothing matches,
    // which every caller turns into a failed QVERIFY.
    QWidget *control(const QString &name) const;

    // Built when tst_Form is constructed, so the application object must already exist. Everything
    // setupUi creates is parented into it and lives for the whole run.
    QMainWindow m_window;
    // Holds pointers to the children of m_window, and they are valid only after initTestCase has
    // run setupUi.
    Ui::DeviceManager m_ui;
};

namespace {

// Shared by pictures_data and devicePicturesAreDistinct. The distinctness failure message looks up
// a path by its index here, so the order of this list and the order of the loaded images must stay
// the same.
const QStringList devicePictures {
    QStringLiteral("://zu_run"), QStringLiteral("://zu_usb"), QStringLiteral("://zu_start"),
    QStringLiteral("://pelko_run"), QStringLiteral("://pelko_usb"), QStringLiteral("://pelko_start")};

// The button caption with its quote marks, as the instruction texts mention it. Only quoted
// mentions count as the bold phrase, so the unquoted button caption itself never matches.
const QString launchButton = QStringLiteral("\"Lancer la détection\"");

} // namespace

void tst_Form::initTestCase()
{
    // The pictures live in the static core library; nothing else pulls them in.
    Q_INIT_RESOURCE(resources);
    m_ui.setupUi(&m_window);
}

QWidget *tst_Form::control(const QString &name) const
{
    // findChild searches descendants only, never the object itself, so the "DeviceManager"
    // emphasis row needs this check to reach the window.
    if (m_window.objectName() == name)
        return const_cast<QMainWindow *>(&m_window);
    return m_window.findChild<QWidget *>(name);
}

void tst_Form::pictures_data()
{
    QTest::addColumn<QString>("path");
    // Chooses the size rule in pictures(): true compares with the picture label, false requires a
    // square.
    QTest::addColumn<bool>("devicePicture");

    QTest::newRow("favicon") << QStringLiteral(":/images/favicon.png") << false;
    // The path itself serves as the row tag, so a failing row names the resource directly.
    for (const QString &path : devicePictures)
        QTest::newRow(qPrintable(path)) << path << true;
}

void tst_Form::pictures()
{
    QFETCH(QString, path);
    QFETCH(bool, devicePicture);

    // A null pixmap means the resource is missing or could not be decoded. The failure message
    // carries the path either way.
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    // Device pictures fill the picture label without scaling; the icon is square.
    if (devicePicture)
        QCOMPARE(pixmap.size(), m_ui.l_imageQuorvel->size());
    else
        QCOMPARE(pixmap.width(), pixmap.height());
}

void tst_Form::devicePicturesAreDistinct()
{
    // Each situation and model has its own picture, not an alias of another.
    QList<QImage> images;
    // Each image is compared with every image loaded before it, so six pictures give 15
    // comparisons. QImage equality compares size, format and pixel data, not the path.
    for (const QString &path : devicePictures) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Index i in images matches index i in devicePictures, because a null image fails before
        // it is appended and the images are appended in list order.
        for (int i = 0; i < images.size(); ++i)
            QVERIFY2(images.at(i) != image, qPrintable(devicePictures.at(i) + QLatin1String(" == ") + path));
        images.append(image);
    }
}

void tst_Form::window()
{
    QCOMPARE(m_window.objectName(), QStringLiteral("DeviceManager"));
    QCOMPARE(m_window.windowTitle(), QStringLiteral("QuorvelZuManager"));
    QVERIFY(!m_window.windowIcon().isNull());

    // Compares pointers: setupUi must have installed its own central widget and menu bar into the
    // window, not merely created them.
    QCOMPARE(m_window.centralWidget(), m_ui.centralWidget);
    QCOMPARE(m_window.menuBar(), m_ui.menuBar);
    // The menu bar exists but carries no menus or actions.
    QVERIFY(m_ui.menuBar->actions().isEmpty());
}

void tst_Form::pages()
{
    // The window shows a page by its object; a page missing from the wizard is never shown.
    // Which page shows first is the window's choice (tst_window::initialState).
    for (const char *name : {"page_device", "page_detection", "page_enregistrement", "page_texte", "page_certificate"}) {
        // Searches all descendants by name; the next check then requires the page to belong to the
        // stack itself, where indexOf gives -1 for any other widget.
        auto *page = m_window.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(page, name);
        QVERIFY2(m_ui.pageWizard->indexOf(page) >= 0, name);
    }
}

void tst_Form::controls_data()
{
    QTest::addColumn<QString>("className");
    // Compared with the direct parentWidget only. A control moved into an intermediate container
    // widget fails even if it still shows on the same page.
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text"); // null: the control shows no text of its own

    const QString label = QStringLiteral("QLabel");
    const QString button = QStringLiteral("QPushButton");
    const QString device = QStringLiteral("page_device");
    const QString registration = QStringLiteral("page_enregistrement");
    const QString certificate = QStringLiteral("page_certificate");
    const QString central = QStringLiteral("centralWidget");

    // The stack is a direct child of the central widget, and it shows no text.
    QTest::newRow("pageWizard") << QStringLiteral("QStackedWidget") << central << QString();

    QTest::newRow("l_deviceType") << label << device << QStringLiteral("Type de l'appareil :");
    // An empty QStringLiteral is not null, so this row requires the text to be exactly empty. Rows
    // that pass QString() skip the text check entirely.
    QTest::newRow("l_versionProgramme") << label << device << QStringLiteral("");
    QTest::newRow("b_firmwareUpdates") << button << device << QStringLiteral("Voir les mises à jour");
    QTest::newRow("b_miseAJourGeoMap") << button << device << QStringLiteral("Mettre à jour");
    QTest::newRow("l_alert") << label << device << QStringLiteral("");

    QTest::newRow("label_4") << label << QStringLiteral("page_detection")
        << QStringLiteral("Détection de votre Quorvel Tessalis");
    // No text check here; this label's rich text is examined in richTexts().
    QTest::newRow("l_nouvelleDetection") << label << QStringLiteral("page_detection") << QString();

    QTest::newRow("titreEnregistrement") << label << registration
        << QStringLiteral("Enregistrement de votre Quorvel Tessalis");
    QTest::newRow("label_mdp") << label << registration << QStringLiteral("Mot de passe");
    QTest::newRow("edit_password") << QStringLiteral("QLineEdit") << registration << QStringLiteral("");
    // The date edit and the combo box carry no text to compare, so both rows skip the text check.
    QTest::newRow("dateEdit_acquistionDate") << QStringLiteral("QDateEdit") << registration << QString();
    QTest::newRow("combo_country") << QStringLiteral("QComboBox") << registration << QString();
    QTest::newRow("label_2") << label << registration << QStringLiteral("Parrainage");
    QTest::newRow("label") << label << registration << QStringLiteral("Identifiant de votre parrain");

    QTest::newRow("listeTexte2") << label << QStringLiteral("page_texte") << QStringLiteral("");

    QTest::newRow("label_10") << label << certificate << QStringLiteral("Certificat de mise en conformité");
    QTest::newRow("b_downloadReader") << button << certificate << QStringLiteral("Télécharger Acrobat reader");

    // Compared exactly as the form stores it, trailing space and placeholder characters included.
    QTest::newRow("l_titrePageDevice") << label << central
        << QStringLiteral("votre assistant d'aide à la conduite N° xxxxxxxxxx a été détecté sur le volume ");
    QTest::newRow("iccid") << label << central << QStringLiteral("");
    QTest::newRow("l_messages") << label << central << QStringLiteral("");
    QTest::newRow("l_imageQuorvel") << label << central << QStringLiteral("");
    QTest::newRow("b_autreAppareil") << button << central << QStringLiteral("Connecter un appareil");
    QTest::newRow("b_continuer") << button << central << QStringLiteral("Continuer");
    QTest::newRow("b_lancerDetection") << button << central << QStringLiteral("Lancer la détection");
    QTest::newRow("b_validerEnregistrement") << button << central << QStringLiteral("Valider l'enregistrement");
    QTest::newRow("b_nouvelleVersion") << button << central << QStringLiteral("Télécharger la dernière version");
    QTest::newRow("l_telechargement") << label << central << QStringLiteral("Progression du Téléchargement ");
    QTest::newRow("transfert_tempsRestant") << label << central << QStringLiteral("");
    QTest::newRow("pb_telechargement") << QStringLiteral("QProgressBar") << central << QString();
    // The placeholders stay unfilled in the form as setupUi leaves it.
    QTest::newRow("build_label") << label << central << QStringLiteral("QuorvelZuManager ver %1 build %2");
    QTest::newRow("l_definitionPOI") << label << central
        << QStringLiteral("* POI : Points d’Intérêt géolocalisés à partir de votre télécommande");
}

void tst_Form::controls()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);

    // The row tag is the object name, so every row of controls_data must name an existing widget.
    QWidget *widget = control(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(widget);
    // className is that of the most derived class, so a promoted or subclassed widget fails even
    // when it behaves like the expected class.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // property("text") yields an invalid QVariant on classes without such a property, which
    // toString turns into an empty string; rows for those classes therefore pass a null text.
    if (!text.isNull())
        QCOMPARE(widget->property("text").toString(), text);
}

void tst_Form::emphasis_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");

    // Bold, italic and underline as the owner sees them; a control that names none inherits
    // the window's plain font.
    QTest::newRow("DeviceManager") << false << false << false;
    QTest::newRow("l_messages") << true << false << false;
    QTest::newRow("iccid") << true << false << false;
    QTest::newRow("l_versionProgramme") << false << false << false;
    QTest::newRow("l_versionMap") << false << false << false;
    QTest::newRow("b_miseAJourProgram") << true << false << false;
    QTest::newRow("l_definitionPOI") << true << false << false;
    QTest::newRow("l_detection") << false << false << false;
    QTest::newRow("edit_password") << false << false << false;
    QTest::newRow("listeTexte2") << true << false << false;
    QTest::newRow("l_telechargement") << false << false << false;
    QTest::newRow("l_titrePageDevice") << true << false << false;
    QTest::newRow("label_10") << true << false << false;
    QTest::newRow("combo_country") << false << false << false;
    QTest::newRow("transfert_label_restant") << false << false << false;
    QTest::newRow("b_quitter") << true << false << false;
    QTest::newRow("b_downloadCertificate") << true << false << false;
    QTest::newRow("label") << false << false << false;
    QTest::newRow("label_2") << true << false << false;
    // Italic and underline are checked as false on every other row.
    QTest::newRow("b_firmwareUpdates") << false << true << true;
}

void tst_Form::emphasis()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);

    const QWidget *widget = control(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(widget);
    // font() is the resolved font, merged with whatever the parents set. A row passes whether the
    // emphasis was set on the control itself or on a container above it.
    const QFont font = widget->font();
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
}

void tst_Form::labelBehaviour_data()
{
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<Qt::TextInteractionFlags>("interaction");

    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
    // Used as a marker: labelBehaviour checks such rows only for the absence of selection flags,
    // not for an exact value.
    const Qt::TextInteractionFlags none = Qt::NoTextInteraction;
    const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    const Qt::TextInteractionFlags mouseAndLinks = Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;

    QTest::newRow("l_titrePageDevice") << leftCentred << false << selectable;
    QTest::newRow("iccid") << leftCentred << false << selectable;
    QTest::newRow("statutText") << leftCentred << false << none;
    // The only row that allows both keyboard selection and link clicks.
    QTest::newRow("l_messages") << Qt::Alignment(Qt::AlignCenter) << true
                                << (selectable | Qt::LinksAccessibleByMouse);
    QTest::newRow("l_detection") << leftTop << true << mouseAndLinks;
    QTest::newRow("l_nouvelleDetection") << leftTop << true << mouseAndLinks;
    QTest::newRow("l_versionMap") << leftTop << false << none;
    QTest::newRow("l_alert") << leftCentred << false << none;
    QTest::newRow("label_pays") << rightCentred << false << none;
    QTest::newRow("label_login") << rightCentred << false << none;
    QTest::newRow("listeTexte") << Qt::Alignment(Qt::AlignCenter) << false << none;
    QTest::newRow("l_certificate") << Qt::Alignment(Qt::AlignCenter) << false << none;
    QTest::newRow("l_telechargement") << Qt::Alignment(Qt::AlignCenter) << false << none;
    QTest::newRow("build_label") << rightCentred << false << none;
}

void tst_Form::labelBehaviour()
{
    QFETCH(Qt::Alignment, alignment);
    QFETCH(bool, wordWrap);
    QFETCH(Qt::TextInteractionFlags, interaction);

    const auto *label = qobject_cast<QLabel *>(control(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY(label);
    // An exact flag comparison. AlignCenter means horizontal and vertical centring together, so a
    // label centred only horizontally fails.
    QCOMPARE(label->alignment(), alignment);
    QCOMPARE(label->wordWrap(), wordWrap);
    // A plain label keeps the style's default, which is "no interaction" offscreen.
    if (interaction != Qt::NoTextInteraction)
        QCOMPARE(label->textInteractionFlags(), interaction);
    else
        QVERIFY(!(label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)));
}

void tst_Form::fieldSettings()
{
    // Only the password is hidden while typed.
    QCOMPARE(m_ui.edit_password->echoMode(), QLineEdit::Password);
    QCOMPARE(m_ui.edit_identifier->echoMode(), QLineEdit::Normal);
    QCOMPARE(m_ui.edit_parrain->echoMode(), QLineEdit::Normal);

    // Two of these buttons have autoDefault set and the third does not; the checks keep that
    // split.
    QVERIFY(m_ui.b_transferPois->autoDefault());
    QVERIFY(m_ui.b_clearPoiFile->autoDefault());
    QVERIFY(!m_ui.b_downloadPois->autoDefault());

    // All three colour groups are checked, so the text keeps this colour when the window is
    // inactive or the label is disabled, in both the WindowText and Text roles.
    const QColor orange(255, 127, 0);
    const QPalette palette = m_ui.l_definitionPOI->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(palette.color(group, QPalette::WindowText), orange);
        QCOMPARE(palette.color(group, QPalette::Text), orange);
    }
}

void tst_Form::richTexts_data()
{
    QTest::addColumn<QString>("paragraphFamily");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("boldPhrase");
    // The exact number of times boldPhrase must occur, each time fully bold.
    QTest::addColumn<int>("boldCount");
    // Whether the first character of every paragraph is bold. It is false for the step lists and
    // true for the certificate text.
    QTest::addColumn<bool>("allBold");

    const QString shell = QStringLiteral("MS Shell Dlg 2");

    // Seven paragraphs. The quoted caption appears in steps 5 and 6, which gives a bold count of
    // 2.
    QTest::newRow("l_detection")
        << shell << 9
        << QStringList {
               QStringLiteral("1) Allumez l'appareil si il est éteint."),
               QStringLiteral("2) Lorsque l'appareil est en fonctionnement, connectez-votre appareil à votre "
                              "ordinateur à l'aide du cable USB."),
               QStringLiteral("3) Attendez que votre appareil affiche \"Communication usb établie\" comme indiqué "
                              "sur l'image."),
               QStringLiteral("4) Fermez la fenêtre  \"Exchange\" qui s'est ouverte sur votre PC"),
               QStringLiteral("5) Appuyez sur le bouton \"Lancer la détection\"."),
               QStringLiteral("6) Si l'appareil n'est pas détecté au bout de quelques secondes, rappuyez sur le "
                              "bouton \"Lancer la détection\"."),
               QStringLiteral("7) Si l'appareil n'est pas reconnu par l'ordinateur ou s'il n'est pas détecté par "
                              "le manager contactez le support au 0 899 555 014.")}
        << launchButton << 2 << false;

    // Eight paragraphs. The quoted caption appears in steps 6 and 7, so the count is 2; the
    // doubled spaces before the second mention do not matter because the phrase starts with the
    // quote mark.
    QTest::newRow("l_nouvelleDetection")
        << shell << 9
        << QStringList {
               QStringLiteral("1) Ejectez l'appareil et déconnectez le de votre ordinateur"),
               QStringLiteral("2) Laisser le nouveau programme s'installer si nécessaire"),
               QStringLiteral("3) Allumez le nouvel appareil si il est éteint."),
               QStringLiteral("4) Connectez le à votre ordinateur "),
               QStringLiteral("5) Attendez que votre appareil affiche \"Communication usb établie\" comme indiqué "
                              "sur l'image."),
               QStringLiteral("6) Appuyez sur le bouton \"Lancer la détection\"."),
               QStringLiteral("7) Si l'appareil n'est pas détecté au bout de quelques secondes, rappuyez sur  sur "
                              "le bouton  \"Lancer la détection\"."),
               QStringLiteral("8) Si l'appareil n'est pas reconnu par l'ordinateur ou s'il n'est pas détecté par "
                              "le manager contactez  le support au 0 899 555 014.")}
        << launchButton << 2 << false;

    // The window keeps this text as the template whose "$num$" it fills in.
    QTest::newRow("l_certificate")
        << QStringLiteral("Tahoma") << 10
        << QStringList {
               QStringLiteral("L'appareil connecté contient une base de données et un logiciel interne certifiés"),
               QStringLiteral("conformes à la loi française et bénéficiant de la certification "),
               QStringLiteral("NF assistant d'aide à la conduite. "),
               QStringLiteral("Le certificat de mise en conformité N° $num$ a été établi pour cet appareil. "),
               QStringLiteral("Vous pouvez télécharger ce document puis l'ouvrir afin de l'imprimer.")}
        << QStringLiteral("N° $num$") << 1 << true;
}

void tst_Form::richTexts()
{
    QFETCH(QString, paragraphFamily);
    QFETCH(int, pointSize);
    QFETCH(QStringList, lines);
    QFETCH(QString, boldPhrase);
    QFETCH(int, boldCount);
    QFETCH(bool, allBold);

    const auto *label = qobject_cast<QLabel *>(control(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY(label);
    // Requires an explicit rich text format; a label left on automatic detection fails even if it
    // renders the same.
    QCOMPARE(label->textFormat(), Qt::RichText);

    QTextDocument document;
    // The checks below run on the document that the label's HTML parses into, not on the raw
    // markup, so equivalent markup passes.
    document.setHtml(label->text());
    // One paragraph per line, double spaces kept.
    QCOMPARE(document.blockCount(), lines.size());
    // toPlainText joins blocks with '\n', so this single comparison checks both the wording and
    // where each paragraph breaks.
    QCOMPARE(document.toPlainText(), lines.join(QLatin1Char('\n')));

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Zero top and bottom margins mean no extra space between the steps.
        QCOMPARE(block.blockFormat().topMargin(), 0.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
        QTextCursor start(block);
        // A cursor reports the format of the character before its position. Moving one character
        // on reads the block's first character, not whatever precedes the block.
        start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = start.charFormat();
        // The family only has to appear in the list, so a format that also names fallback families
        // still passes.
        QVERIFY2(format.fontFamilies().toStringList().contains(paragraphFamily), qPrintable(block.text()));
        QCOMPARE(format.fontPointSize(), qreal(pointSize));
        // DemiBold is the threshold, so both demi-bold and full bold count as bold.
        QCOMPARE(format.fontWeight() >= QFont::DemiBold, allBold);
    }

    int found = 0;
    // Each search resumes after the previous match, so overlapping matches are not counted twice.
    for (QTextCursor cursor = document.find(boldPhrase); !cursor.isNull();
         cursor = document.find(boldPhrase, cursor)) {
        ++found;
        // Each character of the phrase, not only the fragment it starts in.
        for (int pos = cursor.selectionStart() + 1; pos <= cursor.selectionEnd(); ++pos) {
            QTextCursor at(&document);
            at.setPosition(pos);
            QVERIFY2(at.charFormat().fontWeight() >= QFont::DemiBold, qPrintable(at.block().text()));
        }
    }
    // An extra mention that is bold fails here; an extra mention that is not bold has already
    // failed in the loop above.
    QCOMPARE(found, boldCount);
}

// Creates the application object before tst_Form, which its m_window member needs, and then runs
// the slots in order.
QTEST_MAIN(tst_Form)
#include "tst_form.moc"
