// Resource details, build numbers and the certificate of compliance.
#include "server/adminserver.h"

#include "app/account.h"
#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "server/domlookup.h"

namespace {

// Maps a resource name to the shared resource; "qzm" and "qzm_mac" give the manager only when
// includeManager is set, and any other name gives null. getResourceDetail asks with true, the
// answer parsers with false.
Resource *resourceNamed(const QString &name, bool includeManager)
{
    const AppContext &context = appContext();
    if (name == QLatin1String("program"))
        return context.programResource;
    if (name == QLatin1String("geo_map"))
        return context.geoMapResource;
    if (includeManager && (name == QLatin1String("qzm") || name == QLatin1String("qzm_mac")))
        return context.managerResource;
    return nullptr;
}

} // namespace

void AdminServer::getResourceDetail(const QString &resourceName, int buildNumber, const QString &resourceType)
{
    // An empty type becomes "p", and it is stored on the named resource, if any, before the
    // request goes out.
    const QString type = resourceType.isEmpty() ? QStringLiteral("p") : resourceType;
    if (Resource *resource = resourceNamed(resourceName, true))
        resource->resource_type = type;
    SoapMessage message = newMessage(QStringLiteral("GetResourceDetail_lang"));
    message.addString(QStringLiteral("resource_name"), resourceName)
        .addString(QStringLiteral("resource_type"), type)
        .addInt(QStringLiteral("build_number"), buildNumber)
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(ResourceDetailRequest, message, false);
}

void AdminServer::getResourceInfo(const QString &resourceName)
{
    SoapMessage message = newMessage(QStringLiteral("GetResourceInfo"));
    message.addString(QStringLiteral("resource_name"), resourceName).addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(ResourceInfoRequest, message, false);
}

void AdminServer::setBuildNumber(int deviceId, int programBuild, int geoMapBuild)
{
    SoapMessage message = newMessage(QStringLiteral("SetBuildNumber"));
    message.addInt(QStringLiteral("device_id"), deviceId)
        .addInt(QStringLiteral("program_build"), programBuild)
        .addInt(QStringLiteral("geo_map_build"), geoMapBuild)
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(SetBuildNumberRequest, message, false);
}

void AdminServer::getCertificate(int deviceId, int deviceType)
{
    SoapMessage message = newMessage(QStringLiteral("GetCertificate_lang"));
    message.addInt(QStringLiteral("device_id"), deviceId)
        .addInt(QStringLiteral("devicetype"), deviceType)
        .addString(QStringLiteral("identifier"), QString())
        .addString(QStringLiteral("name"), QString())
        .addString(QStringLiteral("email"), QString())
        .addInt(QStringLiteral("lang_id"), languageId());
    switchRequest(CertificateRequest, message, false);
}

void AdminServer::parseResourceDetail()
{
    const AppContext &context = appContext();
    const QString name = elementValue(responseDocument, QStringLiteral("resource_name"));
    if (name.isEmpty())
        return;
    // Both names always map to a resource, so the result is used without a null check.
    if (name == QLatin1String("program") || name == QLatin1String("geo_map")) {
        resourceNamed(name, false)->parseResource(responseDocument);
    } else if (name == QLatin1String("qzm") || name == QLatin1String("qzm_mac")) {
        Resource *manager = context.managerResource;
        manager->parseResource(responseDocument);
        // After parsing, a warning is raised only when a workflow exists, the services offer a
        // higher build than the running one and the type is "p"; the advice depends on whether the
        // folder is writable, and the workflow moves to (6, 10).
        manager->prepareSelfUpdate();
        Workflow *workflow = context.workflow;
        if (workflow && manager->build_number > context.managerBuild && manager->resource_type == QLatin1String("p")) {
            const QString how = manager->folderWritable
                ? tr("Veuillez la mettre à jour à l'aide du bouton \"Télécharger la dernière version\"")
                : tr("Veuillez la mettre à jour avec le gestionnaire de paquets de votre système.");
            emit workflow->messageShown(tr("Cette version d'QuorvelZuManager n'est pas à jour.\n") + how, 1, false, true);
            setPosition(6, 10);
        }
    }
}

void AdminServer::parseResourceInfo()
{
    const QString name = elementValue(responseDocument, QStringLiteral("resource_name"));
    // Names other than program and geo_map, the manager's included, are ignored.
    if (Resource *resource = resourceNamed(name, false))
        resource->parseResource(responseDocument);
}

void AdminServer::parseCertificate()
{
    const AppContext &context = appContext();
    DeviceZu *device = context.device;
    MessagesManager *messages = context.messages;
    // These fields are filled even from a failed answer; a missing id is 0 and gives a file name
    // ending in "-0.pdf".
    device->certificateId = elementInt(responseDocument, QStringLiteral("certificat_id"));
    device->certificateUrl = elementValue(responseDocument, QStringLiteral("pdf_url"));
    device->certificateFileName = QStringLiteral("QUORVEL-tessalis-certificat-%1.pdf").arg(device->certificateId);

    if (lastResponseFailed) {
        messages->leftAligned = true;
        // The code is the text between the first and second underscore of the message code:
        // "E_201" gives 201, and a code without an underscore gives 0.
        const int code = decimalInt(messages->code.section(QLatin1Char('_'), 1, 1));
        // Code 201 is treated as success and goes on; 202, 230 and 231 set state 5, other codes
        // keep the state, and every code but 201 shows the message and stops here.
        if (code == 201) {
            lastResponseFailed = false;
        } else {
            if (code == 202 || code == 230 || code == 231)
                device->certificateState = 5;
            showCurrentMessage();
            return;
        }
    }

    // A program build newer than the installed one gives state 1 whatever the cleaning returned;
    // otherwise a cleaning result of 4 gives state 4, anything else state 2.
    const int cleaned = device->cleanCertificateFiles();
    const Resource *program = context.programResource;
    if (program->build_number > program->installedBuild)
        device->certificateState = 1;
    else if (cleaned == 4)
        device->certificateState = 4;
    else
        device->certificateState = 2;
}
