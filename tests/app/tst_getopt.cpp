/*
 * Table-driven tests of the GetOpt command-line parser. Each parse row registers one Profile of
 * options into a Targets object, parses a fixed argument list, and then checks several things
 * together: the result, the single expected warning, the recorded exit status, the rendering of
 * every target, isSet for every known name, and the count of arguments consumed. WarningCollector
 * swaps in a message handler while it lives, so warnings become data to compare. init and cleanup
 * replace GetOpt::exitFunction, so a lone "--" records a status instead of ending the runner. The
 * remaining slots cover target resets at registration, nameless options, setSwitch kinds,
 * duplicate names, repeated parse calls, help text and the constructors.
 */
#include "app/getopt.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// Every variable an option can be bound to, rendered as one line so that a
// row checks all of them, not only the ones it means to change.
struct Targets
{
    bool help = false;
    bool quiet = false;
    bool required = false;
    QString soapServer;
    QString proxy;
    QString level;
    // Filled by the single positional "file" in the SingleArgument and RequiredArgument profiles.
    QString argument;
    QStringList include;
    // Filled by the value-list option -f/--files.
    QStringList files;
    // Filled by the repeatable positional "rest".
    QStringList rest;

    // Keeps null and empty apart: a default QString shows as <null>, an empty one as <empty>. Rows
    // that expect <empty> therefore prove the parser stored a non-null string.
    static QString text(const QString &value)
    {
        if (value.isNull())
            return QStringLiteral("<null>");
        if (value.isEmpty())
            return QStringLiteral("<empty>");
        return value;
    }

    // Example: {a, ""} renders as "[a,<empty>]", and an empty list as "[]".
    static QString list(const QStringList &values)
    {
        QStringList shown;
        for (const QString &value : values)
            shown << text(value);
        return QLatin1Char('[') + shown.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    static QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

    // Each line starts with a distinct "name=" prefix, which expected() relies on to find the line
    // it replaces.
    QStringList render() const
    {
        return {
            QStringLiteral("help=") + flag(help),
            QStringLiteral("quiet=") + flag(quiet),
            QStringLiteral("required=") + flag(required),
            QStringLiteral("soapServer=") + text(soapServer),
            QStringLiteral("proxy=") + text(proxy),
            QStringLiteral("level=") + text(level),
            QStringLiteral("argument=") + text(argument),
            QStringLiteral("include=") + list(include),
            QStringLiteral("files=") + list(files),
            QStringLiteral("rest=") + list(rest),
        };
    }

    // The untouched rendering with the given "name=value" entries replaced.
    static QString expected(const QStringList &changes)
    {
        // Starts from a default Targets, so every target a row does not list must still be false,
        // a null string or an empty list.
        QStringList lines = Targets().render();
        for (const QString &change : changes) {
            // The key is the text before the first '=', with '=' put back. Example:
            // "include=[a,b]" gives "include=", and the trailing '=' keeps a name from matching a
            // longer one.
            const QString key = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            bool replaced = false;
            for (QString &line : lines) {
                if (line.startsWith(key)) {
                    line = change;
                    replaced = true;
                }
            }
            // A misspelled target in a row aborts the run instead of letting the row pass without
            // checking it.
            if (!replaced)
                qFatal("unknown target in test row: %s", qUtf8Printable(change));
        }
        // Joined with spaces exactly as parse() joins render(), so a mismatch shows every target
        // in one string.
        return lines.join(QLatin1Char(' '));
    }
};

// Selects what registerProfile binds; it travels through the data table as an int.
enum Profile {
    NoOptions,
    StartUp,            // the program's own options
    AllKinds,           // every option kind, no positional argument
    SingleArgument,
    RequiredArgument,
    RepeatableArgument,
    RequiredOptions     // AllKinds with required options under each naming form
};

// Registration order matters. Required options are checked in this order and the help text lists
// it. For a duplicate name, the first registration is the one found (see firstRegisteredNameWins).
void registerProfile(GetOpt &parser, Targets &targets, Profile profile)
{
    if (profile == NoOptions)
        return;
    if (profile == StartUp) {
        // The empty help string shows as "-h/--help: ; " in the start-up help row.
        parser.addSwitch('h', QStringLiteral("help"), &targets.help, QString());
        parser.addOption('s', QStringLiteral("soapServer"), &targets.soapServer,
                         QStringLiteral("url for soap server"));
        parser.addOption('p', QStringLiteral("proxy"), &targets.proxy, QStringLiteral("url for proxy"));
        return;
    }
    const bool requiredOptions = profile == RequiredOptions;
    parser.addSwitch('h', QStringLiteral("help"), &targets.help, QStringLiteral("show help"));
    // Long-only switch: with no letter, the help text prints a NUL character in the letter slot.
    parser.addSwitch(QStringLiteral("quiet"), &targets.quiet, QStringLiteral("no output"), requiredOptions);
    parser.addOption('p', QStringLiteral("proxy"), &targets.proxy, QStringLiteral("url for proxy"),
                     requiredOptions);
    // "3" is the value stored when -l/--level appears with no value after it. It is not written at
    // registration (see registrationResetsTargets).
    parser.addOptionalOption('l', QStringLiteral("level"), &targets.level, QStringLiteral("3"));
    parser.addRepeatableOption('i', QStringLiteral("include"), &targets.include);
    parser.addValueListOption('f', QStringLiteral("files"), &targets.files);
    // A record with only a short name and required set gives the short-only naming form, reported
    // as "Missing parameter: -r".
    if (requiredOptions) {
        GetOpt::Option shortOnly;
        shortOnly.kind = GetOpt::KindSwitch;
        shortOnly.required = true;
        shortOnly.shortName = 'r';
        shortOnly.target = &targets.required;
        parser.addOptionRecord(shortOnly);
    }
    // Only these three profiles get a positional. In AllKinds and RequiredOptions any plain
    // argument is "Too many arguments".
    if (profile == SingleArgument)
        parser.addArgument(QStringLiteral("file"), &targets.argument);
    else if (profile == RequiredArgument)
        parser.addArgument(QStringLiteral("file"), &targets.argument, true);
    else if (profile == RepeatableArgument)
        parser.addRepeatableArgument(QStringLiteral("rest"), &targets.rest);
}

// Points at the live collector's list, and is set only while a WarningCollector exists.
QStringList *capturedWarnings = nullptr;

// Only warnings and criticals are kept; other messages are dropped and are not passed on to the
// previous handler.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        capturedWarnings->append(message);
}

