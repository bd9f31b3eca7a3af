/*
 * Answers each parsed SOAP call from the shared SimScenario, choosing a routine by exact method
 * name. Each routine reads the call's arguments, checks them in order and stops at the first
 * failure, setting the answer's error code. Otherwise it changes the scenario (devices, POIs,
 * movements, build reports) and adds answer fields. Resource descriptors take their md5 from the
 * package store, and URLs have "{base}" replaced by the base URL of the running server. A method
 * with no routine gets an answer with no fields and no error. The empty error element is requested
 * last, and only for answers without an error.
 */
#include "simservicehandler.h"

#include "simmethodcatalog.h"
#include "simpackagestore.h"
#include "simscenario.h"

#include <QDate>

namespace {

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Leaf order is fixed. Fields the sending call did not set (description always, and speed and
// direction for SendPois) come out as empty elements.
SimXmlElement poiElement(const SimPoi &poi)
{
    return SimXmlElement{ QStringLiteral("element"), QString(),
                          { SimXmlElement::leaf(QStringLiteral("type_lbl"), poi.typeLabel),
                            SimXmlElement::leaf(QStringLiteral("time"), poi.time),
                            SimXmlElement::leaf(QStringLiteral("lat"), poi.lat),
                            SimXmlElement::leaf(QStringLiteral("lng"), poi.lng),
                            SimXmlElement::leaf(QStringLiteral("caption"), poi.caption),
                            SimXmlElement::leaf(QStringLiteral("description"), poi.description),
                            SimXmlElement::leaf(QStringLiteral("speed"), poi.speed),
                            SimXmlElement::leaf(QStringLiteral("direction"), poi.direction) } };
}

} // namespace

SimServiceHandler::SimServiceHandler(SimScenario *state, SimPackageStore *packages)
    : m_state(state), m_packages(packages)
{
}

QString SimServiceHandler::resolveBase(const QString &url, const QString &baseUrl)
{
    return QString(url).replace(QStringLiteral("{base}"), baseUrl);
}

QString SimServiceHandler::certificatePath(int certificateId)
{
    // For example, id 42 gives "/certificates/42.pdf", a path that certificate() prefixes with the
    // base URL.
    return QStringLiteral("/certificates/%1.pdf").arg(certificateId);
}

SimSoapAnswer SimServiceHandler::handle(const SimSoapRequest &call, const QString &baseUrl)
{
    SimSoapAnswer answer;
    answer.method = call.method;
    const SimMethodCatalog::Method *method = SimMethodCatalog::find(call.method);
    // Uncatalogued methods use their own name as the service name.
    answer.service = method ? method->serviceName : call.method;

    const QString &m = call.method;
    // Matching is exact and case-sensitive.
    if (m == QLatin1String("GetDeviceStatusAndType"))
        deviceStatus(call, &answer);
    else if (m == QLatin1String("SetDeviceType"))
        setDeviceType(call, &answer);
    else if (m == QLatin1String("GetCountries"))
        countries(&answer);
    else if (m == QLatin1String("RegisterDevice"))
        registerDevice(call, &answer);
    else if (m == QLatin1String("customerInfos"))
        customerInfos(call, &answer);
    else if (m == QLatin1String("roqMovement"))
        roqMovement(call, &answer);
    else if (m == QLatin1String("SendOnePoi"))
        sendOnePoi(call, &answer);
    else if (m == QLatin1String("SendPois"))
        sendPois(call, &answer);
    else if (m == QLatin1String("GetPois"))
        getPois(call, &answer);
    else if (m == QLatin1String("GetResourceDetail_lang"))
        resourceDescriptor(call.value(QStringLiteral("resource_name")),
                           call.value(QStringLiteral("resource_type")), &answer, baseUrl);
    else if (m == QLatin1String("GetResourceInfo"))
        resourceDescriptor(call.value(QStringLiteral("resource_name")), QStringLiteral("p"), &answer,
                           baseUrl);
    else if (m == QLatin1String("SetBuildNumber"))
        setBuildNumber(call, &answer);
    else if (m == QLatin1String("GetCertificate_lang"))
        certificate(call, &answer, baseUrl);
    // pushcall: accepted, nothing kept.
    answer.emptyErrorElement = !answer.hasError && m_state->emptyErrorOnSuccess;
    return answer;
}

SimDevice *SimServiceHandler::deviceOrError(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    // A missing or non-numeric device_id becomes 0, which still looks up a device with id 0.
    const int id = call.value(QStringLiteral("device_id")).toInt();
    SimDevice *device = m_state->deviceById(id);
    // On failure the error is set and null is returned, so every caller must stop when it gets
    // null.
    if (!device)
        answer->setError(unknownDeviceCode(), QStringLiteral("Appareil inconnu"),
                         QStringLiteral("device_id %1").arg(id));
    return device;
}

void SimServiceHandler::deviceStatus(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    const SimDevice *device = m_state->deviceByImei(call.value(QStringLiteral("imei")));
    // An unknown IMEI is not an error: the answer carries only an empty status.
    if (!device) {
        answer->add(QStringLiteral("status"), QString());
        return;
    }
    // A missing owner account gives zero ids and an empty login and password instead of an error.
    const SimAccount *owner = m_state->account(device->owner);
    answer->add(QStringLiteral("status"), device->status);
    answer->add(QStringLiteral("device_id"), device->deviceId);
    answer->add(QStringLiteral("device_name"), device->deviceName);
    answer->add(QStringLiteral("devicetype_id"), device->typeId);
    answer->add(QStringLiteral("programbuild"), device->programBuild);
    answer->add(QStringLiteral("geomapbuild"), device->mapBuild);
    // Flags are sent as 1 or 0.
    answer->add(QStringLiteral("sdcard_slow"), device->sdcardSlow ? 1 : 0);
    answer->add(QStringLiteral("registered"), device->registered ? 1 : 0);
    answer->add(QStringLiteral("role_id"), owner ? owner->role : 0);
    answer->add(QStringLiteral("user_id"), owner ? owner->userId : 0);
    answer->add(QStringLiteral("login"), owner ? owner->login : QString());
    answer->add(QStringLiteral("password"), owner ? owner->password : QString());
}

void SimServiceHandler::setDeviceType(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    // A non-numeric device_type is stored as 0.
    if (SimDevice *device = deviceOrError(call, answer))
        device->typeId = call.value(QStringLiteral("device_type")).toInt();
}

void SimServiceHandler::countries(SimSoapAnswer *answer)
{
    // One child per country, in scenario order; with no countries, the list element is empty.
    SimXmlElement list{ QStringLiteral("countries"), QString(), {} };
    for (const auto &country : m_state->countries) {
        list.children.append(SimXmlElement{ QStringLiteral("element"), QString(),
                                            { SimXmlElement::leaf(QStringLiteral("id"), QString::number(country.first)),
                                              SimXmlElement::leaf(QStringLiteral("name"), country.second) } });
    }
    answer->fields.append(list);
}

void SimServiceHandler::registerDevice(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    // Checks run in order (device, credentials, date, country), and the first failure returns
    // before the device is changed.
    SimDevice *device = deviceOrError(call, answer);
    if (!device)
        return;
    const SimAccount *account = m_state->account(call.value(QStringLiteral("login")));
    // An unknown login and a wrong password give the same error.
    if (!account || account->password != call.value(QStringLiteral("password"))) {
        answer->setError(authFailedCode(), QStringLiteral("Identifiant ou mot de passe incorrect"),
                         QStringLiteral("Vérifiez vos identifiants"));
        return;
    }
    const QString date = call.value(QStringLiteral("acquisition_date"));
    // The date must match month/day/year, so "12/31/2020" is accepted and "31/12/2020" is
    // rejected, since there is no month 31.
    if (!QDate::fromString(date, QStringLiteral("MM/dd/yyyy")).isValid()) {
        answer->setError(QStringLiteral("BAD_DATE"), QStringLiteral("Date d'acquisition invalide"),
                         QStringLiteral("attendu MM/dd/yyyy, reçu \"%1\"").arg(date));
        return;
    }
    const int countryId = call.value(QStringLiteral("acquisition_country_id")).toInt();
    // With no countries in the scenario, any id is accepted; otherwise the id must match one
    // listed country.
    bool countryKnown = m_state->countries.isEmpty();
    for (const auto &country : m_state->countries)
        countryKnown = countryKnown || country.first == countryId;
    if (!countryKnown) {
        answer->setError(QStringLiteral("BAD_COUNTRY"), QStringLiteral("Pays inconnu"),
                         QStringLiteral("acquisition_country_id %1").arg(countryId));
        return;
    }
    // Registering an already registered device replaces its owner and acquisition data. An empty
    // device_name keeps the old name.
    device->registered = true;
    device->status = QStringLiteral("r");
    device->owner = account->login;
    device->acquisitionDate = date;
    device->acquisitionPlace = call.value(QStringLiteral("acquisition_place"));
    device->acquisitionCountryId = countryId;
    const QString name = call.value(QStringLiteral("device_name"));
    if (!name.isEmpty())
        device->deviceName = name;
    answer->add(QStringLiteral("user_id"), account->userId);
}

void SimServiceHandler::customerInfos(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    // The password argument is compared with the scenario's service credential, not with an
    // account password.
    if (call.value(QStringLiteral("password")) != m_state->serviceCredential) {
        answer->setError(authFailedCode(), QStringLiteral("Accès au service refusé"));
        return;
    }
    // A login argument that is present but empty passes this check and fails at the look-up
    // instead.
    if (!call.has(QStringLiteral("login"))) {
        answer->setError(QStringLiteral("NO_LOGIN"), QStringLiteral("Identifiant manquant"));
        return;
    }
    const QString login = call.value(QStringLiteral("login"));
    const SimAccount *account = m_state->account(login);
    // Accounts are searched before sponsors, so a login found in both resolves to the account.
    if (!account)
        account = m_state->sponsor(login);
    if (!account) {
        answer->setError(QStringLiteral("UNKNOWN_LOGIN"), QStringLiteral("Identifiant inconnu"), login);
        return;
    }
    answer->add(QStringLiteral("person_role"), account->role);
    answer->add(QStringLiteral("person_id"), account->userId);
    answer->add(QStringLiteral("login"), account->login);
}

void SimServiceHandler::roqMovement(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    // Nothing is checked; every argument is stored as the text it arrived as.
    SimMovement movement;
    movement.personId = call.value(QStringLiteral("person_id"));
    movement.code = call.value(QStringLiteral("code"));
    movement.description = call.value(QStringLiteral("description"));
    movement.roqPoints = call.value(QStringLiteral("roqpoints"));
    movement.sign = call.value(QStringLiteral("sign"));
    movement.imei = call.value(QStringLiteral("imei"));
    movement.confirm = call.value(QStringLiteral("confirm"));
    m_state->movements.append(movement);
    // The id is the list size after appending, so the first movement gets 1 and the third gets 3.
    answer->add(QStringLiteral("movement_id"), m_state->movements.size());
}

void SimServiceHandler::sendOnePoi(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    SimDevice *device = deviceOrError(call, answer);
    if (!device)
        return;
    const QString caption = call.value(QStringLiteral("caption"));
    // The caption "removePois" clears every POI of the device instead of adding one, and the
    // answer has no fields.
    if (caption == QLatin1String("removePois")) {
        device->pois.clear();
        return;
    }
    SimPoi poi;
    poi.typeLabel = call.value(QStringLiteral("poi_type"));
    poi.time = call.value(QStringLiteral("poi_time"));
    poi.lat = call.value(QStringLiteral("latitude"));
    poi.lng = call.value(QStringLiteral("longitude"));
    poi.caption = caption;
    poi.speed = call.value(QStringLiteral("speed"));
    poi.direction = call.value(QStringLiteral("direction"));
    // Coordinates are checked only after the POI is built; an invalid POI leaves the list
    // unchanged.
    if (!isNumber(poi.lat) || !isNumber(poi.lng)) {
        answer->setError(QStringLiteral("BAD_POI"), QStringLiteral("Coordonnées invalides"),
                         poi.lat + QLatin1Char(' ') + poi.lng);
        return;
    }
    device->pois.append(poi);
}

void SimServiceHandler::sendPois(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    SimDevice *device = deviceOrError(call, answer);
    if (!device)
        return;
    const SimSoapArgument *list = call.argument(QStringLiteral("list"));
    QList<SimPoi> received;
    // A missing list gives zero items and a count of 0. Each item is wrapped in a SimSoapRequest
    // to reuse its value look-up.
    for (const QList<SimSoapArgument> &item : list ? list->items : QList<QList<SimSoapArgument>>()) {
        SimSoapRequest fields;
        fields.arguments = item;
        SimPoi poi;
        poi.caption = fields.value(QStringLiteral("caption"));
        poi.lat = fields.value(QStringLiteral("latitude"));
        poi.lng = fields.value(QStringLiteral("longitude"));
        poi.time = fields.value(QStringLiteral("time"));
        poi.typeLabel = fields.value(QStringLiteral("poi_type"));
        // All or nothing: one bad item returns before any POI of the batch is stored.
        if (!isNumber(poi.lat) || !isNumber(poi.lng)) {
            answer->setError(QStringLiteral("BAD_POI"), QStringLiteral("Coordonnées invalides"),
                             poi.lat + QLatin1Char(' ') + poi.lng);
            return;
        }
        received.append(poi);
    }
    device->pois.append(received);
    answer->add(QStringLiteral("count"), received.size());
}

void SimServiceHandler::getPois(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    const QString privacy = call.value(QStringLiteral("privacy"));
    const int reference = call.value(QStringLiteral("reference_id")).toInt();
    QList<SimPoi> pois;
    // "p" collects the account's own POIs, then those of each device whose owner is that login, in
    // device order. An unknown user or device gives an empty list, not an error.
    if (privacy == QLatin1String("p")) {
        if (const SimAccount *account = m_state->accountByUserId(reference)) {
            pois = account->pois;
            for (const SimDevice &device : m_state->devices) {
                if (device.owner == account->login)
                    pois.append(device.pois);
            }
        }
    } else if (privacy == QLatin1String("d")) {
        if (const SimDevice *device = m_state->deviceById(reference))
            pois = device->pois;
    } else {
        answer->setError(QStringLiteral("BAD_PRIVACY"), QStringLiteral("Choix invalide"),
                         QStringLiteral("privacy \"%1\"").arg(privacy));
        return;
    }
    SimXmlElement list{ QStringLiteral("pois"), QString(), {} };
    for (const SimPoi &poi : pois)
        list.children.append(poiElement(poi));
    answer->fields.append(list);
}

void SimServiceHandler::resourceDescriptor(const QString &name, const QString &letter,
                                           SimSoapAnswer *answer, const QString &baseUrl)
{
    // GetResourceInfo always arrives here with type "p". The look-up treats "qzm_mac" as "qzm",
    // but the answer echoes the name as requested.
    const SimResource *resource = m_state->resource(letter, name);
    if (!resource) {
        answer->setError(QStringLiteral("UNKNOWN_RESOURCE"), QStringLiteral("Ressource inconnue"),
                         QStringLiteral("%1 de type \"%2\"").arg(name, letter));
        return;
    }
    answer->add(QStringLiteral("resource_name"), name);
    answer->add(QStringLiteral("resource_id"), resource->resourceId);
    answer->add(QStringLiteral("resource_type"), resource->letter);
    answer->add(QStringLiteral("release"), resource->release);
    answer->add(QStringLiteral("build_number"), resource->build);
    answer->add(QStringLiteral("date"), resource->date);
    answer->add(QStringLiteral("file_name"), resource->fileName);
    answer->add(QStringLiteral("host_url"), resolveBase(resource->hostUrl, baseUrl));
    answer->add(QStringLiteral("size"), resource->size);
    answer->add(QStringLiteral("part_size"), resource->partSize);
    answer->add(QStringLiteral("location"), resource->location);
    answer->add(QStringLiteral("status"), resource->status);
    // The digest comes from the package store; handleSoap may later replace it when a WrongMd5
    // rule matches.
    answer->add(QStringLiteral("md5"), QString::fromLatin1(m_packages->md5Hex(*resource)));
}

void SimServiceHandler::setBuildNumber(const SimSoapRequest &call, SimSoapAnswer *answer)
{
    SimDevice *device = deviceOrError(call, answer);
    if (!device)
        return;
    SimBuildReport report;
    // A report is kept for every call, even when both builds are 0.
    report.deviceId = device->deviceId;
    report.programBuild = call.value(QStringLiteral("program_build")).toInt();
    report.geoMapBuild = call.value(QStringLiteral("geo_map_build")).toInt();
    m_state->buildReports.append(report);
    // 0 stands for a build that is not reported.
    if (report.programBuild != 0)
        device->programBuild = report.programBuild;
    if (report.geoMapBuild != 0)
        device->mapBuild = report.geoMapBuild;
}

void SimServiceHandler::certificate(const SimSoapRequest &call, SimSoapAnswer *answer,
                                    const QString &baseUrl)
{
    const SimDevice *device = deviceOrError(call, answer);
    if (!device)
        return;
    // With no certificate id and no preset error, the answer is error E_230.
    if (device->certificateId <= 0 && device->certificateError.isEmpty()) {
        answer->setError(QStringLiteral("E_230"), QStringLiteral("Aucun certificat pour cet appareil"));
        return;
    }
    // There is no return here: the error is set, and the id and URL fields are still added below.
    if (!device->certificateError.isEmpty()) {
        answer->setError(device->certificateError, QStringLiteral("Certificat: erreur %1").arg(device->certificateError),
                         QStringLiteral("appareil %1").arg(device->imei));
    }
    answer->add(QStringLiteral("certificat_id"), device->certificateId);
    answer->add(QStringLiteral("pdf_url"), device->certificateId > 0
                    ? baseUrl + certificatePath(device->certificateId)
                    : QString());
}
