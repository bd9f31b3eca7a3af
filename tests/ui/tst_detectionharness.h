#pragma once

// A real detection against the simulated services: a fixture volume of a chosen size, the
// services of qzm-sim on 127.0.0.1, the window driven through its controls. Header-only,
// shared by the detection tests.

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "device/os.h"
#include "download/resource.h"
#include "fixturevolume.h"
#include "server/adminserver.h"
#include "simrequestrecord.h"
#include "simscenario.h"
#include "simserver.h"
#include "testenvironment.h"
#include "ui/devicemanager.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

class DetectionHarness
{
public:
    static constexpr qint64 smallVolume = 1000000000LL;
    static constexpr qint64 largeVolume = 2000000000LL;

    DetectionHarness()
    {
        if (!m_sim.start(0))
            qWarning("simulator not started: %s", qPrintable(m_sim.errorString()));
    }

    // The first device of the built-in scenario: "r", type 15, build 230020, map 1200.
    static QJsonObject defaultDevice()
    {
        return defaultScenario().value(QStringLiteral("devices")).toArray().first().toObject();
    }

    static QString imei() { return QStringLiteral("356938035643809"); }
    static QString iccid() { return QStringLiteral("89331503190000123451"); }

    // The built-in scenario with this one device.
    bool loadDevice(const QJsonObject &device)
    {
        QJsonObject scenario = defaultScenario();
        scenario.insert(QStringLiteral("devices"), QJsonArray { device });
        if (m_sim.loadScenarioJson(QJsonDocument(scenario).toJson()))
            return true;
        qWarning("scenario refused: %s", qPrintable(m_sim.errorString()));
        return false;
    }

    // The scenario refuses file names that leave their folder, so a hostile name is put
    // into the loaded state directly.
    void setOfferedFileName(const QString &letter, const QString &name, const QString &fileName)
    {
        for (SimResource &resource : m_sim.state().resources) {
            if (resource.letter == letter && resource.name == name)
                resource.fileName = fileName;
        }
    }

    FixtureVolume &volume() { return m_volume; }
    SimServer &sim() { return m_sim; }
    WindowDriver &driver() { return *m_driver; }
    DeviceManager *window() const { return appContext().window; }
    QString dataDir() const { return m_environment->dataDir(); }

    static QByteArray identity(const QString &iccid, const QString &imei, int build)
    {
        return QStringLiteral("ICCID=%1;IMEI=%2;BUILD=%3\n").arg(iccid, imei).arg(build).toLatin1();
    }

    // The objects of a started manager, the volume measured as totalBytes, and the
    // descriptors of the start-up requests received, resting on the detection page.
    bool start(qint64 totalBytes = smallVolume)
    {
        const QString base = m_sim.baseUrl().toString();
        m_environment = std::make_unique<TestEnvironment>(TestEnvironment::WithWindow,
            QStringLiteral("device_services_url=%1\ncommon_services_url=%1\nvolume_roots=%2\n")
                .arg(base, m_volume.root()));
        AppContext &context = appContext();
        context.os->setVolumePlatform(
            std::make_unique<SizedVolumePlatform>(QStringList { m_volume.root() }, totalBytes));
        m_driver = std::make_unique<WindowDriver>(context.window);
        context.window->phase = 6;
        context.window->step = 2;
        context.window->runEngine();
        context.window->requestResourceDetails();
        return QTest::qWaitFor([&] { return context.adminServer->soaprequests == 0; }, 20000);
    }

    // A file in the download directory (the data directory).
    void download(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dataDir() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("download %s not laid out", qPrintable(name));
    }
    bool downloaded(const QString &name) const { return QFile::exists(dataDir() + QLatin1Char('/') + name); }

    // "Lancer la détection", then wait until nothing is in flight and the engine rests.
    bool detect()
    {
        m_sim.clearLog();
        if (!m_driver->isEnabled(QStringLiteral("b_lancerDetection"))) {
            qWarning("b_lancerDetection is not enabled");
            return false;
        }
        m_driver->click(QStringLiteral("b_lancerDetection"));
        const AppContext &context = appContext();
        return QTest::qWaitFor(
            [&] {
                return context.adminServer->soaprequests == 0 && !context.window->engineBusy()
                    && context.window->phase != 1;
            },
            20000);
    }

    // The SOAP methods received since the detection started, in order.
    QStringList methods() const
    {
        QStringList names;
        for (const SimRequestRecord &record : m_sim.requestLog())
            names << record.soapMethod;
        return names;
    }

    QList<SimRequestRecord> calls(const QString &method) const
    {
        QList<SimRequestRecord> found;
        for (const SimRequestRecord &record : m_sim.requestLog()) {
            if (record.soapMethod == method)
                found << record;
        }
        return found;
    }

    static QString argument(const SimRequestRecord &record, const QString &name)
    {
        for (const SimSoapArgument &argument : record.arguments) {
            if (argument.name == name)
                return argument.value;
        }
        return QStringLiteral("<absent>");
    }

    // "name=value" for each argument of a call, in the order sent.
    static QStringList arguments(const SimRequestRecord &record)
    {
        QStringList list;
        for (const SimSoapArgument &argument : record.arguments)
            list << argument.name + QLatin1Char('=') + argument.value;
        return list;
    }

private:
    // The fixture volume's folders, answered with the size the test chooses.
    class SizedVolumePlatform : public FixedRootsPlatform
    {
    public:
        SizedVolumePlatform(const QStringList &roots, qint64 totalBytes)
            : FixedRootsPlatform(roots)
            , m_totalBytes(totalBytes)
        {
        }

        bool queryDiskSpace(const QString &, DiskSpace *space) const override
        {
            space->totalBytes = m_totalBytes;
            space->totalFreeBytes = m_totalBytes / 2;
            space->freeBytesAvailable = m_totalBytes / 2;
            return true;
        }

    private:
        qint64 m_totalBytes;
    };

    static QJsonObject defaultScenario() { return QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object(); }

    SimServer m_sim;
    FixtureVolume m_volume;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<WindowDriver> m_driver;
};