// Collects the warning lines written while it lives.
class WarningCollector
{
public:
    // Points capturedWarnings at lines before installing the handler, so no message can arrive
    // while there is no list.
    WarningCollector()
    {
        capturedWarnings = &lines;
        previous = qInstallMessageHandler(captureWarnings);
    }
    // Puts back the handler that was active before this collector, then clears the pointer.
    ~WarningCollector()
    {
        qInstallMessageHandler(previous);
        capturedWarnings = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler previous = nullptr;
};

// -1 means exitFunction was not called, which matches the default exitStatus of a row.
int recordedExitStatus = -1;

// Records the status and returns, so parse goes on after "--" and its warning and result can still
// be checked.
void recordExit(int status)
{
    recordedExitStatus = status;
}

// Every letter and long name any profile uses, plus the positional names "file" and "rest".
// parse() checks isSet for each one, so a name left out here would go unchecked.
const QStringList allNames = {
    QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("quiet"), QStringLiteral("p"),
    QStringLiteral("proxy"), QStringLiteral("l"), QStringLiteral("level"), QStringLiteral("i"),
    QStringLiteral("include"), QStringLiteral("f"), QStringLiteral("files"), QStringLiteral("r"),
    QStringLiteral("s"), QStringLiteral("soapServer"), QStringLiteral("file"), QStringLiteral("rest"),
};

// Splits on spaces and drops empty parts: "" gives an empty list, and "h help" gives {h, help}.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// QtTest runs init before and cleanup after every slot and every data row, so each row starts with
// recordExit installed and -1 recorded.
class TestGetOpt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void registrationResetsTargets();
    void optionWithoutNameIsRejected();
    void setSwitchAcceptsOnlySwitches();
    void firstRegisteredNameWins();
    void parsingAgainCarriesOver();
    void helpText_data();
    void helpText();
    void constructors();

private:
    // The exit function in place before init; cleanup restores it.
    GetOpt::ExitFunction savedExit = nullptr;
};

