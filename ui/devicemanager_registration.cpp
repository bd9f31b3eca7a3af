// The registration page, its checks, the country list and the account links.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "ui_devicemanager.h"

#include <QDomNode>

void DeviceManager::enregistrement()
{
    showRegistrationPage();
}

void DeviceManager::showRegistrationPage()
{
    phase = 6;
    step = 9;
}

void DeviceManager::validationEnregistrement()
{
}

void DeviceManager::sendRegistration()
{
}

void DeviceManager::populateCountries(QDomNode *countries)
{
    ui->combo_country->clear();
    QDomElement element = countries ? countries->firstChildElement(QStringLiteral("element")) : QDomElement();
    if (element.isNull()) {
        ui->combo_country->addItem(QStringLiteral("France"), 1);
        return;
    }
    for (; !element.isNull(); element = element.nextSiblingElement(QStringLiteral("element"))) {
        const QDomElement name = element.firstChildElement(QStringLiteral("name"));
        const QDomElement id = element.firstChildElement(QStringLiteral("id"));
        bool ok = false;
        const int countryId = id.firstChild().nodeValue().toInt(&ok);
        ui->combo_country->addItem(name.firstChild().nodeValue(), ok ? countryId : 0);
    }
    ui->combo_country->setCurrentIndex(0);
}

void DeviceManager::linkToAccount(int)
{
}

void DeviceManager::linkToSite()
{
}

void DeviceManager::linkToFirmwareUpdates()
{
}

void DeviceManager::downloadReader()
{
}

QString DeviceManager::accountSignature() const
{
    return QString();
}
