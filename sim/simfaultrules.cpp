/*
 * Keeps the faults in force in the order they were added, each with its own remaining use count,
 * and picks from them for each request; only take() lowers the counts.
 */
#include "simfaultrules.h"

void SimFaultRules::add(const SimFault &fault)
{
    // The remaining count starts at the fault's count, with -1 meaning unlimited.
    m_rules.append(Rule{ fault, fault.count });
}

void SimFaultRules::clear()
{
    m_rules.clear();
}

QList<SimFault> SimFaultRules::faults() const
{
    QList<SimFault> list;
    for (const Rule &rule : m_rules)
        list.append(rule.fault);
    return list;
}

bool SimFaultRules::targetMatches(const QString &target, const QString &path,
                                  const QString &soapMethod)
{
    if (target == QLatin1String("*"))
        return true;
    if (target.startsWith(QLatin1Char('/'))) {
        if (target.endsWith(QLatin1Char('*')))
            return path.startsWith(target.left(target.size() - 1));
        return path == target;
    }
    return !soapMethod.isEmpty() && target == soapMethod;
}

QList<SimFault> SimFaultRules::take(const QString &path, const QString &soapMethod,
                                    const std::function<bool(const SimFault &)> &applies)
{
    QList<SimFault> chosen;
    bool answerReplaced = false;
    for (Rule &rule : m_rules) {
        if (rule.remaining == 0)
            continue;
        if (!targetMatches(rule.fault.target, path, soapMethod) || !applies(rule.fault))
            continue;
        if (rule.fault.replacesAnswer()) {
            // A later replacing fault is skipped without being counted, so it keeps its uses for
            // another request.
            if (answerReplaced)
                continue;
            answerReplaced = true;
        }
        if (rule.remaining > 0)
            --rule.remaining;
        chosen.append(rule.fault);
    }
    return chosen;
}
