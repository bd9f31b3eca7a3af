// The certificate of compliance page: download and opening of the document.
#include "ui/devicemanager.h"

#include "ui_devicemanager.h"

void DeviceManager::showCertificatePage()
{
}

void DeviceManager::finishCertificateDownload()
{
}

void DeviceManager::failCertificateDownload()
{
}

void DeviceManager::showCertificateOpened()
{
}

void DeviceManager::downloadCertificate()
{
}

void DeviceManager::openCertificate()
{
}
