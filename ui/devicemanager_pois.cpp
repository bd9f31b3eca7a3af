// The three POI buttons: transfer to the account, clear the device file, download from the account.
#include "ui/devicemanager.h"

#include "ui_devicemanager.h"

void DeviceManager::poisTransfer()
{
}

void DeviceManager::clearPoiFile()
{
}

void DeviceManager::downloadPoiFile()
{
}
