/*
 * Holds the fixed list of SOAP calls the simulator accepts, each with its endpoint, the service
 * name used in the answer and its ordered typed arguments. The list is built once, on first use,
 * into a function-local static, and find() hands out pointers into it, so those pointers stay
 * valid for the rest of the program. Two small helpers keep the table short: one makes string
 * parameters and one makes integer parameters. The one array argument, the list of SendPois, is
 * described separately by poiListMembers().
 */
#include "simmethodcatalog.h"

namespace {

using Parameter = SimMethodCatalog::Parameter;
using Method = SimMethodCatalog::Method;

// String parameter; only string parameters can be marked optional here.
Parameter s(const char *name, bool optional = false)
{
    return Parameter{ QLatin1String(name), QStringLiteral("xsd:string"), optional };
}

Parameter i(const char *name)
{
    // Integer parameters are always required.
    return Parameter{ QLatin1String(name), QStringLiteral("xsd:int"), false };
}

// Each entry is, in order, the method name as called, its endpoint path, the service name its
// answer carries and its arguments. The called name and the service name can differ, for example
// GetResourceDetail_lang is answered as getResourceDetail, and customerInfos and roqMovement are
// the only ones posted to the common endpoint.
QList<Method> buildMethods()
{
    const QString device = SimMethodCatalog::deviceServicesPath();
    const QString common = SimMethodCatalog::commonServicesPath();
    return {
        { QStringLiteral("GetDeviceStatusAndType"), device, QStringLiteral("getDeviceStatusAndType"),
          { s("imei"), s("iccid"), i("device_id"), i("lang_id") } },
        { QStringLiteral("SetDeviceType"), device, QStringLiteral("setDeviceType"),
          { i("device_id"), i("device_type"), i("lang_id") } },
        { QStringLiteral("GetCountries"), device, QStringLiteral("getCountries"), { i("lang_id") } },
        { QStringLiteral("RegisterDevice"), device, QStringLiteral("registerDevice"),
          { s("login"), s("password"), i("device_id"), s("acquisition_date"), s("acquisition_place"),
            i("acquisition_country_id"), s("device_name"), i("lang_id") } },
        { QStringLiteral("customerInfos"), common, QStringLiteral("customerInfos"),
          { s("person_id"), s("imei"), s("email"), s("login", true), s("password"), i("lang_id") } },
        { QStringLiteral("roqMovement"), common, QStringLiteral("roqMovement"),
          { s("person_id"), s("code"), s("description"), s("roqpoints"), s("sign"), s("imei"),
            i("lang_id"), s("confirm") } },
        { QStringLiteral("pushcall"), device, QStringLiteral("pushcall"),
          { i("latitude"), i("longitude"), i("time"), s("devicelanguage"), s("imei"), i("direction"),
            i("speed") } },
        { QStringLiteral("SendOnePoi"), device, QStringLiteral("sendOnePoi"),
          { i("device_id"), i("person_id"), s("caption"), s("latitude"), s("longitude"), i("poi_type"),
            i("poi_time"), i("speed"), i("direction"), i("lang_id") } },
        { QStringLiteral("SendPois"), device, QStringLiteral("sendPois"),
          { i("device_id"), i("person_id"), i("lang_id"),
            Parameter{ QStringLiteral("list"), QStringLiteral("SOAP-ENC:Array"), false } } },
        { QStringLiteral("GetPois"), device, QStringLiteral("getPois"),
          { i("reference_id"), s("privacy"), i("lang_id") } },
        { QStringLiteral("GetResourceDetail_lang"), device, QStringLiteral("getResourceDetail"),
          { s("resource_name"), s("resource_type"), i("build_number"), i("lang_id") } },
        { QStringLiteral("GetResourceInfo"), device, QStringLiteral("getResourceInfo"),
          { s("resource_name"), i("lang_id") } },
        { QStringLiteral("SetBuildNumber"), device, QStringLiteral("setBuildNumber"),
          { i("device_id"), i("program_build"), i("geo_map_build"), i("lang_id") } },
        { QStringLiteral("GetCertificate_lang"), device, QStringLiteral("getCertificate"),
          { i("device_id"), i("devicetype"), s("identifier"), s("name"), s("email"), i("lang_id") } },
    };
}

const QList<Method> &methods()
{
    // A function-local static is initialised once, on first call, and C++ makes that
    // initialisation thread-safe.
    static const QList<Method> all = buildMethods();
    return all;
}

} // namespace

// Linear, case-sensitive search on the called name; the returned pointer points into the static
// list.
const SimMethodCatalog::Method *SimMethodCatalog::find(const QString &name)
{
    for (const Method &m : methods()) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

bool SimMethodCatalog::isSoapPath(const QString &path)
{
    // Only the two exact endpoint paths count, so a trailing slash or a query attached to the path
    // makes the request non-SOAP.
    return path == deviceServicesPath() || path == commonServicesPath();
}

// Built anew on each call; each item of the SendPois array holds these five members in this order.
QList<SimMethodCatalog::Parameter> SimMethodCatalog::poiListMembers()
{
    return { s("caption"), s("latitude"), s("longitude"), s("time"), i("poi_type") };
}
