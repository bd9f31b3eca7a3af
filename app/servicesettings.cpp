/*
 * Holds the service hosts and network limits, which start from defaults in the constructor and are
 * overridden by load from an INI file. URL keys go through baseUrl, while text keys replace their
 * defaults whenever they are present. Number keys count only when positive. The comma-separated
 * volume roots are rebuilt on each load. A non-empty soapServer then moves both service URLs to
 * another scheme, host and port.
 */
#include "app/servicesettings.h"

#include <QSettings>

namespace {

QUrl baseUrl(const QString &text)
{
    QUrl url = QUrl::fromUserInput(text.trimmed());
    // A text without a scheme gets http, so every URL read here has one.
    if (url.scheme().isEmpty())
        url.setScheme(QStringLiteral("http"));
    return url;
}

} // namespace

ServiceSettings::ServiceSettings()
    : deviceServicesUrl(QStringLiteral("http://ws.quorvel.com"))
    , commonServicesUrl(QStringLiteral("http://ws.quorvel.com"))
    , serviceNamespace(QStringLiteral("http://ws.quorvel.com/webservices"))
    , serviceCredential(QStringLiteral("qzm-service-2012"))
    , downloadUrl(QStringLiteral("http://download.quorvel.com"))
    , portalUrl(QStringLiteral("http://www.quorvel.com"))
    , siteUrl(QStringLiteral("http://www.quorvel.com"))
    , readerUrl(QStringLiteral("http://get.adobe.com"))
    , portalSignatureTemplate(QStringLiteral("qzm%1.%2.%3.zuq"))
{
}

void ServiceSettings::load(const QString &iniPath, const QString &soapServer)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    auto readUrl = [&ini](const char *key, QUrl &target) {
        const QString value = ini.value(QLatin1String(key)).toString();
        // A missing or blank value keeps the default.
        if (!value.trimmed().isEmpty())
            target = baseUrl(value);
    };
    auto readText = [&ini](const char *key, QString &target) {
        // A present key replaces the default even when it is empty.
        if (ini.contains(QLatin1String(key)))
            target = ini.value(QLatin1String(key)).toString();
    };
    // Taking auto& lets one lambda fill both the int and the qint64 fields; text, zero or negative
    // values keep the default, e.g. transfer_timeout_ms=0 leaves 60000.
    auto readInt = [&ini](const char *key, auto &target) {
        bool ok = false;
        const qint64 value = ini.value(QLatin1String(key)).toLongLong(&ok);
        if (ok && value > 0)
            target = value;
    };
    readUrl("device_services_url", deviceServicesUrl);
    readUrl("common_services_url", commonServicesUrl);
    readText("service_namespace", serviceNamespace);
    readText("service_credential", serviceCredential);
    readUrl("download_url", downloadUrl);
    readUrl("portal_url", portalUrl);
    readUrl("site_url", siteUrl);
    readUrl("reader_url", readerUrl);
    readText("portal_signature_template", portalSignatureTemplate);
    // The key that decides which manager may start never comes from this file: the manager
    // writes it, and an answer of the services could have written it.
    if (ini.contains(QStringLiteral("manager_public_key")))
        qDebug("manager_public_key in qzm.ini is ignored: the key is read from \"manager-key.pem\" beside the program");
    readInt("transfer_timeout_ms", transferTimeoutMs);
    readInt("max_answer_bytes", maxAnswerBytes);
    readInt("movement_retries", movementRetries);

    // A comma inside a value makes QSettings hand back a list.
    const QVariant roots = ini.value(QStringLiteral("volume_roots"));
    // "D:/, E:/" gives "D:/" and " E:/", which the loop trims; a missing key yields one empty
    // entry, which the loop drops.
    QStringList rootList = roots.typeId() == QMetaType::QStringList
        ? roots.toStringList()
        : roots.toString().split(QLatin1Char(','));
    // Emptied on every load, so a missing key leaves no roots and the device keeps the operating
    // system's platform.
    volumeRoots.clear();
    for (const QString &root : rootList) {
        if (!root.trimmed().isEmpty())
            volumeRoots << root.trimmed();
    }

    if (!soapServer.isEmpty())
        overrideServiceHost(baseUrl(soapServer));
}

void ServiceSettings::overrideServiceHost(const QUrl &url)
{
    // An invalid or hostless URL leaves both service URLs unchanged.
    if (!url.isValid() || url.host().isEmpty())
        return;
    for (QUrl *target : {&deviceServicesUrl, &commonServicesUrl}) {
        target->setScheme(url.scheme());
        target->setHost(url.host());
        target->setPort(url.port());
    }
}
