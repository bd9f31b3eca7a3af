#pragma once

#include "simxmlelement.h"

#include <QList>
#include <QString>

// The content of one answer: service name, optional service error, fields.
struct SimSoapAnswer
{
    QString method;        // the request's method; the answer element is METHODResponse
    QString service;
    bool hasError = false;
    // A successful answer that still carries an "error" element with empty children.
    bool emptyErrorElement = false;
    QString errorCode;
    QString errorText;
    QString errorComments;
    QString errorDetail;
    QList<SimXmlElement> fields;

    void add(const QString &name, const QString &text) { fields.append(SimXmlElement::leaf(name, text)); }
    void add(const QString &name, qint64 number) { add(name, QString::number(number)); }
    void setError(const QString &code, const QString &text, const QString &comments = QString())
    {
        hasError = true;
        errorCode = code;
        errorText = text;
        errorComments = comments;
    }
    QString field(const QString &name) const
    {
        for (const SimXmlElement &field : fields) {
            if (field.name == name)
                return field.text;
        }
        return QString();
    }
    // Replaces the text of a top-level field; false when there is none.
    bool replace(const QString &name, const QString &text)
    {
        for (SimXmlElement &field : fields) {
            if (field.name == name) {
                field.text = text;
                return true;
            }
        }
        return false;
    }
};
