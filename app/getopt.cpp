/*
 * Parses the command line in one pass. The arguments are pushed onto a stack in reverse order so
 * that the first one is popped first. Each popped text is classified as a long option, a short
 * option or a plain value, matched against the registered options, and fed to a three-state
 * machine that remembers the last option still waiting for a value. Text split off an option goes
 * back on the stack marked as attached, and an option that ends an optional value or a list is
 * handed back through a one-slot put-back. The add methods register options and reset their
 * targets; isSet and the required checks read the names recorded during parsing.
 */
#include "app/getopt.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// How a token was written; the values of LongToken and ShortToken double as
// "introduced by" markers for the option waiting for its value.
enum TokenKind { LongToken = 0, ShortToken = 1, PlainToken = 2, EndToken = 3 };

// What the option met last still expects.
enum Mode { FreeMode = 0, ValueRequiredMode = 1, ValueAllowedMode = 2 };

// A classified argument; plain tokens keep option.kind KindNone, which sends them to the
// positional definition in free mode.
struct Token
{
    int kind = EndToken;
    QString name;            // long name without the dashes, or the short letter
    QString text;            // the whole argument; the value of a plain token
    GetOpt::Option option;   // the option found (kind 0 for plain tokens)
};

// An argument waiting to be taken. Text split off an option ("--name=value",
// "-xvalue") is always a value, even when it starts with a dash: "--proxy=--"
// must not be read as the end-of-options marker.
struct Pending
{
    QString text;
    bool attached = false;
};

// The default exit function, replaceable through GetOpt::exitFunction.
void exitProcess(int status)
{
    std::exit(status);
}

// Values handed to the caller are never null: a null target means "not given".
QString valueText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString shortNameText(char shortName)
{
    return QString(QLatin1Char(shortName));
}

// The target must be the QString the caller registered for this kind; the cast is not checked.
void storeText(const GetOpt::Option &option, const QString &value)
{
    *static_cast<QString *>(option.target) = value;
}

void appendText(const GetOpt::Option &option, const QString &value)
{
    static_cast<QStringList *>(option.target)->append(value);
}

} // namespace

GetOpt::ExitFunction GetOpt::exitFunction = &exitProcess;

GetOpt::GetOpt(const QStringList &arguments)
    : args(arguments)
{
}

// Without an application the list holds only "noApp", which the removal below drops, so parse sees
// no arguments.
GetOpt::GetOpt(QCoreApplication *application)
    : args(application ? QCoreApplication::arguments() : QStringList{QStringLiteral("noApp")})
{
    if (!args.isEmpty())
        args.removeFirst();
}

GetOpt::~GetOpt() = default;

void GetOpt::addSwitch(char shortName, const QString &longName, bool *target,
                       const QString &help, bool required)
{
    Option option;
    option.kind = KindSwitch;
    option.required = required;
    option.shortName = shortName;
    option.longName = longName;
    option.help = help;
    option.target = target;
    // A nameless option is refused with a warning, yet its target is still reset.
    addOptionRecord(option);
    *target = false;
}

void GetOpt::addSwitch(const QString &longName, bool *target, const QString &help, bool required)
{
    addSwitch(0, longName, target, help, required);
}

void GetOpt::addOption(char shortName, const QString &longName, QString *target,
                       const QString &help, bool required)
{
    Option option;
    option.kind = KindValue;
    option.required = required;
    option.shortName = shortName;
    option.longName = longName;
    option.help = help;
    option.target = target;
    addOptionRecord(option);
    *target = QString();
}

void GetOpt::addOption(const QString &longName, QString *target, const QString &help, bool required)
{
    addOption(0, longName, target, help, required);
}

void GetOpt::addValueListOption(char shortName, const QString &longName, QStringList *target,
                                bool required)
{
    Option option;
    option.kind = KindValueList;
    option.required = required;
    option.shortName = shortName;
    option.longName = longName;
    option.target = target;
    addOptionRecord(option);
    target->clear();
}

void GetOpt::addValueListOption(const QString &longName, QStringList *target, bool required)
{
    addValueListOption(0, longName, target, required);
}

void GetOpt::addRepeatableOption(char shortName, const QString &longName, QStringList *target,
                                 bool required)
{
    Option option;
    option.kind = KindRepeatableValue;
    option.required = required;
    option.shortName = shortName;
    option.longName = longName;
    option.target = target;
    addOptionRecord(option);
    target->clear();
}

void GetOpt::addRepeatableOption(const QString &longName, QStringList *target, bool required)
{
    addRepeatableOption(0, longName, target, required);
}

void GetOpt::addOptionalOption(char shortName, const QString &longName, QString *target,
                               const QString &defaultValue, bool required)
{
    Option option;
    option.kind = KindOptionalValue;
    option.required = required;
    option.shortName = shortName;
    option.longName = longName;
    option.target = target;
    option.defaultValue = defaultValue;
    addOptionRecord(option);
    *target = QString();
}

