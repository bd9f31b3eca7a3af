#pragma once

// Shared by the AdminServer tests that run against the simulated services started in
// the test process: the simulator and a test environment pointed at it, and look-ups
// into the simulator's request log.

#include "adminserverkit.h"

#include "simrequestrecord.h"
#include "simscenario.h"
#include "simserver.h"
#include "testenvironment.h"
#include "workflowrecorder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace AdminKit {

// The simulated services with the default scenario, and the manager's objects pointed at
// them, the workflow parked at a resting position and what the owner is shown recorded.
class SimFixture
{
public:
    explicit SimFixture(const QString &extraIni = QString())
    {
        started = sim.start(0);
        env = std::make_unique<TestEnvironment>(
            TestEnvironment::CoreOnly, TestEnvironment::servicesIni(sim.port(), extraIni));
        appContext().workflow->moveTo(6, 9);
        shown = std::make_unique<WorkflowRecorder>();
    }

    SimServer sim;
    bool started = false;
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<WorkflowRecorder> shown;
};

inline QList<SimRequestRecord> soapRecords(const SimServer &sim, const QString &method = QString())
{
    QList<SimRequestRecord> found;
    const QList<SimRequestRecord> log = sim.requestLog();
    for (const SimRequestRecord &record : log) {
        if (!record.soapMethod.isEmpty() && (method.isEmpty() || record.soapMethod == method))
            found << record;
    }
    return found;
}

inline QStringList soapMethods(const SimServer &sim)
{
    QStringList methods;
    for (const SimRequestRecord &record : soapRecords(sim))
        methods << record.soapMethod;
    return methods;
}

// The value of a scalar argument; a null text when the request has no such argument.
inline QString argumentOf(const SimRequestRecord &record, const QString &name)
{
    for (const SimSoapArgument &argument : record.arguments) {
        if (argument.name == name)
            return argument.value.isNull() ? QLatin1String("") : argument.value;
    }
    return QString();
}

inline QStringList argumentNames(const SimRequestRecord &record)
{
    QStringList names;
    for (const SimSoapArgument &argument : record.arguments)
        names << argument.name;
    return names;
}

} // namespace AdminKit
