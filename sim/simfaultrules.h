#pragma once

#include "simfault.h"

#include <QList>
#include <QString>

#include <functional>

// The faults in force, with how many more requests each may still hit.
class SimFaultRules
{
public:
    void add(const SimFault &fault);
    void clear();
    QList<SimFault> faults() const;

    // Picks the faults for one request and counts them as used: at most one
    // fault that replaces the answer (the first added wins), and every fault
    // that only shapes it. `applies` tells whether a kind makes sense for the
    // request (a service error needs a SOAP call, for example).
    QList<SimFault> take(const QString &path, const QString &soapMethod,
                         const std::function<bool(const SimFault &)> &applies);

    static bool targetMatches(const QString &target, const QString &path,
                              const QString &soapMethod);

private:
    struct Rule
    {
        SimFault fault;
        int remaining = -1;
    };
    QList<Rule> m_rules;
};