void TestGetOpt::init()
{
    // No row may end the test runner, whatever the parser does with "--".
    savedExit = GetOpt::exitFunction;
    // Rows with exitStatus 2 expect the parser to call this on a lone "--".
    GetOpt::exitFunction = recordExit;
    recordedExitStatus = -1;
}

void TestGetOpt::cleanup()
{
    GetOpt::exitFunction = savedExit;
}

// "changed" holds "target=value" entries for Targets::expected. "setNames" is a space-separated
// list of the names isSet must report. "consumed" is currentArgument after the parse. "exitStatus"
// stays -1 unless exitFunction ran.
void TestGetOpt::parse_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("setNames");
    QTest::addColumn<int>("consumed");
    QTest::addColumn<int>("exitStatus");

    // A row expects one warning line or none; exitStatus defaults to -1 for rows that never reach
    // exitFunction.
    const auto row = [](const char *name, Profile profile, const QStringList &arguments, bool ok,
                        const char *warning, const QStringList &changed, const char *setNames,
                        int consumed, int exitStatus = -1) {
        QTest::newRow(name) << int(profile) << arguments << ok << QString::fromUtf8(warning)
                            << changed << words(setNames) << consumed << exitStatus;
    };
    const auto s = [](const char *text) { return QString::fromUtf8(text); };

    // The program's own options.
    row("no arguments", StartUp, {}, true, "", {}, "", 0);
    // Setting an option marks both its letter and its long name as set.
    row("help long", StartUp, {s("--help")}, true, "", {s("help=true")}, "h help", 1);
    row("help short", StartUp, {s("-h")}, true, "", {s("help=true")}, "h help", 1);
    row("value attached with =", StartUp, {s("--proxy=abc")}, true, "", {s("proxy=abc")}, "p proxy", 1);
    row("value as next argument", StartUp, {s("--proxy"), s("abc")}, true, "", {s("proxy=abc")}, "p proxy", 2);
    row("short value as next argument", StartUp, {s("-s"), s("http://h/x")}, true, "",
        {s("soapServer=http://h/x")}, "s soapServer", 2);
    // Text right after a short letter is that option's value.
    row("short value attached", StartUp, {s("-pabc")}, true, "", {s("proxy=abc")}, "p proxy", 1);
    row("value keeps later = signs", StartUp, {s("--proxy=a=b")}, true, "", {s("proxy=a=b")}, "p proxy", 1);
    row("empty attached value", StartUp, {s("--proxy=")}, true, "", {s("proxy=<empty>")}, "p proxy", 1);
    row("empty value", StartUp, {s("--proxy"), s("")}, true, "", {s("proxy=<empty>")}, "p proxy", 2);
    // A null QString argument is still stored as a non-null empty value.
    row("null value is stored as empty", StartUp, {s("--proxy"), QString()}, true, "",
        {s("proxy=<empty>")}, "p proxy", 2);
    row("lone dash is a value", StartUp, {s("-p"), s("-")}, true, "", {s("proxy=-")}, "p proxy", 2);
    row("last value wins", StartUp, {s("-p"), s("a"), s("--proxy"), s("b")}, true, "",
        {s("proxy=b")}, "p proxy", 4);
    row("attached value starting with dashes", StartUp, {s("--proxy=--x")}, true, "",
        {s("proxy=--x")}, "p proxy", 1);
    row("attached double dash is a value", StartUp, {s("--proxy=--")}, true, "",
        {s("proxy=--")}, "p proxy", 1);
    row("short attached dash value", StartUp, {s("-p-h")}, true, "", {s("proxy=-h")}, "p proxy", 1);
    // A value option at the end of the list fails, yet it counts as consumed and is marked set.
    row("value option last", StartUp, {s("--proxy")}, false,
        "Expected an argument after 'proxy' option", {}, "p proxy", 1);
    // A known option following a value option is not taken as its value; proxy stays null while -p
    // is still marked set.
    row("short value option before option", StartUp, {s("-p"), s("--help")}, false,
        "Expected an argument after 'p' option", {}, "p proxy", 2);
    row("long value option before option", StartUp, {s("--proxy"), s("-h")}, false,
        "Expected an argument after 'proxy' option", {}, "p proxy", 2);
    // "=yes" after a switch becomes a stray argument. It is rejected only after help has already
    // been set.
    row("switch with attached value", StartUp, {s("--help=yes")}, false, "Too many arguments",
        {s("help=true")}, "h help", 1);
    // Text after -h is not read as more switch letters; "s" becomes a stray argument, as "=yes"
    // did in the previous row.
    row("short letters are not bundled", StartUp, {s("-hs")}, false, "Too many arguments",
        {s("help=true")}, "h help", 1);
    row("names are case-sensitive", StartUp, {s("--Help")}, false, "Unknown option --Help", {}, "", 1);
    row("unknown short option", StartUp, {s("-h"), s("-x")}, false, "Unknown option -x",
        {s("help=true")}, "h help", 2);
    // Only the first letter is named in the warning.
    row("unknown short option with rest", StartUp, {s("-xyz")}, false, "Unknown option -x", {}, "", 1);
    row("unknown non-latin short option", StartUp, {s("-é")}, false, "Unknown option -é", {}, "", 1);
    // The warning names the option without its "=value" part.
    row("unknown long option with value", StartUp, {s("--bogus=1")}, false, "Unknown option --bogus",
        {}, "", 1);
    row("stray argument", StartUp, {s("abc")}, false, "Too many arguments", {}, "", 1);
    // A lone "-" is a plain argument, rejected here only because StartUp has no positional.
    row("lone dash without positional", StartUp, {s("-")}, false, "Too many arguments", {}, "", 1);

    // Switches.
    row("long-only switch", AllKinds, {s("--quiet")}, true, "", {s("quiet=true")}, "quiet", 1);
    row("switch twice", AllKinds, {s("-h"), s("--help")}, true, "", {s("help=true")}, "h help", 2);

    // Optional value.
    row("all kinds untouched", AllKinds, {}, true, "", {}, "", 0);
    // With nothing after it, the optional option takes its default.
    row("optional value last takes default", AllKinds, {s("--level")}, true, "", {s("level=3")},
        "l level", 1);
    row("optional value given", AllKinds, {s("--level"), s("5")}, true, "", {s("level=5")}, "l level", 2);
    row("optional value attached", AllKinds, {s("-l5")}, true, "", {s("level=5")}, "l level", 1);
    row("optional value attached with =", AllKinds, {s("--level=7")}, true, "", {s("level=7")},
        "l level", 1);
    // An option after -l is not taken as its value: -l takes the default and the option is parsed
    // normally.
    row("optional value before option takes default", AllKinds, {s("-l"), s("--proxy"), s("x")}, true,
        "", {s("level=3"), s("proxy=x")}, "l level p proxy", 3);
    row("optional value before switch takes default", AllKinds, {s("-l"), s("-h")}, true, "",
        {s("level=3"), s("help=true")}, "l level h help", 2);
    // Only the next argument is taken; a second one is a stray.
    row("optional value takes one argument only", AllKinds, {s("--level"), s("5"), s("6")}, false,
        "Too many arguments", {s("level=5")}, "l level", 3);
    // Before an unknown option the default is not stored: level stays null, though -l is marked
    // set.
    row("optional value before unknown option", AllKinds, {s("-l"), s("--bogus")}, false,
        "Unknown option --bogus", {}, "l level", 2);

    // Repeatable value.
    row("repeatable collects every occurrence", AllKinds,
        {s("-i"), s("a"), s("--include"), s("b"), s("--include=c"), s("-id")}, true, "",
        {s("include=[a,b,c,d]")}, "i include", 6);
    // Values already collected stay when a later occurrence lacks its value.
    row("repeatable last", AllKinds, {s("-i"), s("a"), s("-i")}, false,
        "Expected an argument after 'i' option", {s("include=[a]")}, "i include", 3);
    row("repeatable before option", AllKinds, {s("--include"), s("-h")}, false,
        "Expected an argument after 'include' option", {}, "i include", 2);

    // Value list.
    row("list up to the next option", RepeatableArgument,
        {s("--files"), s("a"), s("b"), s("-h"), s("c")}, true, "",
        {s("files=[a,b]"), s("help=true"), s("rest=[c]")}, "f files h help", 5);
    // Inside a list an unknown option is a list item, kept whole. A known option such as -h in the
    // previous row ends the list.
    row("list swallows unknown options", AllKinds, {s("-f"), s("a"), s("-x"), s("--bogus"), s("b")},
        true, "", {s("files=[a,-x,--bogus,b]")}, "f files", 5);
    row("list swallows unknown options whole", AllKinds, {s("-f"), s("-xyz"), s("--no=1")}, true, "",
        {s("files=[-xyz,--no=1]")}, "f files", 3);
    row("list attached value", AllKinds, {s("--files=a"), s("b")}, true, "", {s("files=[a,b]")},
        "f files", 2);
    // A second -f appends to the list rather than replacing it.
    row("list option twice", AllKinds, {s("-f"), s("a"), s("-f"), s("b")}, true, "",
        {s("files=[a,b]")}, "f files", 4);
    // -f with nothing after it is valid, leaves the list empty and still marks the option set.
    row("empty list", AllKinds, {s("-f")}, true, "", {}, "f files", 1);
    // -l is a known option, so it ends the list and takes its default.
    row("list before optional value", AllKinds, {s("-f"), s("a"), s("-l")}, true, "",
        {s("files=[a]"), s("level=3")}, "f files l level", 3);
    // After a switch closes the list, "-x" goes to the repeatable positional; after a value option
    // (next row) it is reported as unknown.
    row("unknown option after a closed list is an argument", RepeatableArgument,
        {s("-f"), s("a"), s("-h"), s("-x")}, true, "",
        {s("files=[a]"), s("help=true"), s("rest=[-x]")}, "f files h help", 4);
    row("a later value option ends the swallowing", AllKinds,
        {s("-f"), s("a"), s("-p"), s("x"), s("-x")}, false, "Unknown option -x",
        {s("files=[a]"), s("proxy=x")}, "f files p proxy", 5);

    // Positional arguments.
    row("single positional", SingleArgument, {s("--proxy"), s("a"), s("b")}, true, "",
        {s("proxy=a"), s("argument=b")}, "p proxy", 3);
    // A lone dash fills the positional.
    row("lone dash positional", SingleArgument, {s("-")}, true, "", {s("argument=-")}, "", 1);
    row("second positional", SingleArgument, {s("a"), s("b")}, false, "Too many arguments",
        {s("argument=a")}, "", 2);
    row("repeatable positional", RepeatableArgument, {s("a"), s("-h"), s("b")}, true, "",
        {s("rest=[a,b]"), s("help=true")}, "h help", 3);
    // With a positional free, the "=yes" after a switch fills it instead of being rejected.
    row("switch value becomes positional", SingleArgument, {s("--help=yes")}, true, "",
        {s("help=true"), s("argument=yes")}, "h help", 1);
    row("required positional given", RequiredArgument, {s("a")}, true, "", {s("argument=a")}, "", 1);
    // An empty argument still counts as the required positional.
    row("required positional empty", RequiredArgument, {s("")}, true, "", {s("argument=<empty>")}, "", 1);
    row("required positional null", RequiredArgument, {QString()}, true, "", {s("argument=<empty>")},
        "", 1);
    // A missing required positional is reported only after every argument has been read.
    row("required positional missing", RequiredArgument, {}, false, "Lacking required argument", {}, "", 0);
    row("required positional missing after switch", RequiredArgument, {s("-h")}, false,
        "Lacking required argument", {s("help=true")}, "h help", 1);

    // Required options, checked in registration order.
    row("required none given", RequiredOptions, {}, false, "Missing parameter: --quiet", {}, "", 0);
    // Only the first missing required option is reported, in registration order: quiet comes
    // before proxy and r.
    row("required long-only missing", RequiredOptions, {s("-p"), s("x"), s("-r")}, false,
        "Missing parameter: --quiet", {s("proxy=x"), s("required=true")}, "p proxy r", 3);
    row("required option with both names missing", RequiredOptions, {s("--quiet")}, false,
        "Missing parameter: --proxy", {s("quiet=true")}, "quiet", 1);
    // A short-only option is named with a single dash.
    row("required short-only missing", RequiredOptions, {s("-p"), s("x"), s("--quiet")}, false,
        "Missing parameter: -r", {s("proxy=x"), s("quiet=true")}, "p proxy quiet", 3);
    row("required all given", RequiredOptions, {s("--proxy=x"), s("--quiet"), s("-r")}, true, "",
        {s("proxy=x"), s("quiet=true"), s("required=true")}, "p proxy quiet r", 3);
    // The value error comes before the required check, and the bare -p still marks proxy set.
    row("required value without its value", RequiredOptions, {s("--quiet"), s("-r"), s("-p")}, false,
        "Expected an argument after 'p' option", {s("quiet=true"), s("required=true")},
        "p proxy quiet r", 3);
    // "--=x" asks for an empty long name; the short-only -r has none either, yet it is not
    // matched.
    row("empty long name matches no short-only option", RequiredOptions, {s("--=x")}, false,
        "Unknown option --", {}, "", 1);

    // The lone double dash ends the program.
    row("double dash", AllKinds, {s("--")}, false, "'--' feature not supported, yet", {}, "", 1, 2);
    // After exitFunction returns, parsing stops at "--": "b" is never collected and the count of
    // consumed arguments stays 2.
    row("double dash between arguments", RepeatableArgument, {s("a"), s("--"), s("b")}, false,
        "'--' feature not supported, yet", {s("rest=[a]")}, "", 2, 2);
    // "--" is recognised even where a value is expected, so proxy stays null.
    row("double dash as a value", AllKinds, {s("-p"), s("--")}, false,
        "'--' feature not supported, yet", {}, "p proxy", 2, 2);
    row("double dash inside a list", AllKinds, {s("-f"), s("a"), s("--")}, false,
        "'--' feature not supported, yet", {s("files=[a]")}, "f files", 3, 2);
}

