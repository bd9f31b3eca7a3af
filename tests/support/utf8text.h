#pragma once

#include <QString>

// The tests write the French texts of the pages as UTF-8 literals.
inline QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}
