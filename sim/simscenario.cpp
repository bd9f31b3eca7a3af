/*
 * Loads a JSON scenario of settings, countries, accounts, sponsors, devices, downloadable
 * resources, the appstop size and faults into a SimScenario, and answers lookups on the loaded
 * data. Small readers turn JSON values into the text, numbers and flags the model stores,
 * accepting numbers given as strings and recording any failed conversion in a shared ok flag.
 * loadJson() fills a separate scenario and assigns it only once every part has passed its checks,
 * so a failed load leaves the current scenario unchanged. The lookup methods search their lists in
 * order and return the first match or nullptr.
 */
#include "simscenario.h"

#include "simpackagegenerator.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace {

// Missing and null keys give the fallback; numbers become their decimal text and booleans become
// "1" or "0", so every value can be stored as text.
QString text(const QJsonObject &o, const char *key, const QString &fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return v.toVariant().toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// A missing or null key gives the fallback and leaves ok untouched. A JSON number is taken as an
// integer; anything else must be a string that parses as one, otherwise ok is cleared and the
// returned value is meaningless.
qint64 number(const QJsonObject &o, const char *key, qint64 fallback, bool *ok)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return v.toInteger();
    // ok is only ever cleared, never set, so one flag can collect failures over many fields.
    bool converted = false;
    const qint64 n = v.toString().toLongLong(&converted);
    if (!converted)
        *ok = false;
    return n;
}

// True for JSON true, the number 1, or the strings "1" and "true"; a missing key and every other
// value give false.
bool flag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toInt() == 1;
    return v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true");
}

SimPoi readPoi(const QJsonObject &o)
{
    SimPoi poi;
    poi.typeLabel = text(o, "type_lbl");
    poi.time = text(o, "time");
    poi.lat = text(o, "lat");
    poi.lng = text(o, "lng");
    poi.caption = text(o, "caption");
    poi.description = text(o, "description");
    poi.speed = text(o, "speed");
    poi.direction = text(o, "direction");
    return poi;
}

// A missing or non-array value yields an empty list; non-object items become points with empty
// fields.
QList<SimPoi> readPois(const QJsonValue &v)
{
    QList<SimPoi> pois;
    const QJsonArray array = v.toArray();
    for (const QJsonValue &item : array)
        pois.append(readPoi(item.toObject()));
    return pois;
}

bool readAccount(const QJsonObject &o, SimAccount *account, QString *error)
{
    bool ok = true;
    account->login = text(o, "login");
    account->password = text(o, "password");
    account->role = int(number(o, "role", 0, &ok));
    account->userId = int(number(o, "user_id", 0, &ok));
    account->pois = readPois(o.value(QStringLiteral("pois")));
    // Every number is read before checking, so one test covers them all; a login is the only
    // required text.
    if (account->login.isEmpty() || !ok) {
        *error = QStringLiteral("account without login or with a bad number");
        return false;
    }
    return true;
}

bool readDevice(const QJsonObject &o, SimDevice *d, QString *error)
{
    bool ok = true;
    d->imei = text(o, "imei");
    d->iccid = text(o, "iccid");
    d->imsi = text(o, "imsi");
    d->deviceId = int(number(o, "device_id", 0, &ok));
    d->status = text(o, "status");
    d->typeId = int(number(o, "type_id", 15, &ok));
    d->registered = flag(o, "registered");
    d->sdcardSlow = flag(o, "sdcard_slow");
    d->deviceName = text(o, "device_name");
    d->programBuild = int(number(o, "program_build", 0, &ok));
    d->mapBuild = int(number(o, "map_build", 0, &ok));
    d->owner = text(o, "owner");
    const QJsonObject certificate = o.value(QStringLiteral("certificate")).toObject();
    d->certificateId = int(number(certificate, "id", 0, &ok));
    d->certificateError = text(certificate, "error");
    d->pois = readPois(o.value(QStringLiteral("pois")));

    const QJsonObject volume = o.value(QStringLiteral("volume")).toObject();
    // Volume builds default to the device's own builds, so a device without a volume object
    // reports matching builds.
    d->volume.build = int(number(volume, "build", d->programBuild, &ok));
    d->volume.mapBuild = int(number(volume, "map_build", d->mapBuild, &ok));
    d->volume.sdSize = int(number(volume, "sdsize", 2, &ok));
    d->volume.mapFile = text(volume, "map_file");
    // Non-string entries of poi_lines become empty lines.
    for (const QJsonValue &line : volume.value(QStringLiteral("poi_lines")).toArray())
        d->volume.poiLines.append(line.toString());

    // Checked in this order, so a missing imei is reported before bad numbers; device_id must be
    // above 0.
    if (d->imei.isEmpty()) {
        *error = QStringLiteral("device without imei");
        return false;
    }
    if (!ok) {
        *error = QStringLiteral("device %1: a number field holds no number").arg(d->imei);
        return false;
    }
    if (d->deviceId <= 0) {
        *error = QStringLiteral("device %1: device_id must be above 0").arg(d->imei);
        return false;
    }
    return true;
}

