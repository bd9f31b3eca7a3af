// The English catalogue against the sources: every text the window or its messages can show
// (texts of the form, tr() literals) has an English translation in the compiled qzm_en.qm.
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Runs lupdate over the product's sources, looks up each extracted text in the compiled
    // English catalogue, and fails with the complete list of texts that got no translation rather
    // than stopping at the first one.
    void everyTextHasAnEnglishTranslation();
};

namespace {

// One message element of the extracted .ts file. The context and source select the catalogue
// entry, the comment tells apart entries sharing a source, and numerus marks plural-form texts.
struct SourceText
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
};

// What lupdate finds in the product's folders today, whatever the committed catalogue says.
QList<SourceText> extractTexts(const QString &tsPath, QString *error)
{
    QStringList arguments;
    // Only these five product folders are scanned, so tr() texts in the tests or elsewhere never
    // count as missing.
    for (const char *folder : {"app", "ui", "device", "server", "download"})
        arguments << QStringLiteral(QZM_SOURCE_DIR "/") + QLatin1String(folder);
    // With -locations none and -silent, no file positions or progress output are added; only the
    // context and message elements are read back afterwards.
    arguments << QStringLiteral("-extensions") << QStringLiteral("cpp,h,ui") << QStringLiteral("-locations")
              << QStringLiteral("none") << QStringLiteral("-silent") << QStringLiteral("-ts") << tsPath;
    QProcess lupdate;
    lupdate.start(QStringLiteral(QZM_LUPDATE), arguments);
    // A hung lupdate is given up on after two minutes. A timeout or any non-zero exit returns an
    // empty list, with lupdate's standard error as the message, which the caller checks first.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAllStandardError());
        return {};
    }
    QFile file(tsPath);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        *error = QStringLiteral("extraction not readable");
        return {};
    }
    QList<SourceText> texts;
    const QDomNodeList contexts = document.elementsByTagName(QStringLiteral("context"));
    for (int i = 0; i < contexts.size(); ++i) {
        const QDomElement context = contexts.at(i).toElement();
        const QString name = context.firstChildElement(QStringLiteral("name")).text();
        // Each message takes the name of the context element that encloses it; a message without a
        // comment element gets an empty comment.
        for (QDomElement message = context.firstChildElement(QStringLiteral("message")); !message.isNull();
             message = message.nextSiblingElement(QStringLiteral("message"))) {
            texts.append({name, message.firstChildElement(QStringLiteral("source")).text(),
                          message.firstChildElement(QStringLiteral("comment")).text(),
                          message.attribute(QStringLiteral("numerus")) == QLatin1String("yes")});
        }
    }
    return texts;
}

} // namespace

void TestCatalogue::everyTextHasAnEnglishTranslation()
{
    QTemporaryDir dir;
    QString error;
    const QList<SourceText> texts = extractTexts(dir.filePath(QStringLiteral("extracted.ts")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The form alone holds dozens of texts: an empty extraction means lupdate read nothing.
    QVERIFY(texts.size() > 50);

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(QZM_BIN_DIR "/qzm_en.qm")));
    QStringList missing;
    for (const SourceText &text : texts) {
        // Texts made only of white space have nothing to translate and are skipped.
        if (text.source.trimmed().isEmpty())
            continue;
        // Numerus texts are looked up with n = 1 and the others with -1. An empty comment is
        // passed as nullptr so that entries written without a disambiguation match.
        const QString translation = english.translate(text.context.toUtf8().constData(), text.source.toUtf8().constData(),
                                                      text.comment.isEmpty() ? nullptr : text.comment.toUtf8().constData(),
                                                      text.numerus ? 1 : -1);
        // QTranslator gives an empty string when it has no entry, which is how a missing
        // translation is seen here; an entry translated to an empty string counts as missing too.
        if (translation.isEmpty())
            missing << text.context + QStringLiteral(": \"") + text.source + QLatin1Char('"');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\nNo English translation for:\n") + missing.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