// Registration runs before the collector exists, so only warnings raised by parse() are compared.
void TestGetOpt::parse()
{
    QFETCH(int, profile);
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, warning);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, setNames);
    QFETCH(int, consumed);
    QFETCH(int, exitStatus);

    Targets targets;
    GetOpt parser(arguments);
    registerProfile(parser, targets, Profile(profile));

    WarningCollector warnings;
    const bool result = parser.parse();
    const QStringList lines = warnings.lines;

    QCOMPARE(result, ok);
    // A row expects at most one warning line.
    QCOMPARE(lines, warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(recordedExitStatus, exitStatus);
    // Compares every target, not only the changed ones, so a stray write anywhere fails the row.
    QCOMPARE(targets.render().join(QLatin1Char(' ')), Targets::expected(changed));
    // Each known name must be set exactly when the row lists it, which catches names set by
    // mistake.
    for (const QString &name : allNames)
        QVERIFY2(parser.isSet(name) == setNames.contains(name), qPrintable(name));
    // currentArgument is the index after the last argument read, which equals the number consumed.
    QCOMPARE(parser.currentArgument(), consumed);
}

// Registration writes each target's initial state: false, a null string or an empty list. The
// optional default "3" is not written at this point.
void TestGetOpt::registrationResetsTargets()
{
    Targets targets;
    targets.help = true;
    targets.quiet = true;
    targets.proxy = QStringLiteral("old");
    targets.level = QStringLiteral("old");
    targets.argument = QStringLiteral("old");
    targets.include = QStringList{QStringLiteral("old")};
    targets.files = QStringList{QStringLiteral("old")};
    targets.rest = QStringList{QStringLiteral("old")};

    GetOpt parser(QStringList{});
    registerProfile(parser, targets, AllKinds);
    // Adds both positional kinds on top of AllKinds, so argument and rest are reset too.
    parser.addArgument(QStringLiteral("file"), &targets.argument);
    parser.addRepeatableArgument(QStringLiteral("rest"), &targets.rest);

    QCOMPARE(targets.render().join(QLatin1Char(' ')), Targets::expected({}));

    // The registration values survive a parse without arguments.
    WarningCollector warnings;
    // A parse with no arguments writes nothing to any target.
    QVERIFY(parser.parse());
    QVERIFY(warnings.lines.isEmpty());
    QCOMPARE(targets.render().join(QLatin1Char(' ')), Targets::expected({}));
}

