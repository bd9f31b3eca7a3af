// Device status and type, countries, registration, account look-up and loyalty movements.
#include "server/adminserver.h"

#include "app/account.h"
#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "server/domlookup.h"

void AdminServer::getDeviceStatusAndType(const QString &imei, const QString &iccid, int deviceId)
{
    SoapMessage message = newMessage(QStringLiteral("GetDeviceStatusAndType"));
    message.addString(QStringLiteral("imei"), imei)
        .addString(QStringLiteral("iccid"), iccid)
        .addInt(QStringLiteral("device_id"), deviceId)
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(DeviceStatusRequest, message, false);
}

void AdminServer::setDeviceType(int deviceId, int deviceType)
{
    SoapMessage message = newMessage(QStringLiteral("SetDeviceType"));
    message.addInt(QStringLiteral("device_id"), deviceId)
        .addInt(QStringLiteral("device_type"), deviceType)
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(SetDeviceTypeRequest, message, false);
}

void AdminServer::getCountries(int langId)
{
    SoapMessage message = newMessage(QStringLiteral("GetCountries"));
    // A language id of 0 is sent as 2, so getCountries(0) asks with lang_id 2, while
    // getCountries(3) asks with 3.
    message.addInt(QStringLiteral("lang_id"), langId == 0 ? 2 : langId);
    switchRequest(CountriesRequest, message, false);
}

void AdminServer::registerDevice(const QString &login, const QString &password, int deviceId,
                                 const QString &acquisitionDate, const QString &acquisitionPlace,
                                 int acquisitionCountryId, const QString &deviceName)
{
    // Each registration restarts the count of movement resends, so parseRoqMovement again allows
    // the full number of resends after a code "128".
    m_movementResends = 0;
    SoapMessage message = newMessage(QStringLiteral("RegisterDevice"));
    message.addString(QStringLiteral("login"), login)
        .addString(QStringLiteral("password"), password)
        .addInt(QStringLiteral("device_id"), deviceId)
        .addString(QStringLiteral("acquisition_date"), acquisitionDate)
        .addString(QStringLiteral("acquisition_place"), acquisitionPlace)
        .addInt(QStringLiteral("acquisition_country_id"), acquisitionCountryId)
        .addString(QStringLiteral("device_name"), deviceName)
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(RegisterDeviceRequest, message, false);
}

void AdminServer::customerInfos()
{
    const AppContext &context = appContext();
    // Mode is 0 without an account, and only a nonzero mode reads context.account below, so the
    // mode 1 branch relies on this check.
    const int mode = context.account ? context.account->registrationMode : 0;
    SoapMessage message = newMessage(QStringLiteral("customerInfos"));
    message.addString(QStringLiteral("person_id"), QString())
        .addString(QStringLiteral("imei"), QString())
        .addString(QStringLiteral("email"), QString());
    // Mode 1 sends the account's login and mode 2 the device's sponsor id as login; any other mode
    // sends no login element, while the empty person_id, imei and email always go out.
    if (mode == 1)
        message.addString(QStringLiteral("login"), context.account->accountLogin);
    else if (mode == 2)
        message.addString(QStringLiteral("login"), context.device->sponsorId);
    message.addString(QStringLiteral("password"), context.settings ? context.settings->serviceCredential : QString())
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(CustomerInfosRequest, message, false);
}

void AdminServer::roqMovement(const QString &code)
{
    const AppContext &context = appContext();
    SoapMessage message = newMessage(QStringLiteral("roqMovement"));
    // person_id carries the account's user id as decimal text, or "0" without an account.
    message.addString(QStringLiteral("person_id"), QString::number(context.account ? context.account->userId : 0))
        .addString(QStringLiteral("code"), code)
        .addString(QStringLiteral("description"), context.device->sponsorId)
        .addString(QStringLiteral("roqpoints"), QStringLiteral("0"))
        .addString(QStringLiteral("sign"), QStringLiteral("+"))
        .addString(QStringLiteral("imei"), context.device->imei)
        .addInt(QStringLiteral("lang_id"), languageId())
        .addString(QStringLiteral("confirm"), QStringLiteral("0"));
    // Unlike the other requests here, a movement is sent as exclusive.
    switchRequest(RoqMovementRequest, message, true);
}

void AdminServer::pushCall(const QString &imei, float latitude, float longitude, int time,
                           const QString &deviceLanguage, float direction, float speed)
{
    SoapMessage message = newMessage(QStringLiteral("pushcall"));
    // int() truncates toward zero, so a latitude of 48.86 goes out as 48 and -2.35 as -2;
    // direction and speed lose their fractions the same way.
    message.addInt(QStringLiteral("latitude"), int(latitude))
        .addInt(QStringLiteral("longitude"), int(longitude))
        .addInt(QStringLiteral("time"), time)
        .addString(QStringLiteral("devicelanguage"), deviceLanguage)
        .addString(QStringLiteral("imei"), imei)
        .addInt(QStringLiteral("direction"), int(direction))
        .addInt(QStringLiteral("speed"), int(speed));
    switchRequest(PushCallRequest, message, false);
}

