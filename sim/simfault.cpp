/*
 * Parses and prints fault rules. parse() splits the text form into a target, an optional count
 * suffix, a kind and a value. fromJson() takes either a whole rule string or separate fields. Both
 * look the kind up in one table and pass through the same check before filling the caller's
 * SimFault. toRule() rebuilds the text form from the fields, and replacesAnswer() sorts each kind
 * into those that replace an answer and those that only shape it.
 */
#include "simfault.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {

struct KindName
{
    SimFault::Kind kind;
    const char *name;
    bool needsValue;
    bool numericValue;
};

// Each kind's text name, whether it needs a value, and whether that value must be a non-negative
// integer; findKind and kindName both search this table.
const KindName kKinds[] = {
    { SimFault::HttpStatus, "http", true, true },
    { SimFault::SoapFault, "fault", false, false },
    { SimFault::NotXml, "notxml", false, false },
    { SimFault::NotEnvelope, "notenvelope", false, false },
    { SimFault::ServiceError, "error", true, false },
    { SimFault::Delay, "delay", true, true },
    { SimFault::SlowRate, "rate", true, true },
    { SimFault::Cut, "cut", true, true },
    { SimFault::WrongMd5, "badmd5", false, false },
    { SimFault::Hang, "hang", false, false },
    { SimFault::Short, "short", true, true },
    { SimFault::Long, "long", true, true },
    { SimFault::Stall, "stall", true, true },
    { SimFault::Garbage, "garbage", true, true },
};

const KindName *findKind(const QString &name)
{
    for (const KindName &k : kKinds) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

// Fills *fault only when every check passes, so on failure the caller's fault is left untouched.
bool check(const QString &target, const KindName &kind, const QString &value, SimFault *fault,
           QString *error)
{
    if (target.isEmpty()) {
        *error = QStringLiteral("fault without target");
        return false;
    }
    if (kind.needsValue && value.isEmpty()) {
        *error = QStringLiteral("fault kind \"%1\" needs a value").arg(QLatin1String(kind.name));
        return false;
    }
    if (kind.numericValue) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // toLongLong fails on text such as "10ms", so "delay=10ms" is refused; an HTTP status must
        // also lie from 100 to 599, and a rate must not be 0.
        if (!ok || n < 0) {
            *error = QStringLiteral("fault kind \"%1\" needs a number, got \"%2\"")
                         .arg(QLatin1String(kind.name), value);
            return false;
        }
        if (kind.kind == SimFault::HttpStatus && (n < 100 || n > 599)) {
            *error = QStringLiteral("HTTP status out of range: %1").arg(value);
            return false;
        }
        if (kind.kind == SimFault::SlowRate && n == 0) {
            *error = QStringLiteral("a rate of 0 bytes per second never ends; use \"hang\"");
            return false;
        }
    }
    fault->target = target;
    fault->kind = kind.kind;
    fault->value = value;
    return true;
}

} // namespace

bool SimFault::parse(const QString &rule, SimFault *fault, QString *error)
{
    const int colon = rule.indexOf(QLatin1Char(':'));
    // A colon at index 0 means an empty target, and no colon means no kind; both are refused.
    if (colon <= 0) {
        *error = QStringLiteral("fault \"%1\": expected TARGET:KIND[=VALUE][@COUNT]").arg(rule);
        return false;
    }
    const QString target = rule.left(colon);
    QString rest = rule.mid(colon + 1);

    int count = -1;
    static const QRegularExpression countSuffix(QStringLiteral("@(\\d+)$"));
    // The count suffix is cut first, so "roqMovement:delay=500@3" leaves "delay=500" with a count
    // of 3; without a suffix the count stays -1, meaning every match.
    const QRegularExpressionMatch m = countSuffix.match(rest);
    if (m.hasMatch()) {
        count = m.captured(1).toInt();
        rest.chop(m.capturedLength(0));
    }

    // Only the first '=' splits the kind from the value, so the value may itself hold '='.
    const int eq = rest.indexOf(QLatin1Char('='));
    const QString kindText = eq < 0 ? rest : rest.left(eq);
    const QString value = eq < 0 ? QString() : rest.mid(eq + 1);
    const KindName *kind = findKind(kindText);
    if (!kind) {
        *error = QStringLiteral("fault \"%1\": unknown kind \"%2\"").arg(rule, kindText);
        return false;
    }
    SimFault parsed;
    if (!check(target, *kind, value, &parsed, error)) {
        error->prepend(QStringLiteral("fault \"%1\": ").arg(rule));
        return false;
    }
    parsed.count = count;
    *fault = parsed;
    return true;
}

bool SimFault::fromJson(const QJsonObject &object, SimFault *fault, QString *error)
{
    // A "rule" key wins over any separate fields in the same object.
    if (object.contains(QStringLiteral("rule")))
        return parse(object.value(QStringLiteral("rule")).toString(), fault, error);

    const QString kindText = object.value(QStringLiteral("kind")).toString();
    const KindName *kind = findKind(kindText);
    if (!kind) {
        *error = QStringLiteral("fault: unknown kind \"%1\"").arg(kindText);
        return false;
    }
    const QJsonValue rawValue = object.value(QStringLiteral("value"));
    // A JSON number becomes integer text, so 1500 and "1500" read the same.
    const QString value = rawValue.isDouble() ? QString::number(rawValue.toInteger())
                                              : rawValue.toString();
    SimFault parsed;
    if (!check(object.value(QStringLiteral("target")).toString(), *kind, value, &parsed, error))
        return false;
    // A count that is not a number reads as -1.
    parsed.count = object.contains(QStringLiteral("count"))
        ? object.value(QStringLiteral("count")).toInt(-1)
        : -1;
    *fault = parsed;
    return true;
}

QString SimFault::kindName() const
{
    for (const KindName &k : kKinds) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return QString();
}

QString SimFault::toRule() const
{
    // The result parses back through parse(); a rule with no value and no count prints as
    // TARGET:KIND.
    QString rule = target + QLatin1Char(':') + kindName();
    if (!value.isEmpty())
        rule += QLatin1Char('=') + value;
    if (count >= 0)
        rule += QLatin1Char('@') + QString::number(count);
    return rule;
}

// Kinds that answer true compete, one per request, in SimFaultRules::take; the others can all
// apply together.
bool SimFault::replacesAnswer() const
{
    switch (kind) {
    case HttpStatus:
    case SoapFault:
    case NotXml:
    case NotEnvelope:
    case ServiceError:
    case Hang:
    case Garbage:
        return true;
    case Delay:
    case SlowRate:
    case Cut:
    case WrongMd5:
    case Short:
    case Long:
    case Stall:
        return false;
    }
    return false;
}
