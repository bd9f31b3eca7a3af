#pragma once

#include "device/volumeplatform.h"
#include "fixturevolume.h"
#include "simrequestrecord.h"
#include "simserver.h"
#include "testenvironment.h"
#include "windowdriver.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DeviceManager;

// A real detection against the simulated services: a fixture volume of a chosen size, the
// services of qzm-sim on 127.0.0.1, the window driven through its controls.
class DetectionHarness
{
public:
    static constexpr qint64 smallVolume = 1000000000LL;
    static constexpr qint64 largeVolume = 2000000000LL;

    DetectionHarness();
    // The device volume at root (for example a small tmpfs), created when missing.
    explicit DetectionHarness(const QString &volumeRoot);

    // The first device of the built-in scenario: "r", type 15, build 230020, map 1200.
    static QJsonObject defaultDevice();
    static QString imei() { return QStringLiteral("356938035643809"); }
    static QString iccid() { return QStringLiteral("89331503190000123451"); }
    static QByteArray identity(const QString &iccid, const QString &imei, int build);

    // The built-in scenario with this one device.
    bool loadDevice(const QJsonObject &device);
    // The scenario refuses file names that leave their folder, so a hostile name is put
    // into the loaded state directly.
    void setOfferedFileName(const QString &letter, const QString &name, const QString &fileName);

    FixtureVolume &volume() { return m_volume; }
    SimServer &sim() { return m_sim; }
    WindowDriver &driver() { return *m_driver; }
    DeviceManager *window() const;
    QString dataDir() const { return m_environment->dataDir(); }

    // Lines added to qzm.ini by start().
    QString extraIni;
    // The file system type the volume is reported with when start() sizes it (empty: the
    // folder's own).
    QByteArray fileSystemType;

    // The objects of a started manager, the volume measured as totalBytes (0: measured by
    // the system, as the real volume is), and the
    // descriptors of the start-up requests received, resting on the detection page.
    bool start(qint64 totalBytes = smallVolume);
    // The same with the volume seen through platform (for example a FAT volume measured from
    // its image).
    bool start(std::unique_ptr<VolumePlatform> platform);
    // "Lancer la détection", then wait until nothing is in flight and the engine rests.
    // With holdUpdates the workflow stops at 3/0, before any download or copy, so that the
    // decision can be looked at; without it the updates run to their end.
    bool detect();
    bool holdUpdates = true;
    // Waits until the workflow rests in phase 6 with nothing in flight.
    bool waitUntilResting(int timeoutMs = 30000);
    // Waits until no request, download or engine step is under way, wherever the workflow is.
    static bool waitUntilQuiet(int timeoutMs = 30000);

    // A file in the download directory (the data directory).
    void download(const QString &name, const QByteArray &bytes) const;
    bool downloaded(const QString &name) const;

    // The SOAP methods received since the detection started, in order.
    QStringList methods() const;
    QList<SimRequestRecord> calls(const QString &method) const;
    // The value of an argument; "<absent>" when the call has no such argument.
    static QString argument(const SimRequestRecord &record, const QString &name);
    // "name=value" for each argument of a call, in the order sent.
    static QStringList arguments(const SimRequestRecord &record);

private:
    SimServer m_sim;
    FixtureVolume m_volume;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<WindowDriver> m_driver;
};
