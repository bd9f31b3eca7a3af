#pragma once

#include <QList>
#include <QString>

// An unprefixed answer element: text, or child elements.
struct SimXmlElement
{
    QString name;
    QString text;
    QList<SimXmlElement> children;

    static SimXmlElement leaf(const QString &name, const QString &text)
    {
        return SimXmlElement{ name, text, {} };
    }
};