void TestGetOpt::optionWithoutNameIsRejected()
{
    // Starts true so the test can see registration set it back to false.
    bool nameless = true;
    bool emptyName = true;
    bool letterOnly = false;
    GetOpt parser(QStringList{QStringLiteral("--="), QStringLiteral("-q")});

    WarningCollector warnings;
    // A null long name with no letter is rejected with a warning.
    parser.addSwitch(QString(), &nameless, QStringLiteral("nameless"));
    parser.addSwitch(QStringLiteral(""), &emptyName, QStringLiteral("empty"));
    GetOpt::Option option;
    option.kind = GetOpt::KindSwitch;
    option.shortName = 'q';
    option.target = &letterOnly;
    parser.addOptionRecord(option);
    // Exactly one warning: only the null-named switch is rejected.
    QCOMPARE(warnings.lines, QStringList{QStringLiteral("option must have at least a short or a long name")});

    // Only the two named options are kept; an empty long name is a name.
    QCOMPARE(parser.helpText(),
             QStringLiteral("options: \n-") + QChar(0) + QStringLiteral("/--: empty; \n-q/--: ; "));

    // "--=" names the empty long name and hands an empty value to nothing.
    warnings.lines.clear();
    // The empty-named switch is set, the empty text after '=' becomes an argument with nowhere to
    // go, and parse stops at that error, so -q is never applied.
    QVERIFY(!parser.parse());
    QCOMPARE(warnings.lines, QStringList{QStringLiteral("Too many arguments")});
    QVERIFY(emptyName);
    QVERIFY(!letterOnly);
    // The rejected option's target is still reset, as every registration does.
    QVERIFY(!nameless);
}

