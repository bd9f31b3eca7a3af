/*
 * Records each received request in memory and, when a log file is open, also writes it there as
 * one compact JSON object per line. Arguments are turned into JSON recursively, since an array
 * argument holds a list of structures, each itself a list of arguments.
 */
#include "simrequestlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// For SOAP-ENC:Array arguments each item becomes a nested array of argument objects, so structures
// of any depth are kept.
QJsonArray argumentsToJson(const QList<SimSoapArgument> &arguments)
{
    QJsonArray array;
    for (const SimSoapArgument &argument : arguments) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), argument.name);
        o.insert(QStringLiteral("type"), argument.type);
        o.insert(QStringLiteral("value"), argument.value);
        if (argument.type == QLatin1String("SOAP-ENC:Array")) {
            QJsonArray items;
            for (const QList<SimSoapArgument> &item : argument.items)
                items.append(argumentsToJson(item));
            o.insert(QStringLiteral("items"), items);
        }
        array.append(o);
    }
    return array;
}

} // namespace

bool SimRequestLog::setFile(const QString &path, QString *error)
{
    // Any previous file is closed first; if the new one fails to open, records are still kept in
    // memory but none are written to a file.
    m_file.close();
    m_file.setFileName(path);
    // Append mode keeps the lines of earlier runs.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot write the log %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void SimRequestLog::append(const SimRequestRecord &record)
{
    m_records.append(record);
    if (m_file.isOpen()) {
        m_file.write(toJsonLine(record));
        // Flushing after each line keeps the file current even if the process ends abruptly.
        m_file.flush();
    }
}

QByteArray SimRequestLog::toJsonLine(const SimRequestRecord &record)
{
    QJsonObject o;
    o.insert(QStringLiteral("time"), record.time.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("path"), record.path);
    o.insert(QStringLiteral("httpMethod"), record.httpMethod);
    o.insert(QStringLiteral("soapMethod"), record.soapMethod);
    o.insert(QStringLiteral("arguments"), argumentsToJson(record.arguments));
    o.insert(QStringLiteral("status"), record.status);
    // Rejection and faults appear only when present, so lines for ordinary requests stay short.
    if (!record.rejection.isEmpty())
        o.insert(QStringLiteral("rejection"), record.rejection);
    if (!record.faults.isEmpty())
        o.insert(QStringLiteral("faults"), QJsonArray::fromStringList(record.faults));
    // Compact output contains no line breaks, so the added newline yields exactly one line per
    // record.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
