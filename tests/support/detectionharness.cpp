/*
 * Runs a detection in a real manager against an in-process SimServer. The constructor starts the
 * simulator on a free port. loadDevice and setOfferedFileName change its scenario state, and
 * extraIni and fileSystemType change the start-up, so all of them must come before start().
 * start() builds a TestEnvironment whose services point at the simulator's port and whose volume
 * root is the fixture volume, then drives the window with a WindowDriver. detect() and the wait
 * methods poll the shared appContext(), and methods(), calls() and argument() read back the
 * simulator's request log.
 */
#include "detectionharness.h"

#include "app/appcontext.h"
#include "device/os.h"
#include "download/downloadmanager.h"
#include "server/adminserver.h"
#include "simscenario.h"
#include "sizedvolumeplatform.h"
#include "ui/devicemanager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject defaultScenario()
{
    return QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
}

} // namespace

DetectionHarness::DetectionHarness()
{
    // Port 0 lets the system pick a free port; a failure only warns, so later steps fail on their
    // own checks.
    if (!m_sim.start(0))
        qWarning("simulator not started: %s", qPrintable(m_sim.errorString()));
}

DetectionHarness::DetectionHarness(const QString &volumeRoot)
    : m_volume(volumeRoot)
{
    if (!m_sim.start(0))
        qWarning("simulator not started: %s", qPrintable(m_sim.errorString()));
}

QJsonObject DetectionHarness::defaultDevice()
{
    // Takes the first entry of the built-in scenario's devices array, the same device the volume
    // tests use by default.
    return defaultScenario().value(QStringLiteral("devices")).toArray().first().toObject();
}

QByteArray DetectionHarness::identity(const QString &iccid, const QString &imei, int build)
{
    // For example identity("I", "42", 230020) gives "ICCID=I;IMEI=42;BUILD=230020\n" as Latin-1
    // bytes, with no IMSI or SDSIZE field.
    return QStringLiteral("ICCID=%1;IMEI=%2;BUILD=%3\n").arg(iccid, imei).arg(build).toLatin1();
}

bool DetectionHarness::loadDevice(const QJsonObject &device)
{
    QJsonObject scenario = defaultScenario();
    // Replaces the whole devices array, so the loaded scenario holds this one device beside the
    // default resources.
    scenario.insert(QStringLiteral("devices"), QJsonArray { device });
    if (m_sim.loadScenarioJson(QJsonDocument(scenario).toJson()))
        return true;
    qWarning("scenario refused: %s", qPrintable(m_sim.errorString()));
    return false;
}

void DetectionHarness::setOfferedFileName(const QString &letter, const QString &name, const QString &fileName)
{
    // Edits the state after loading, past the scenario's own file-name checks, and renames every
    // resource matching both the letter and the name.
    for (SimResource &resource : m_sim.state().resources) {
        if (resource.letter == letter && resource.name == name)
            resource.fileName = fileName;
    }
}

DeviceManager *DetectionHarness::window() const
{
    return appContext().window;
}

bool DetectionHarness::start(qint64 totalBytes)
{
    // A size of zero or below installs no platform, so the volume is measured by the system.
    if (totalBytes <= 0)
        return start(std::unique_ptr<VolumePlatform>());
    return start(std::make_unique<SizedVolumePlatform>(QStringList { m_volume.root() }, totalBytes, fileSystemType));
}

bool DetectionHarness::start(std::unique_ptr<VolumePlatform> platform)
{
    m_environment = std::make_unique<TestEnvironment>(TestEnvironment::WithWindow,
        TestEnvironment::servicesIni(m_sim.port(), QStringLiteral("volume_roots=%1\n").arg(m_volume.root()) + extraIni));
    AppContext &context = appContext();
    if (platform)
        context.os->setVolumePlatform(std::move(platform));
    m_driver = std::make_unique<WindowDriver>(context.window);
    appContext().workflow->moveTo(6, 2);
    context.window->runEngine();
    context.window->requestResourceDetails();
    // Reports whether the start-up requests settled, meaning no SOAP request was outstanding
    // within 20 s.
    return QTest::qWaitFor([&] { return context.adminServer->soaprequests == 0; }, 20000);
}

bool DetectionHarness::detect()
{
    // Emptying the log here is why methods() and calls() see only this detection's requests.
    m_sim.clearLog();
    // Set before the click, so the download manager already knows whether to stop before choosing.
    appContext().downloadManager->holdBeforeChoosing = holdUpdates;
    if (!m_driver->isEnabled(QStringLiteral("b_lancerDetection"))) {
        qWarning("b_lancerDetection is not enabled");
        return false;
    }
    m_driver->click(QStringLiteral("b_lancerDetection"));
    const AppContext &context = appContext();
    return QTest::qWaitFor(
        [&] {
            // Settled means no SOAP request is in flight, the engine is idle and the workflow
            // phase is no longer 1.
            return context.adminServer->soaprequests == 0 && !context.window->engineBusy()
                && appContext().workflow->phase != 1;
        },
        20000);
}

bool DetectionHarness::waitUntilResting(int timeoutMs)
{
    const AppContext &context = appContext();
    return QTest::qWaitFor(
        [&] {
            // Stricter than waitUntilQuiet: it also requires phase 6.
            return context.adminServer->soaprequests == 0 && !context.window->engineBusy()
                && appContext().workflow->pendingRequest == 0 && appContext().workflow->phase == 6;
        },
        timeoutMs);
}

bool DetectionHarness::waitUntilQuiet(int timeoutMs)
{
    const AppContext &context = appContext();
    return QTest::qWaitFor(
        [&] {
            return context.adminServer->soaprequests == 0 && appContext().workflow->pendingRequest == 0
                && !context.window->engineBusy();
        },
        timeoutMs);
}

void DetectionHarness::download(const QString &name, const QByteArray &bytes) const
{
    QFile file(dataDir() + QLatin1Char('/') + name);
    // Overwrites any file of that name and only warns on a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("download %s not laid out", qPrintable(name));
}

bool DetectionHarness::downloaded(const QString &name) const
{
    return QFile::exists(dataDir() + QLatin1Char('/') + name);
}

QStringList DetectionHarness::methods() const
{
    QStringList names;
    for (const SimRequestRecord &record : m_sim.requestLog())
        names << record.soapMethod;
    return names;
}

QList<SimRequestRecord> DetectionHarness::calls(const QString &method) const
{
    QList<SimRequestRecord> found;
    for (const SimRequestRecord &record : m_sim.requestLog()) {
        if (record.soapMethod == method)
            found << record;
    }
    return found;
}

QString DetectionHarness::argument(const SimRequestRecord &record, const QString &name)
{
    for (const SimSoapArgument &argument : record.arguments) {
        if (argument.name == name)
            return argument.value;
    }
    // The "<absent>" marker lets a missing argument be told apart from one sent with an empty
    // value.
    return QStringLiteral("<absent>");
}

QStringList DetectionHarness::arguments(const SimRequestRecord &record)
{
    QStringList list;
    for (const SimSoapArgument &argument : record.arguments)
        list << argument.name + QLatin1Char('=') + argument.value;
    return list;
}