// setSwitch sets a switch's target directly, without parsing. For any other kind it warns and
// leaves the target alone.
void TestGetOpt::setSwitchAcceptsOnlySwitches()
{
    GetOpt parser(QStringList{});
    bool flag = false;
    QString text = QStringLiteral("untouched");

    GetOpt::Option option;
    option.kind = GetOpt::KindSwitch;
    option.longName = QStringLiteral("flag");
    option.target = &flag;

    WarningCollector warnings;
    parser.setSwitch(option);
    QVERIFY(flag);
    QVERIFY(warnings.lines.isEmpty());

    option.kind = GetOpt::KindValue;
    option.target = &text;
    parser.setSwitch(option);
    QCOMPARE(text, QStringLiteral("untouched"));
    QCOMPARE(warnings.lines, QStringList{QStringLiteral("invalid option type")});
}

void TestGetOpt::firstRegisteredNameWins()
{
    QString first;
    QString second;
    bool flag = false;
    GetOpt parser(QStringList{QStringLiteral("--proxy"), QStringLiteral("a"), QStringLiteral("-p")});
    // Registered first, so the long name "proxy" resolves to this option.
    parser.addOption('x', QStringLiteral("proxy"), &first);
    parser.addOption('p', QStringLiteral("proxy"), &second);
    // Shares the letter 'p' with the second option, which is registered earlier and so is the one
    // -p finds.
    parser.addSwitch('p', QStringLiteral("other"), &flag);

    WarningCollector warnings;
    QVERIFY(!parser.parse());
    QCOMPARE(first, QStringLiteral("a"));
    QVERIFY(second.isNull());
    QVERIFY(!flag);
    // -p finds the second "proxy" option, which wants a value.
    QCOMPARE(warnings.lines, QStringList{QStringLiteral("Expected an argument after 'p' option")});
}