// A file name or folder taken from the scenario must stay below the host url.
bool isSafeRelativePath(const QString &path, bool allowFolders)
{
    // Rejects empty paths, absolute paths, backslashes and any empty, "." or ".." segment.
    // Example: "a/b" passes only when folders are allowed, while "a//b" and "../x" never pass.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (!allowFolders && segments.size() > 1)
        return false;
    for (const QString &s : segments) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
            return false;
    }
    return true;
}

bool readResource(const QString &letter, const QString &name, const QJsonObject &o,
                  SimResource *r, QString *error)
{
    bool ok = true;
    r->letter = letter;
    r->name = name;
    r->resourceId = number(o, "id", 0, &ok);
    r->release = text(o, "release");
    r->build = int(number(o, "build", 0, &ok));
    r->date = text(o, "date");
    r->fileName = text(o, "file_name");
    r->hostUrl = text(o, "host_url", SimScenario::defaultHostUrl());
    r->size = number(o, "size", 0, &ok);
    r->partSize = number(o, "part_size", 0, &ok);
    r->location = text(o, "location");
    r->status = text(o, "status", QStringLiteral("1"));
    // Without a seed key the seed is derived from letter, name, build and file name, so it stays
    // stable across loads and changes when any of them changes.
    const QJsonValue seed = o.value(QStringLiteral("seed"));
    r->seed = seed.isUndefined()
        ? SimPackageGenerator::seedFor(QStringLiteral("%1/%2/%3/%4")
                                           .arg(letter, name, QString::number(r->build), r->fileName))
        : quint64(number(o, "seed", 0, &ok));

    // The signed name and build default to the real ones.
    r->signedFileName = text(o, "signed_file_name", r->fileName);
    r->signedBuild = int(number(o, "signed_build", r->build, &ok));

    const QString where = QStringLiteral("resource %1/%2").arg(letter, name);
    if (!ok) {
        *error = where + QStringLiteral(": a number field holds no number");
        return false;
    }
    // file_name may not contain folders; location is checked only for part-wise packages, where
    // partSize is above 0.
    if (!isSafeRelativePath(r->fileName, false)) {
        *error = where + QStringLiteral(": file_name must be a plain file name");
        return false;
    }
    if (r->size < 0 || r->partSize < 0) {
        *error = where + QStringLiteral(": size and part_size must not be negative");
        return false;
    }
    if (r->partSize > 0 && !isSafeRelativePath(r->location, true)) {
        *error = where + QStringLiteral(": a part-wise package needs a relative location");
        return false;
    }
    return true;
}

} // namespace

