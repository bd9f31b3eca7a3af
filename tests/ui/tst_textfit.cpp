// The texts of the form, French and English, fit their controls at the window's size: a text
// wider than its button or one-line label is cut off on screen.
#include "app/appcontext.h"
#include "ui/devicemanager.h"

#include "testenvironment.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QTranslator>

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void formTextsFitTheirControls_data();
    void formTextsFitTheirControls();
};

namespace {

// Room a push button leaves for its text: its width less the frame and margins of the style.
int textRoom(const QAbstractButton *button)
{
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return button->width() - margin - 2 * frame;
}

} // namespace

void TestTextFit::formTextsFitTheirControls_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("French") << false;
    QTest::newRow("English") << true;
}

void TestTextFit::formTextsFitTheirControls()
{
    QFETCH(bool, english);
    QTranslator catalogue;
    if (english) {
        QVERIFY(catalogue.load(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm")));
        QCoreApplication::installTranslator(&catalogue);
    }
    TestEnvironment environment;
    DeviceManager *window = appContext().window;

    QStringList cut;
    int checked = 0;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty() || button->width() <= 0)
            continue;
        ++checked;
        const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text());
        if (needed > textRoom(button))
            cut << QStringLiteral("%1 \"%2\": %3 px in %4").arg(button->objectName(), button->text()).arg(needed).arg(textRoom(button));
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        const QString text = label->text();
        // Wrapped, rich and several-line texts lay themselves out; pictures have no text.
        if (text.isEmpty() || label->wordWrap() || text.contains(QLatin1Char('\n')) || Qt::mightBeRichText(text))
            continue;
        ++checked;
        const int needed = QFontMetrics(label->font()).horizontalAdvance(text);
        if (needed > label->contentsRect().width())
            cut << QStringLiteral("%1 \"%2\": %3 px in %4").arg(label->objectName(), text).arg(needed).arg(label->contentsRect().width());
    }
    QCoreApplication::removeTranslator(&catalogue);
    QVERIFY(checked > 20);
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("\nCut off:\n") + cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
