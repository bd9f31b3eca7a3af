#include "domlookup.h"

QDomElement firstElement(const QDomNode &root, const QString &tagName)
{
    if (root.isNull())
        return QDomElement();

    // Iterative pre-order walk: an answer may nest deeply and must not
    // exhaust the stack.
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && node.nodeName() == tagName)
            return node.toElement();

        const QDomNode child = node.firstChild();
        if (!child.isNull()) {
            node = child;
            continue;
        }
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            break;
        node = node.nextSibling();
    }
    return QDomElement();
}

QString elementValue(const QDomNode &root, const QString &tagName)
{
    const QDomNode first = firstElement(root, tagName).firstChild();
    // CDATA is a text node too; comments and elements carry no value.
    if (first.isText())
        return first.nodeValue();
    return QString();
}

namespace {

// An optional "-" then ASCII digits only; the number when it fits T, 0 otherwise.
template<typename T>
T decimalNumber(const QString &text)
{
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start)
        return 0;
    for (int i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    const T value = sizeof(T) == sizeof(int) ? T(text.toInt(&ok, 10)) : T(text.toLongLong(&ok, 10));
    return ok ? value : 0;
}

} // namespace

int decimalInt(const QString &text)
{
    return decimalNumber<int>(text);
}

qint64 decimalInt64(const QString &text)
{
    return decimalNumber<qint64>(text);
}

int elementInt(const QDomNode &root, const QString &tagName)
{
    return decimalInt(elementValue(root, tagName));
}

qint64 elementInt64(const QDomNode &root, const QString &tagName)
{
    return decimalInt64(elementValue(root, tagName));
}