// parse does not reset its position or its targets. A second call reads the same arguments again,
// moves currentArgument on from 2 to 4, and appends to the repeatable list once more.
void TestGetOpt::parsingAgainCarriesOver()
{
    bool help = false;
    QStringList rest;
    GetOpt parser(QStringList{QStringLiteral("-h"), QStringLiteral("a")});
    parser.addSwitch('h', QStringLiteral("help"), &help);
    parser.addRepeatableArgument(QStringLiteral("rest"), &rest);

    QVERIFY(parser.parse());
    QCOMPARE(parser.currentArgument(), 2);
    // Cleared by hand to show that the second parse sets it again.
    help = false;
    QVERIFY(parser.parse());
    QVERIFY(help);
    QVERIFY(parser.isSet(QStringLiteral("help")));
    QCOMPARE(parser.currentArgument(), 4);
    QCOMPARE(rest, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
}

// Format: "options: ", then for each option in registration order a newline, "-letter/--name: ",
// its help text and "; ".
void TestGetOpt::helpText_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no options") << int(NoOptions) << QStringLiteral("options: ");
    QTest::newRow("start-up options") << int(StartUp)
        << QStringLiteral("options: \n-h/--help: ; \n-s/--soapServer: url for soap server; "
                          "\n-p/--proxy: url for proxy; ");
    // A long-only option shows the NUL character as its letter; the
    // positional argument is not listed.
    QTest::newRow("every kind") << int(SingleArgument)
        << (QStringLiteral("options: \n-h/--help: show help; \n-") + QChar(0)
            + QStringLiteral("/--quiet: no output; \n-p/--proxy: url for proxy; \n-l/--level: ; "
                             "\n-i/--include: ; \n-f/--files: ; "));
}