void AdminServer::parseDeviceStatus(bool failed)
{
    AppContext &context = appContext();
    DeviceZu *device = context.device;
    // On failure the device is reset and the message shown, leaving the account and resources as
    // they were.
    if (failed) {
        device->reset();
        showCurrentMessage();
        return;
    }
    const QDomDocument &answer = responseDocument;
    const QString status = elementValue(answer, QStringLiteral("status"));
    // A missing or empty status is stored as "#"; missing or non-decimal integers below become 0
    // through elementInt.
    device->status = status.isEmpty() ? QStringLiteral("#") : status;
    device->deviceId = elementInt(answer, QStringLiteral("device_id"));
    device->deviceName = elementValue(answer, QStringLiteral("device_name"));
    device->deviceTypeId = elementInt(answer, QStringLiteral("devicetype_id"));
    context.programResource->reportedBuild = elementInt(answer, QStringLiteral("programbuild"));
    context.geoMapResource->reportedBuild = elementInt(answer, QStringLiteral("geomapbuild"));
    device->sdCardSlow = elementInt(answer, QStringLiteral("sdcard_slow")) == 1;
    device->registered = elementInt(answer, QStringLiteral("registered")) == 1;
    if (Account *account = context.account) {
        account->accountRole = elementInt(answer, QStringLiteral("role_id"));
        account->userId = elementInt(answer, QStringLiteral("user_id"));
        account->accountLogin = elementValue(answer, QStringLiteral("login"));
        account->accountPassword = elementValue(answer, QStringLiteral("password"));
    }
    // Reports the device's build back at once when both it and the device id are known: with id
    // 1234 and build 56 this sends setBuildNumber(1234, 56, 0), the geo map build left at 0.
    if (device->deviceId > 0 && device->build > 0)
        setBuildNumber(device->deviceId, device->build, 0);
}

void AdminServer::parseRegistration(bool failed)
{
    AppContext &context = appContext();
    // A failed registration shows the current message and moves to (6, 9), the same position the
    // failures of customerInfos and roqMovement reach.
    if (failed) {
        showCurrentMessage();
        setPosition(6, 9);
        return;
    }
    if (context.account)
        context.account->userId = elementInt(responseDocument, QStringLiteral("user_id"));
    // Marks the device "r", asks for its status again with device_id 0, then moves to step 710,
    // the step parseRoqMovement returns to for sending a movement.
    context.device->status = QStringLiteral("r");
    getDeviceStatusAndType(context.device->imei, context.device->iccid, 0);
    setPosition(4, 710);
}

void AdminServer::parseCountries()
{
    countriesNode = firstElement(responseDocument, QStringLiteral("countries"));
    QList<Country> countries;
    // Only direct children named "element" count, each giving a name and an id (0 when not plain
    // decimal); with no countries element the node is null and an empty list is emitted.
    for (QDomElement element = countriesNode.firstChildElement(QStringLiteral("element")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("element"))) {
        countries.append({ elementValue(element, QStringLiteral("name")), elementInt(element, QStringLiteral("id")) });
    }
    if (Workflow *workflow = appContext().workflow)
        emit workflow->countriesReceived(countries);
}

void AdminServer::parseCustomerInfos(bool failed)
{
    AppContext &context = appContext();
    Account *account = context.account;
    // Without an account the answer is dropped: no message and no position change.
    if (!account)
        return;
    if (failed) {
        // In mode 2 a failure with no message code gets its own message and the mode returns to 0;
        // other failures keep the mode.
        if (account->registrationMode == 2 && context.messages->code.isEmpty()) {
            context.messages->display(tr("identifiant du parrain invalide"), QStringLiteral("erase"));
            account->registrationMode = 0;
        } else {
            showCurrentMessage();
        }
        setPosition(6, 9);
        return;
    }
    const int role = elementInt(responseDocument, QStringLiteral("person_role"));
    // The role goes to the account in mode 1, or to the sponsor in mode 2, which also moves to
    // step 700; any success leaves the mode at 0.
    if (account->registrationMode == 1) {
        account->accountRole = role;
    } else if (account->registrationMode == 2) {
        account->sponsorRole = role;
        setPosition(4, 700);
    }
    account->registrationMode = 0;
}

void AdminServer::parseRoqMovement(bool failed)
{
    AppContext &context = appContext();
    if (!failed) {
        m_movementResends = 0;
        // A success clears the resend count and goes to step 800 when there is no sponsor id, 720
        // otherwise.
        setPosition(4, context.device->sponsorId.isEmpty() ? 800 : 720);
        return;
    }
    // Without settings five resends are allowed: then five "128" answers in a row each resend, and
    // the sixth shows the message and goes to (6, 9) with the count reset.
    const int allowedResends = context.settings ? context.settings->movementRetries : 5;
    if (context.messages->code == QLatin1String("128") && m_movementResends < allowedResends) {
        // The services ask for the movement again; step 710 sends it once more.
        ++m_movementResends;
        setPosition(4, 710);
        return;
    }
    m_movementResends = 0;
    showCurrentMessage();
    setPosition(6, 9);
}
