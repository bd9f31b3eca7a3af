#pragma once

#include <QStringList>
#include <QUrl>

// The hosts of the maker's services and sites, and the limits of the network layer.
// Each value has a built-in default and can be changed in qzm.ini.
class ServiceSettings
{
public:
    ServiceSettings();

    // Reads the keys present in the INI file at iniPath; missing keys keep their defaults.
    // A non-empty soapServer replaces the scheme, host and port of both service URLs.
    void load(const QString &iniPath, const QString &soapServer = QString());

    QUrl deviceServicesUrl;
    QUrl commonServicesUrl;
    QString serviceNamespace;
    QString serviceCredential;
    QUrl downloadUrl;
    QUrl portalUrl;
    QUrl siteUrl;
    QUrl readerUrl;
    QString portalSignatureTemplate;
    QStringList volumeRoots;
    // PEM text of the key that signs manager packages: read from "manager-key.pem" in the
    // program's folder at start-up, never from qzm.ini.
    QString managerPublicKey;
    int transferTimeoutMs = 60000;
    qint64 maxAnswerBytes = 32 * 1024 * 1024;
    int movementRetries = 5;

    // Replaces scheme, host and port of both service URLs with those of url.
    void overrideServiceHost(const QUrl &url);
};