void TestGetOpt::helpText()
{
    QFETCH(int, profile);
    QFETCH(QString, expected);

    Targets targets;
    GetOpt parser(QStringList{});
    registerProfile(parser, targets, Profile(profile));
    QCOMPARE(parser.helpText(), expected);
}

void TestGetOpt::constructors()
{
    QStringList rest;
    WarningCollector warnings;

    // An explicit list is taken as it is, first element included.
    {
        GetOpt parser(QStringList{QStringLiteral("prog"), QStringLiteral("a")});
        parser.addRepeatableArgument(QStringLiteral("rest"), &rest);
        QVERIFY(parser.parse());
        QCOMPARE(rest, (QStringList{QStringLiteral("prog"), QStringLiteral("a")}));
    }

    // Without application the placeholder program name is dropped: nothing to parse.
    {
        // A null application pointer gives an empty argument list.
        GetOpt parser(static_cast<QCoreApplication *>(nullptr));
        parser.addRepeatableArgument(QStringLiteral("rest"), &rest);
        QVERIFY(parser.parse());
        QVERIFY(rest.isEmpty());
        QCOMPARE(parser.currentArgument(), 0);
    }

    // From the application: its arguments without the program path.
    {
        // QCoreApplication keeps references to argc and argv, so both must stay alive for as long
        // as app does.
        char program[] = "qzm";
        char first[] = "--proxy=http://127.0.0.1:3128";
        char second[] = "file";
        // Terminated with a null entry after the argc arguments.
        char *argv[] = {program, first, second, nullptr};
        int argc = 3;
        QCoreApplication app(argc, argv);
        QString proxy;
        GetOpt parser(&app);
        parser.addOption('p', QStringLiteral("proxy"), &proxy);
        parser.addRepeatableArgument(QStringLiteral("rest"), &rest);
        QVERIFY(parser.parse());
        QCOMPARE(proxy, QStringLiteral("http://127.0.0.1:3128"));
        QCOMPARE(rest, QStringList{QStringLiteral("file")});
    }
    // The collector spans all three blocks, so no constructor or parse in them may warn.
    QVERIFY(warnings.lines.isEmpty());
}

// The appless main creates no application; a test that needs one creates its own, as constructors
// does.
QTEST_APPLESS_MAIN(TestGetOpt)
#include "tst_getopt.moc"
