/*
 * Draws a one-page A4 certificate into a PDF held in memory, showing its number, the IMEI and any
 * device name, and answers the raw bytes; the result is empty when no QGuiApplication exists to
 * draw text.
 */
#include "simcertificatepdf.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray SimCertificatePdf::render(int certificateId, const QString &imei, const QString &deviceName)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 300 dots per inch the drawing coordinates are device dots, so x = 200 sits about 17
        // mm from the page edge.
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Certificat de mise en conformité N° %1").arg(certificateId));
        writer.setCreator(QStringLiteral("qzm-sim"));
        QPainter painter(&writer);
        QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
        QFont body(QStringLiteral("DejaVu Sans"), 12);
        painter.setFont(title);
        painter.drawText(QPointF(200, 400), QStringLiteral("Certificat de mise en conformité"));
        painter.setFont(body);
        painter.drawText(QPointF(200, 700), QStringLiteral("N° %1").arg(certificateId));
        painter.drawText(QPointF(200, 900), QStringLiteral("Appareil IMEI %1").arg(imei));
        if (!deviceName.isEmpty())
            painter.drawText(QPointF(200, 1100), deviceName);
        painter.drawText(QPointF(200, 1400),
                         QStringLiteral("Conforme au décret n°2012-3 du 4 janvier 2012"));
    }
    return bytes;
}
