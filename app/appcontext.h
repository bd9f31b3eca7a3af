#pragma once

#include <QString>

class Resource;
class PoisAdmin;
class DeviceZu;
class MessagesManager;
class Os;
class DownloadManager;
class AdminServer;
class DeviceManager;
class ServiceSettings;
class OneManager;
class Workflow;
struct Account;

// The process-wide record of the long-lived objects. Start-up fills it once;
// every object reaches the others through it.
struct AppContext
{
    QString dataDir;
    Resource *programResource = nullptr;
    Resource *geoMapResource = nullptr;
    Resource *managerResource = nullptr;
    PoisAdmin *poisAdmin = nullptr;
    DeviceZu *device = nullptr;

    // Set when the detected volume holds a POI file; cleared by resetControls and after a transfer.
    bool poiFileHasEntries = false;

    // Where the workflow stands, the owner's account and the last message: below the window,
    // which observes them.
    Workflow *workflow = nullptr;
    Account *account = nullptr;
    MessagesManager *messages = nullptr;
    Os *os = nullptr;
    DownloadManager *downloadManager = nullptr;
    AdminServer *adminServer = nullptr;
    DeviceManager *window = nullptr;

    // Hosts and limits of this installation, read from qzm.ini before any object is created.
    ServiceSettings *settings = nullptr;
    // The lock of the data folder held by this manager (none in tests that build the objects).
    OneManager *oneManager = nullptr;

    // The running manager's build (the build system's; tests play other builds).
    int managerBuild = QZM_MANAGER_BUILD;
};

AppContext &appContext();

// Creates the long-lived objects in start-up order (the window last, which shows it).
void createLongLivedObjects();
// Creates the objects that need no window (device, resources, messages, network); used by
// start-up before the window, and by tests that run without widgets.
void createCoreObjects();
// Tests only: deletes every long-lived object and empties the record, so that a test can
// start again from a clean process state.
void destroyLongLivedObjects();
