#pragma once

#include <QByteArray>
#include <QString>

// The certificate of compliance as a real PDF document showing its number.
// Drawing text needs a QGuiApplication; without one the document is empty.
class SimCertificatePdf
{
public:
    static QByteArray render(int certificateId, const QString &imei, const QString &deviceName);
};
