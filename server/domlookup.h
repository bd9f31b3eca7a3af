#pragma once

#include <QDomElement>
#include <QDomNode>
#include <QString>

// Look-up rules shared by every answer parser. Answers are loaded without
// namespace processing, so a tag name includes its prefix ("ns1:status").

// First element below root (root itself excluded), in document order, whose
// tag name is exactly tagName; a null element when there is none.
QDomElement firstElement(const QDomNode &root, const QString &tagName);

// Text of the first child of that element; empty when the element is missing,
// empty, or when its first child is not text (an element, a comment...).
QString elementValue(const QDomNode &root, const QString &tagName);

// Plain decimal 32-bit signed integer: an optional "-" then ASCII digits only.
// Anything else ("+5", " 5", "5x", "", out of range) gives 0.
int decimalInt(const QString &text);

// The same for a signed 64-bit integer (byte counts).
qint64 decimalInt64(const QString &text);

// decimalInt() of elementValue().
int elementInt(const QDomNode &root, const QString &tagName);
// decimalInt64() of elementValue().
qint64 elementInt64(const QDomNode &root, const QString &tagName);
