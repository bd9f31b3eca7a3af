// Points of interest: upload one by one or as a list, and download onto the device.
#include "server/adminserver.h"

#include "app/account.h"
#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "device/pois.h"
#include "device/poisadmin.h"
#include "server/domlookup.h"

#include <QFileInfo>

namespace {

QString tenDecimals(double value)
{
    return QString::number(value, 'f', 10);
}

// The device reads its POI file in Latin-1: every character it cannot hold, even one
// written with two UTF-16 units, becomes a single "?".
QByteArray toDeviceText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        bytes.append(c <= 0xFF ? char(c) : '?');
    return bytes;
}

} // namespace

void AdminServer::sendPois()
{
    const AppContext &context = appContext();
    const int deviceId = context.device->deviceId;
    auto sendOne = [&](const QString &caption, double latitude, double longitude, int poiTime, int langId) {
        SoapMessage message = newMessage(QStringLiteral("SendOnePoi"));
        message.addInt(QStringLiteral("device_id"), deviceId)
            .addInt(QStringLiteral("person_id"), 0)
            .addString(QStringLiteral("caption"), caption)
            .addString(QStringLiteral("latitude"), tenDecimals(latitude))
            .addString(QStringLiteral("longitude"), tenDecimals(longitude))
            .addInt(QStringLiteral("poi_type"), 48)
            .addInt(QStringLiteral("poi_time"), poiTime)
            .addInt(QStringLiteral("speed"), 0)
            .addInt(QStringLiteral("direction"), 0)
            .addInt(QStringLiteral("lang_id"), langId);
        switchRequest(SendOnePoiRequest, message, false);
    };

    const QList<Pois *> &pois = context.poisAdmin->pois;
    if (pois.isEmpty()) {
        // Tells the services to forget this device's POIs.
        sendOne(QStringLiteral("removePois"), 0.0, 0.0, 48, 0);
        return;
    }
    for (const Pois *poi : pois)
        sendOne(poi->roadName, poi->latitude, poi->longitude, int(quint32(quint64(poi->fixSec))), languageId());
}

void AdminServer::sendPoisList()
{
    const AppContext &context = appContext();
    QList<SoapStruct> items;
    for (const Pois *poi : context.poisAdmin->pois) {
        SoapStruct item;
        item.addString(QStringLiteral("caption"), poi->roadName)
            .addString(QStringLiteral("latitude"), tenDecimals(poi->latitude))
            .addString(QStringLiteral("longitude"), tenDecimals(poi->longitude))
            .addString(QStringLiteral("time"), QString::number(poi->fixSec))
            .addInt(QStringLiteral("poi_type"), 48);
        items << item;
    }
    SoapMessage message = newMessage(QStringLiteral("SendPois"));
    message.addInt(QStringLiteral("device_id"), context.device->deviceId)
        .addInt(QStringLiteral("person_id"), 0)
        .addInt(QStringLiteral("lang_id"), languageId())
        .addStructArray(QStringLiteral("list"), items);
    switchRequest(SendPoisRequest, message, false);
}

void AdminServer::getPois(const QString &privacy)
{
    const AppContext &context = appContext();
    const bool allDevices = privacy == QLatin1String("p");
    SoapMessage message = newMessage(QStringLiteral("GetPois"));
    message.addInt(QStringLiteral("reference_id"),
                   allDevices ? (context.account ? context.account->userId : 0) : context.device->deviceId)
        .addString(QStringLiteral("privacy"), allDevices ? QStringLiteral("p") : QStringLiteral("d"))
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(GetPoisRequest, message, false);
}

void AdminServer::reportPoiFileNotWritten()
{
    MessagesManager *messages = appContext().messages;
    messages->clear();
    messages->text = tr("Impossible d'écrire le fichier des points d'intéret poi.vq sur l'appareil.\n")
        + tr("Vérifiez que le fichier n'est pas protégé en écriture ni ouvert par une autre application");
    messages->kind = 2;
    messages->display();
}

void AdminServer::reportDeviceUnreachable()
{
    MessagesManager *messages = appContext().messages;
    messages->clear();
    messages->text = tr("Impossible d'accéder à l'appareil veuillez recommencer toute l'opération");
    messages->kind = 2;
    messages->display();
}

void AdminServer::parsePois()
{
    AppContext &context = appContext();
    PoisAdmin *poisAdmin = context.poisAdmin;
    MessagesManager *messages = context.messages;
    poisAdmin->clear();

    const QDomElement poisElement = firstElement(responseDocument, QStringLiteral("pois"));
    const QDomElement first = poisElement.firstChildElement(QStringLiteral("element"));
    qDebug("GetPois element: %s", qPrintable(poisElement.nodeValue()));
    qDebug("GetPois element: %s", qPrintable(first.nodeValue()));

    // Written only at the root of the detected device's volume (a device that had no POI file
    // gets one there): never where a device was, nor where the program happens to run.
    if (!context.os->poiFilesOnDevice()) {
        reportDeviceUnreachable();
        return;
    }

    // The new file replaces the old one only once it is whole on the volume.
    QByteArray content;
    if (first.isNull()) {
        content = ";";
    } else {
        for (QDomElement element = first; !element.isNull(); element = element.nextSiblingElement()) {
            auto value = [&element](const char *name) { return elementValue(element, QLatin1String(name)); };
            const QString line = QStringLiteral("TYPE=POI;FIX_SEC=%1;LAT=%2;LON=%3;ALT=%4;TRACK=%5;RNAME=%6;"
                                                "POITYPE=%7;DESC=%8;TRANSFER=true\n")
                                     .arg(value("time"), value("lat"), value("lng"), value("direction"), value("speed"),
                                          value("caption"), value("type_lbl"), value("description"));
            content += toDeviceText(line);
        }
    }
    // The account holds what the device already has: nothing is rewritten, and the backup of
    // the previous generation stays.
    const bool unchanged = context.os->poiFileHolds(content);
    if (!unchanged && QFileInfo::exists(poisAdmin->poiFile.fileName()) && !context.os->backupPoiFile()) {
        // Without a backup the driver's POIs would be lost: the file is left as it is.
        messages->text = tr("Impossible d'effacer le fichier des points d'intéret  poi.vq avant téléchargement. \n")
            + tr("Vérifiez que le fichier n'est pas protégé en écriture ni ouvert par une autre application");
        messages->kind = 2;
        messages->display();
        return;
    }

    if (!unchanged && !context.os->replacePoiFile(content)) {
        // Nothing was written: say so rather than announce a download that did not happen.
        reportPoiFileNotWritten();
        return;
    }
    if (Workflow *workflow = context.workflow)
        emit workflow->informationShown(tr("Le fichier des POI (poi.vq) a été correctement téléchargé"));
}
