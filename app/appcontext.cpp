/*
 * Builds, holds and tears down the long-lived objects of the process through one function-local
 * record. createCoreObjects fills the record with objects that need no window, and
 * createLongLivedObjects adds the window last. The settings may already be in the record, and
 * dataDir must be set before creation because the download manager copies it.
 * destroyLongLivedObjects deletes the objects and resets the record but keeps dataDir, so a test
 * can create everything again.
 */
#include "app/appcontext.h"

#include "app/account.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "device/os.h"
#include "device/poisadmin.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "server/adminserver.h"
#include "ui/devicemanager.h"

// The pictures and icons are compiled into this static library: register them once.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

AppContext &appContext()
{
    // Constructed on the first call and shared by every later caller.
    static AppContext context;
    return context;
}

void createCoreObjects()
{
    AppContext &context = appContext();
    // Settings loaded earlier, before any object exists, are kept; a fresh default set is made
    // only when none is there.
    if (!context.settings)
        context.settings = new ServiceSettings;
    context.workflow = new Workflow;
    context.account = new Account;
    context.messages = new MessagesManager;
    context.programResource = new Resource(QStringLiteral("program"));
    context.geoMapResource = new Resource(QStringLiteral("geo_map"));
    context.managerResource = new Resource(QStringLiteral("qzm"));
    context.poisAdmin = new PoisAdmin;
    context.device = new DeviceZu;
    context.os = new Os;
    // The fixed-roots platform replaces the operating system's volume platform only when qzm.ini
    // lists volume roots.
    if (!context.settings->volumeRoots.isEmpty())
        context.os->setVolumePlatform(std::make_unique<FixedRootsPlatform>(context.settings->volumeRoots));
    context.downloadManager = new DownloadManager;
    // Copied once here, so dataDir must already be set; a later change of dataDir does not reach
    // the download manager.
    context.downloadManager->downloadDir = context.dataDir;
    context.adminServer = new AdminServer;
}

void createLongLivedObjects()
{
    registerResources();
    createCoreObjects();
    // The window comes last because it observes the objects created above.
    appContext().window = new DeviceManager;
}

void destroyLongLivedObjects()
{
    AppContext &context = appContext();
    // The window goes first, while the objects it observes still exist.
    delete context.window;
    delete context.adminServer;
    delete context.downloadManager;
    delete context.os;
    delete context.device;
    delete context.poisAdmin;
    delete context.managerResource;
    delete context.geoMapResource;
    delete context.programResource;
    delete context.messages;
    delete context.account;
    delete context.workflow;
    delete context.settings;
    const QString dataDir = context.dataDir;
    // Every pointer goes back to null and poiFileHasEntries to false; the data folder survives for
    // the next creation.
    context = AppContext();
    context.dataDir = dataDir;
}
