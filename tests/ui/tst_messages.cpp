// The message record, the message line and the alert line.
#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "windowdriver.h"

#include <QSignalSpy>
#include <QTest>

// Qt Test runs each slot as one test; a slot with a _data partner runs once per row added there,
// and QFETCH reads that row's columns by name.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void display_data();
    void display();
    void eraseKeepsKind();
    void messageLine_data();
    void messageLine();
    void removalMarkerEmptiesLine();
    void alertLine_data();
    void alertLine();
    void recordReachesWindow();
};

void TestMessages::display_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("emitted");

    // A null argument emits the text, a line break, then the comments: "Texte" + "\n" +
    // "Remarque". The words "comments" and "text" pick one field. Any other string, the empty one
    // included, is emitted as it stands.
    QTest::newRow("null: text and empty comments") << QString() << QStringLiteral("Texte\nRemarque");
    QTest::newRow("comments") << QStringLiteral("comments") << QStringLiteral("Remarque");
    QTest::newRow("text") << QStringLiteral("text") << QStringLiteral("Texte");
    QTest::newRow("literal") << QStringLiteral("Bonjour") << QStringLiteral("Bonjour");
    QTest::newRow("empty literal") << QStringLiteral("") << QStringLiteral("");
}

void TestMessages::display()
{
    QFETCH(QString, what);
    QFETCH(QString, emitted);

    MessagesManager messages;
    messages.text = QStringLiteral("Texte");
    messages.comments = QStringLiteral("Remarque");
    // Kind 2 and left alignment are set on the record, so every row expects them unchanged as the
    // second and third signal arguments, whatever string is displayed.
    messages.kind = 2;
    messages.leftAligned = true;
    // The spy keeps each emission's arguments in order: at(0) is the first emission, and
    // at(0).at(0) its text.
    QSignalSpy spy(&messages, &MessagesManager::displayMessage);
    messages.display(what);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), emitted);
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    QCOMPARE(spy.at(0).at(2).toBool(), true);
}

void TestMessages::eraseKeepsKind()
{
    MessagesManager messages;
    messages.text = QStringLiteral("Ancien");
    messages.comments = QStringLiteral("Ancienne remarque");
    messages.code = QStringLiteral("E_1");
    messages.kind = 3;
    messages.leftAligned = true;
    QSignalSpy spy(&messages, &MessagesManager::displayMessage);
    // With "erase" the new text is emitted and kind 3 is kept, but left alignment falls back to
    // false.
    messages.display(QStringLiteral("Nouveau"), QStringLiteral("erase"));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Nouveau"));
    QCOMPARE(spy.at(0).at(1).toInt(), 3);
    QCOMPARE(spy.at(0).at(2).toBool(), false);

    // Nothing of the erased message comes back with the next one: its text and remark are
    // gone, and it is centred again.
    messages.display();
    // After the erase, text and comments are both empty, so a null display gives "" + "\n" + "" =
    // "\n".
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("\n"));
    QCOMPARE(spy.at(1).at(1).toInt(), 3);
    QCOMPARE(spy.at(1).at(2).toBool(), false);
    // With an empty comments field the text still ends with the line break.
    messages.text = QStringLiteral("Seul");
    messages.display();
    // "Seul" + "\n" + "" gives "Seul\n": the break is added even when nothing follows it.
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("Seul\n"));
}

void TestMessages::messageLine_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("leftAligned");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("boldShown");

    // Kind 0 follows the bold flag passed in. Kinds 1 to 3 come out bold even with the flag false.
    // Kind 42 gets the same orange as kind 1.
    QTest::newRow("black normal") << 0 << false << false << QColor(0, 0, 0) << false;
    QTest::newRow("black bold") << 0 << true << true << QColor(0, 0, 0) << true;
    QTest::newRow("orange") << 1 << false << false << QColor(255, 127, 0) << true;
    QTest::newRow("red") << 2 << true << false << QColor(255, 0, 0) << true;
    QTest::newRow("light red") << 3 << false << false << QColor(255, 50, 50) << true;
    QTest::newRow("unknown kind") << 42 << false << false << QColor(255, 127, 0) << true;
}

