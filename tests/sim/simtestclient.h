/*
 * Builds SOAP request bodies by string concatenation, sends them over a QNetworkAccessManager, and
 * reads a few values back out of the XML answers. The str and num helpers write typed elements.
 * resourceDetailArguments, poiItem and poiList combine them into arguments, which envelope wraps
 * in a SOAP body. startPost or QNetworkAccessManager::get starts a request, and finish blocks
 * until it ends, copies the outcome into a plain Reply and schedules the QNetworkReply for
 * deletion. text, count and isWellFormed scan the answer from its start on every call, so they
 * keep no state between calls.
 */
#pragma once

// Hand-written requests in the exact wire form, sent over real HTTP, and a
// few look-ups into the answers. Header-only: every test file includes it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <initializer_list>

namespace SimTest {

// Each path is appended to the server's base URL as plain text, so each begins with a slash.
inline QString deviceServices() { return QStringLiteral("/people/ws/r/deviceservices/QuorvelZuServices"); }
inline QString commonServices() { return QStringLiteral("/people/ws/r/commonServices"); }
// Default namespace bound to the prefix of the method element that envelope writes.
inline QString serviceNamespace() { return QStringLiteral("http://ws.quorvel.com/webservices"); }

// A list of UTF-8 literals, for data tables.
inline QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The ampersand is replaced first so the entities added for < and > are not escaped a second time;
// "a<b&c" becomes "a&lt;b&amp;c". Quotes are left as they are, because only element text is
// written.
inline QString escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

inline QString str(const QString &name, const QString &value)
{
    // %1 appears twice, so the multi-argument arg puts the name in both the opening and closing
    // tag; only the value is escaped.
    return QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(name, escaped(value));
}

inline QString num(const QString &name, qint64 value)
{
    // The first arg fills both %1 with the name, the second puts the number in %2: num("lang_id",
    // 2) gives <lang_id xsi:type="xsd:int">2</lang_id>.
    return QStringLiteral("<%1 xsi:type=\"xsd:int\">%2</%1>").arg(name).arg(value);
}

// The arguments of GetResourceDetail_lang for a package name and type letter.
inline QString resourceDetailArguments(const QString &name, const QString &letter)
{
    // build_number is always sent as 0 and lang_id as 2.
    return str(QStringLiteral("resource_name"), name) + str(QStringLiteral("resource_type"), letter)
        + num(QStringLiteral("build_number"), 0) + num(QStringLiteral("lang_id"), 2);
}

inline QString poiItem(const QString &caption, const QString &lat, const QString &lng, const QString &time)
{
    // Four string fields, then poi_type fixed at 48, wrapped in one item element.
    return QStringLiteral("<item>") + str(QStringLiteral("caption"), caption) + str(QStringLiteral("latitude"), lat)
        + str(QStringLiteral("longitude"), lng) + str(QStringLiteral("time"), time)
        + num(QStringLiteral("poi_type"), 48) + QStringLiteral("</item>");
}

// A non-negative declared value lets a test announce an array length different from the items
// given: two items with declared 5 write anyType[5] but only two item elements.
inline QString poiList(const QStringList &items, int declared = -1)
{
    return QStringLiteral("<list xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[%1]\">%2</list>")
        .arg(declared < 0 ? items.size() : declared)
        .arg(items.join(QString()));
}

// The method name opens and closes the body element under the fjs1 prefix bound to ns. The
// arguments go in unescaped, so they must already be XML. A single multi-argument arg fills %1, %2
// and %3 in one pass, so a percent sign inside the arguments is not substituted again.
inline QByteArray envelope(const QString &method, const QString &arguments,
                           const QString &ns = serviceNamespace())
{
    return (QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                           "xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" "
                           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                           "<SOAP-ENV:Body><fjs1:%1 xmlns:fjs1=\"%3\">%2</fjs1:%1></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                .arg(method, arguments, ns))
        .toUtf8();
}

// Copy of a finished reply's outcome, which stays usable after the QNetworkReply is deleted.
struct Reply
{
    // 0 when the reply has no HTTP status (toInt of an invalid attribute), -1 when finish gave up
    // waiting.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    // -1 when the answer carried no Content-Length header.
    qint64 contentLength = -1;
};

// Waits for the reply to end. One that never ends is aborted and reported
// with status -1, so no check on it can pass by accident.
inline Reply finish(QNetworkReply *reply, int timeoutMs = 30000)
{
    // A reply that has already finished has already emitted finished, so a spy created now would
    // only wait out the full timeout.
    if (!reply->isFinished()) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        // QSignalSpy::wait runs an event loop, which is what lets the network reply progress
        // meanwhile.
        done.wait(timeoutMs);
    }
    Reply r;
    // Checked again because wait returning says nothing by itself about whether the reply ended or
    // the time ran out.
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        r.status = -1;
        r.error = QNetworkReply::TimeoutError;
        return r;
    }
    // The body is read only while the reply is still open; every header and attribute is read
    // before deleteLater.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    r.error = reply->error();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    r.contentLength = length.isValid() ? length.toLongLong() : -1;
    // Deleted on a later event-loop pass, so the caller must not touch the pointer after finish
    // returns.
    reply->deleteLater();
    return r;
}

// An empty contentType or soapAction leaves that header out entirely, so a test can send a request
// lacking it.
inline QNetworkReply *startPost(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &body,
                                const QByteArray &contentType = "text/xml;charset=utf-8",
                                const QByteArray &soapAction = "POST")
{
    QNetworkRequest request(url);
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    if (!soapAction.isEmpty())
        request.setRawHeader("SOAPAction", soapAction);
    // The caller owns the returned reply and normally hands it to finish.
    return nam.post(request, body);
}

inline Reply post(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &body)
{
    return finish(startPost(nam, url, body));
}

inline Reply get(QNetworkAccessManager &nam, const QUrl &url)
{
    return finish(nam.get(QNetworkRequest(url)));
}

// Text of the first element with that qualified name, its descendants'
// text included; a null string when there is none.
inline QString text(const QByteArray &xml, const QString &qualifiedName)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // qualifiedName includes any prefix, so "faultcode" matches only an unprefixed element,
        // and the first match in document order wins.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == qualifiedName) {
            const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            // An empty element yields a non-null empty string, so callers can tell an empty
            // element from a missing one with isNull.
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    // Also reached when the XML breaks before a match, since an error ends the loop.
    return QString();
}

inline int count(const QByteArray &xml, const QString &qualifiedName)
{
    QXmlStreamReader reader(xml);
    int n = 0;
    while (!reader.atEnd()) {
        // Nested elements with the same name each count; counting stops at the first parse error.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == qualifiedName)
            ++n;
    }
    return n;
}

inline bool isWellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    // True only if reading to the end raised no error.
    return !reader.hasError();
}

} // namespace SimTest