// Returns an empty array when the resource cannot be opened.
QByteArray SimScenario::builtInDefaultJson()
{
    QFile file(QStringLiteral(":/qzmsim/default.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Every part is read into the local scenario next, which replaces *this only after all checks
// pass, so on failure the error is set and this scenario keeps its previous content.
bool SimScenario::loadJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        *error = QStringLiteral("scenario is not JSON: %1 at offset %2")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("scenario must be a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    SimScenario next;

    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    next.serviceNamespace = text(settings, "namespace", defaultNamespace());
    next.serviceCredential = text(settings, "service_credential", defaultServiceCredential());
    // A missing or non-boolean value counts as false.
    next.emptyErrorOnSuccess = settings.value(QStringLiteral("empty_error_element")).toBool();

    bool ok = true;
    for (const QJsonValue &v : root.value(QStringLiteral("countries")).toArray()) {
        const QJsonObject o = v.toObject();
        next.countries.append({ int(number(o, "id", 0, &ok)), text(o, "name") });
    }
    if (!ok) {
        *error = QStringLiteral("country with a bad id");
        return false;
    }

    // Accounts and sponsors share the same reader; the first bad entry stops the whole load.
    for (const QJsonValue &v : root.value(QStringLiteral("accounts")).toArray()) {
        SimAccount account;
        if (!readAccount(v.toObject(), &account, error))
            return false;
        next.accounts.append(account);
    }
    for (const QJsonValue &v : root.value(QStringLiteral("sponsors")).toArray()) {
        SimAccount sponsor;
        if (!readAccount(v.toObject(), &sponsor, error))
            return false;
        next.sponsors.append(sponsor);
    }

    // Both imei and device_id must be unique across all devices.
    QSet<QString> imeis;
    QSet<int> ids;
    for (const QJsonValue &v : root.value(QStringLiteral("devices")).toArray()) {
        SimDevice device;
        if (!readDevice(v.toObject(), &device, error))
            return false;
        if (imeis.contains(device.imei) || ids.contains(device.deviceId)) {
            *error = QStringLiteral("device %1: imei or device_id used twice").arg(device.imei);
            return false;
        }
        // An owner must name an account already loaded; sponsors do not count.
        if (!device.owner.isEmpty() && !next.account(device.owner)) {
            *error = QStringLiteral("device %1: unknown owner \"%2\"").arg(device.imei, device.owner);
            return false;
        }
        imeis.insert(device.imei);
        ids.insert(device.deviceId);
        next.devices.append(device);
    }

    const QJsonObject resources = root.value(QStringLiteral("resources")).toObject();
    QHash<QString, QString> downloadPaths; // path -> resource, to refuse clashes
    // Resources are grouped by letter, then by name; any letter is accepted, but only the three
    // names listed below.
    for (auto letter = resources.begin(); letter != resources.end(); ++letter) {
        const QJsonObject byName = letter.value().toObject();
        for (auto it = byName.begin(); it != byName.end(); ++it) {
            const QString name = it.key();
            if (name != QLatin1String("program") && name != QLatin1String("geo_map")
                && name != QLatin1String("qzm")) {
                *error = QStringLiteral("resource %1/%2: the names are program, geo_map and qzm")
                             .arg(letter.key(), name);
                return false;
            }
            SimResource resource;
            if (!readResource(letter.key(), name, it.value().toObject(), &resource, error))
                return false;
            // Replacing {base} with a dummy origin lets QUrl parse the host url so only its path
            // is kept. Example: "{base}/files" gives "/files", so the whole file is served at
            // "/files/" plus the file name and parts under "/files/" plus the location and a
            // slash.
            const QString host = QUrl(QString(resource.hostUrl).replace(
                                          QStringLiteral("{base}"), QStringLiteral("http://h")))
                                     .path();
            const QString whole = host + QLatin1Char('/') + resource.fileName;
            const QString parts = host + QLatin1Char('/') + resource.location + QLatin1Char('/');
            const QString label = letter.key() + QLatin1Char('/') + name;
            // Part folders take part in the clash check only for part-wise packages; no two
            // resources may share either path.
            for (const QString &path : { whole, resource.partSize > 0 ? parts : QString() }) {
                if (path.isEmpty())
                    continue;
                if (downloadPaths.contains(path)) {
                    *error = QStringLiteral("resources %1 and %2 share the download path %3")
                                 .arg(downloadPaths.value(path), label, path);
                    return false;
                }
                downloadPaths.insert(path, label);
            }
            next.resources.append(resource);
        }
    }

    const QJsonObject appStop = root.value(QStringLiteral("appstop")).toObject();
    // ok is still true here, since each earlier failure returned, so this check covers the appstop
    // size alone; the default is 10240 bytes.
    next.appStopSize = number(appStop, "size", 10240, &ok);
    if (!ok || next.appStopSize < 0) {
        *error = QStringLiteral("appstop size must be a number of bytes");
        return false;
    }

    // A fault may be written as a string or as an object, each with its own parser.
    for (const QJsonValue &v : root.value(QStringLiteral("faults")).toArray()) {
        SimFault fault;
        const bool parsed = v.isString() ? SimFault::parse(v.toString(), &fault, error)
                                         : SimFault::fromJson(v.toObject(), &fault, error);
        if (!parsed)
            return false;
        next.faults.append(fault);
    }

    *this = next;
    return true;
}

// Returns a pointer into devices, valid until that list is changed or the scenario is reloaded.
SimDevice *SimScenario::deviceByImei(const QString &imei)
{
    for (SimDevice &d : devices) {
        if (d.imei == imei)
            return &d;
    }
    return nullptr;
}

SimDevice *SimScenario::deviceById(int deviceId)
{
    for (SimDevice &d : devices) {
        if (d.deviceId == deviceId)
            return &d;
    }
    return nullptr;
}

// The const lookups reuse the non-const ones; they only search and never change the scenario.
const SimDevice *SimScenario::deviceByImei(const QString &imei) const
{
    return const_cast<SimScenario *>(this)->deviceByImei(imei);
}

const SimDevice *SimScenario::deviceById(int deviceId) const
{
    return const_cast<SimScenario *>(this)->deviceById(deviceId);
}

// Only accounts are searched here; sponsors have their own lookup.
const SimAccount *SimScenario::account(const QString &login) const
{
    for (const SimAccount &a : accounts) {
        if (a.login == login)
            return &a;
    }
    return nullptr;
}

const SimAccount *SimScenario::accountByUserId(int userId) const
{
    for (const SimAccount &a : accounts) {
        if (a.userId == userId)
            return &a;
    }
    return nullptr;
}

const SimAccount *SimScenario::sponsor(const QString &login) const
{
    for (const SimAccount &a : sponsors) {
        if (a.login == login)
            return &a;
    }
    return nullptr;
}

QString SimScenario::canonicalResourceName(const QString &name)
{
    // qzm_mac is served as qzm, so both names resolve to the same resource.
    return name == QLatin1String("qzm_mac") ? QStringLiteral("qzm") : name;
}

// The name is mapped first, so a request for qzm_mac finds the qzm resource of the same letter.
const SimResource *SimScenario::resource(const QString &letter, const QString &name) const
{
    const QString canonical = canonicalResourceName(name);
    for (const SimResource &r : resources) {
        if (r.letter == letter && r.name == canonical)
            return &r;
    }
    return nullptr;
}
