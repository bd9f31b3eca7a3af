// The look-up rules over any answer that fromReply() accepts: firstElement() walks the tree
// without recursion, and must find what a plain recursive walk finds, never climbing out of
// the given node; elementValue() and elementInt() follow from it, and decimalInt() accepts
// exactly an optional "-" and ASCII digits within 32 bits.
#include "server/domlookup.h"
#include "server/soapresponse.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QNetworkReply>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_domlookup: %s\n", what);
        std::abort();
    }
}

// The rule written the obvious way; inputs are small enough for the recursion.
QDomElement recursiveFirst(const QDomNode &root, const QString &tagName)
{
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.nodeName() == tagName)
            return node.toElement();
        const QDomElement found = recursiveFirst(node, tagName);
        if (!found.isNull())
            return found;
    }
    return QDomElement();
}

int expectedDecimal(const QString &text)
{
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start)
        return 0;
    long long value = 0;
    for (int i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        if (value > 1LL + INT_MAX)
            return 0;
    }
    if (start)
        value = -value;
    return value < INT_MIN || value > INT_MAX ? 0 : int(value);
}

void checkDecimal(const QString &text)
{
    require(decimalInt(text) == expectedDecimal(text), "decimalInt disagrees");
}

void checkLookup(const QDomNode &root, const QString &tagName)
{
    const QDomElement found = firstElement(root, tagName);
    require(found == recursiveFirst(root, tagName), "firstElement disagrees with the plain walk");
    const QDomNode first = found.firstChild();
    const QString value = first.isText() ? first.nodeValue() : QString();
    require(elementValue(root, tagName) == value, "elementValue disagrees");
    require(elementInt(root, tagName) == decimalInt(value), "elementInt disagrees");
    checkDecimal(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    checkDecimal(QString::fromUtf8(body));

    const SoapResponse response = SoapResponse::fromReply(body, 200, QNetworkReply::NoError, QString());
    if (response.isFault())
        return 0;
    const QDomDocument document = response.document();

    // The names the parsers ask for, and the names of the answer's own first elements.
    QStringList names{ QStringLiteral("service"), QStringLiteral("status"), QStringLiteral("error"),
                       QStringLiteral("code"), QStringLiteral("element"), QString() };
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("*"));
    const int examined = qMin(elements.size(), 12);
    for (int i = 0; i < examined; ++i)
        names.append(elements.at(i).nodeName());

    QList<QDomNode> roots{ document, QDomNode() };
    for (int i = 0; i < qMin(examined, 6); ++i)
        roots.append(elements.at(i));
    for (const QDomNode &root : std::as_const(roots)) {
        for (const QString &name : std::as_const(names))
            checkLookup(root, name);
    }
    return 0;
}