void TestMessages::messageLine()
{
    QFETCH(int, kind);
    QFETCH(bool, leftAligned);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    QFETCH(bool, boldShown);

    // The environment must exist before appContext().window is read, and it lives until the end of
    // the slot.
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    WindowDriver driver(window);
    window->displayMessage(QStringLiteral("Un message"), kind, leftAligned, bold);
    QLabel *line = driver.label(QStringLiteral("l_messages"));
    QCOMPARE(line->text(), QStringLiteral("Un message"));
    // The colour must match in two palette slots, active WindowText and disabled Text, so the line
    // keeps its colour when disabled.
    QCOMPARE(line->palette().color(QPalette::Active, QPalette::WindowText), colour);
    QCOMPARE(line->palette().color(QPalette::Disabled, QPalette::Text), colour);
    QCOMPARE(line->font().bold(), boldShown);
    // Anything not left-aligned is expected to be horizontally centred.
    QCOMPARE(line->alignment(), leftAligned ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment(Qt::AlignHCenter));
}

void TestMessages::removalMarkerEmptiesLine()
{
    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    window->displayMessage(QStringLiteral("1004 - Le fichier de téléchargement est corrompu"));
    // An "r" followed by the number that opened the earlier message ("1004 - ...") removes it and
    // leaves the line empty.
    window->displayMessage(QStringLiteral("r1004"));
    QVERIFY(WindowDriver(window).text(QStringLiteral("l_messages")).isEmpty());
}

void TestMessages::alertLine_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("hidden") << 0 << false << QString();
    QTest::newRow("negative") << -3 << false << QString();
    QTest::newRow("eject warning") << 1 << true
        << QStringLiteral("Attention : avant de débrancher veuillez utiliser la procédure d'éjection de votre ordinateur.\n");
    QTest::newRow("unknown code") << 2 << true << QString();
}

void TestMessages::alertLine()
{
    QFETCH(int, code);
    QFETCH(bool, shown);
    QFETCH(QString, text);

    TestEnvironment environment;
    DeviceManager *window = appContext().window;
    // Raising code 1 first shows the line with text, so each row checks what the second code does
    // to a visible alert. Zero and negatives hide it and empty it; the unknown code 2 keeps it
    // shown with no text.
    window->displayAlert(1);
    window->displayAlert(code);
    QLabel *alert = WindowDriver(window).label(QStringLiteral("l_alert"));
    QCOMPARE(!alert->isHidden(), shown);
    QCOMPARE(alert->text(), text);
    if (shown) {
        // Default raise: light red, left-aligned.
        QCOMPARE(alert->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 50, 50));
        QCOMPARE(alert->alignment(), Qt::Alignment(Qt::AlignLeft));
    }
}

void TestMessages::recordReachesWindow()
{
    TestEnvironment environment;
    AppContext &context = appContext();
    // The record belongs to the shared context, so it is cleared before only text, comments and
    // kind are set.
    context.messages->clear();
    context.messages->text = QStringLiteral("Erreur du service");
    context.messages->comments = QStringLiteral("Réessayez");
    context.messages->kind = 3;
    context.messages->display();
    QLabel *line = WindowDriver(context.window).label(QStringLiteral("l_messages"));
    // Text, a break, then the comments, with kind 3 giving the light red of (255, 50, 50).
    QCOMPARE(line->text(), QStringLiteral("Erreur du service\nRéessayez"));
    QCOMPARE(line->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 50, 50));
    // The signal arrives without the bold argument: kind 0 stays normal weight.
    context.messages->kind = 0;
    context.messages->display(QStringLiteral("Info"));
    QVERIFY(!line->font().bold());
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