void GetOpt::addOptionalOption(const QString &longName, QString *target,
                               const QString &defaultValue, bool required)
{
    addOptionalOption(0, longName, target, defaultValue, required);
}

// There is one positional definition: a later addArgument or addRepeatableArgument replaces it. It
// is kept apart from options, so isSet and the required-option loop never see it.
void GetOpt::addArgument(const QString &name, QString *target, bool required)
{
    Option option;
    option.kind = KindValue;
    option.required = required;
    option.longName = name;
    option.target = target;
    argumentDef = option;
    *target = QString();
}

void GetOpt::addRepeatableArgument(const QString &name, QStringList *target)
{
    Option option;
    option.kind = KindValueList;
    option.longName = name;
    option.target = target;
    argumentDef = option;
    target->clear();
}

bool GetOpt::parse()
{
    // The back of the vector is the top of the stack.
    std::vector<Pending> stack;
    stack.reserve(static_cast<size_t>(args.size()));
    // Pushed last to first, so the first argument ends at the back and is popped first.
    for (auto it = args.crbegin(); it != args.crend(); ++it)
        stack.push_back({*it, false});
    // An option token handed back by an optional value or a list; it is
    // taken again, already classified, before anything on the stack.
    std::optional<Token> putBack;

    Option current;
    int mode = FreeMode;
    // Only read in required-value mode, which is entered only after this is set.
    int introducedBy = 3;
    bool running = true;

    // The loop also runs once with an end token after the stack empties; that end token lets a
    // pending optional value take its default or a pending required value fail.
    while (putBack || !stack.empty() || running) {
        Token token;
        if (putBack) {
            token = std::move(*putBack);
            putBack.reset();
            // A put-back token was uncounted when it was handed back, so it is counted again here.
            ++argCount;
        } else if (stack.empty()) {
            token.kind = EndToken;
            token.option.kind = KindEnd;
        } else {
            const Pending pending = stack.back();
            stack.pop_back();
            ++argCount;

            const QString &text = pending.text;
            token.text = text;
            QString rest;
            bool hasRest = false;
            // Attached text skips classification, so "--proxy=--" yields the value "--".
            if (pending.attached) {
                token.kind = PlainToken;
            } else if (text.startsWith(QLatin1String("--"))) {
                QString name = text.mid(2);
                // "--" alone calls exitFunction(2); if that function returns, parsing fails.
                if (name.isEmpty()) {
                    qWarning("'--' feature not supported, yet");
                    exitFunction(2);
                    return false;
                }
                // Only the first '=' splits: "--a=b=c" gives the name "a" and the value "b=c".
                const qsizetype equals = name.indexOf(QLatin1Char('='));
                if (equals >= 0) {
                    rest = name.mid(equals + 1);
                    hasRest = true;
                    name.truncate(equals);
                }
                token.kind = LongToken;
                token.name = name;
            } else if (text.size() > 1 && text.startsWith(QLatin1Char('-'))) {
                token.kind = ShortToken;
                // "-xvalue" gives the name "x" and the rest "value".
                token.name = text.mid(1, 1);
                if (text.size() > 2) {
                    rest = text.mid(2);
                    hasRest = true;
                }
            } else {
                token.kind = PlainToken;
            }

            if (token.kind == LongToken || token.kind == ShortToken) {
                const Option *match = nullptr;
                // The first registered option with the name wins; an empty but non-null long name
                // matches "--=v".
                for (const Option &option : std::as_const(options)) {
                    const bool matches = token.kind == LongToken
                            ? !option.longName.isNull() && option.longName == token.name
                            : option.shortName != 0 && QChar(QLatin1Char(option.shortName)) == token.name.at(0);
                    if (matches) {
                        match = &option;
                        break;
                    }
                }
                if (match) {
                    token.option = *match;
                } else if (current.kind == KindValueList) {
                    // A list collects unknown options as values, each argument whole.
                    token.kind = PlainToken;
                    // No split, so "--foo=bar" enters the list as the whole text.
                    hasRest = false;
                } else {
                    if (token.kind == LongToken)
                        qWarning("Unknown option --%s", qUtf8Printable(token.name));
                    else
                        qWarning("Unknown option -%s", qUtf8Printable(token.name));
                    return false;
                }
            }
            if (hasRest) {
                stack.push_back({rest, true});
                // The split-off part is counted when it is popped, so "--name=value" counts as one
                // argument.
                --argCount;
            }
        }

        switch (mode) {
        case ValueRequiredMode:
            // An option or the end came where a value must come, e.g. "--out" as the last
            // argument.
            if (token.kind != PlainToken) {
                const QString name = introducedBy == LongToken ? current.longName
                                                               : shortNameText(current.shortName);
                qWarning("Expected an argument after '%s' option", qUtf8Printable(name));
                return false;
            }
            // A single value is overwritten, so "--out a --out b" leaves "b"; a repeatable value
            // appends both.
            if (current.kind == KindValue)
                storeText(current, valueText(token.text));
            else if (current.kind == KindRepeatableValue)
                appendText(current, valueText(token.text));
            else
                qFatal("invalid state while parsing arguments");
            mode = FreeMode;
            break;

        case ValueAllowedMode:
            // An optional value takes only the first plain argument; a list stays in this mode and
            // keeps appending.
            if (token.kind == PlainToken) {
                if (current.kind == KindOptionalValue) {
                    storeText(current, valueText(token.text));
                    mode = FreeMode;
                } else if (current.kind == KindValueList) {
                    appendText(current, valueText(token.text));
                } else {
                    qFatal("invalid state while parsing arguments");
                }
                break;
            }
            // A non-plain token ends an optional value with its default, while a list just ends.
            if (current.kind == KindOptionalValue)
                storeText(current, current.defaultValue);
            else if (current.kind != KindValueList)
                qFatal("invalid state while parsing arguments");
            mode = FreeMode;
            if (token.kind == EndToken) {
                running = false;
            } else {
                // The token is handled again in free mode on the next pass; its count is taken
                // back because that pass counts it again.
                putBack = std::move(token);
                --argCount;
                continue;
            }
            break;

        case FreeMode:
            switch (token.option.kind) {
            case KindNone:
                // A single positional accepts only the first plain value: valueText never stores
                // null, so a second value fails.
                if (argumentDef.kind == KindValue
                        && static_cast<QString *>(argumentDef.target)->isNull()) {
                    storeText(argumentDef, valueText(token.text));
                } else if (argumentDef.kind == KindValueList) {
                    appendText(argumentDef, valueText(token.text));
                } else {
                    qWarning("Too many arguments");
                    return false;
                }
                break;
            case KindEnd:
                break;
            case KindSwitch:
                setSwitch(token.option);
                recordNames(token.option);
                break;
            case KindValue:
            case KindRepeatableValue:
                // current is kept until the value arrives, and introducedBy chooses which name the
                // missing-value warning shows.
                current = token.option;
                introducedBy = token.kind;
                recordNames(current);
                mode = ValueRequiredMode;
                break;
            case KindOptionalValue:
            case KindValueList:
                current = token.option;
                introducedBy = token.kind;
                recordNames(current);
                mode = ValueAllowedMode;
                break;
            default:
                qFatal("invalid state while parsing arguments");
            }
            break;

        default:
            qFatal("invalid state while parsing arguments");
        }

        if (token.kind == EndToken)
            running = false;
    }

    // Checked by name in setNames, so a required option given under either its short or its long
    // name counts.
    for (const Option &option : std::as_const(options)) {
        if (!option.required)
            continue;
        const bool given = (option.shortName != 0 && setNames.contains(shortNameText(option.shortName)))
                || (!option.longName.isNull() && setNames.contains(option.longName));
        if (!given) {
            // A dash is added here and another by the message: "--out" for a long name, "-o" for a
            // short-only option.
            const QString name = option.longName.isNull() ? shortNameText(option.shortName)
                                                          : QString(QLatin1Char('-') + option.longName);
            qWarning("Missing parameter: -%s", qUtf8Printable(name));
            return false;
        }
    }

    // Only a single positional can be required; a repeatable one is never checked.
    if (argumentDef.kind == KindValue && argumentDef.required
            && static_cast<QString *>(argumentDef.target)->isNull()) {
        qWarning("Lacking required argument");
        return false;
    }

    return true;
}

bool GetOpt::isSet(const QString &name) const
{
    return setNames.contains(name);
}

int GetOpt::currentArgument() const
{
    return argCount;
}

QString GetOpt::helpText() const
{
    QString text = QStringLiteral("options: ");
    for (const Option &option : options) {
        text += QStringLiteral("\n-%1/--%2: %3; ")
                .arg(QString(QChar(QLatin1Char(option.shortName))), option.longName, option.help);
    }
    return text;
}

void GetOpt::addOptionRecord(const Option &option)
{
    // A name is needed to match and record the option; an empty but non-null long name counts.
    if (option.shortName == 0 && option.longName.isNull()) {
        qWarning("option must have at least a short or a long name");
        return;
    }
    options.append(option);
}

void GetOpt::setSwitch(const Option &option)
{
    // Only a switch has a bool target.
    if (option.kind == KindSwitch)
        *static_cast<bool *>(option.target) = true;
    else
        qWarning("invalid option type");
}

void GetOpt::recordNames(const Option &option)
{
    // Both names are recorded, so isSet answers for either; the stored 1 is not read.
    if (!option.longName.isNull())
        setNames.insert(option.longName, 1);
    if (option.shortName != 0)
        setNames.insert(shortNameText(option.shortName), 1);
}
