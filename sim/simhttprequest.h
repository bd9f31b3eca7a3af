#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// One HTTP request as received. Header names are kept in lower case.
struct SimHttpRequest
{
    QString method;
    QString path;     // without the query
    QString query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const char *lowerCaseName) const { return headers.value(QByteArray(lowerCaseName)); }
    bool hasHeader(const char *lowerCaseName) const { return headers.contains(QByteArray(lowerCaseName)); }
};
