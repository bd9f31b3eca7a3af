#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QCoreApplication;

// Small command-line parser. The caller registers options and at most one
// kind of positional argument, each bound to one of its own variables;
// parse() walks the arguments once and fills those variables. Every error
// writes one warning line and makes parse() answer false.
//
// Targets are the caller's variables and must outlive the parser: a bool for
// switches, a QString for value and optional-value options and for a single
// positional argument, a QStringList for repeatable and list options and for
// repeatable positional arguments.
class GetOpt
{
public:
    enum OptionKind {
        KindNone = 0,           // no option matched / no positional definition
        KindEnd = 1,            // internal: the end of the arguments
        KindSwitch = 2,         // bool target, set when the option occurs
        KindValue = 3,          // QString target, the next argument is required
        KindOptionalValue = 4,  // QString target, defaultValue when no plain argument follows
        KindRepeatableValue = 5,// QStringList target, one required value per occurrence
        KindValueList = 6       // QStringList target, every following plain argument
    };

    struct Option
    {
        int kind = KindNone;
        bool required = false;
        char shortName = 0;      // 0: no short name
        QString longName;        // null: no long name (an empty text is a name)
        QString help;
        void *target = nullptr;  // bool*, QString* or QStringList* according to kind
        QString defaultValue;
    };

    // Called with status 2 when the argument "--" is met; std::exit unless
    // replaced. When it returns, parse() answers false.
    using ExitFunction = void (*)(int status);
    static ExitFunction exitFunction;

    explicit GetOpt(const QStringList &arguments);
    // The application's arguments, or "noApp" without application; the
    // first element (the program path) is dropped in both cases.
    explicit GetOpt(QCoreApplication *application);
    virtual ~GetOpt();

    virtual void addSwitch(char shortName, const QString &longName, bool *target,
                           const QString &help = QString(), bool required = false);
    virtual void addSwitch(const QString &longName, bool *target,
                           const QString &help = QString(), bool required = false);
    virtual void addOption(char shortName, const QString &longName, QString *target,
                           const QString &help = QString(), bool required = false);
    virtual void addOption(const QString &longName, QString *target,
                           const QString &help = QString(), bool required = false);
    virtual void addValueListOption(char shortName, const QString &longName, QStringList *target,
                                    bool required = false);
    virtual void addValueListOption(const QString &longName, QStringList *target,
                                    bool required = false);
    virtual void addRepeatableOption(char shortName, const QString &longName, QStringList *target,
                                     bool required = false);
    virtual void addRepeatableOption(const QString &longName, QStringList *target,
                                     bool required = false);
    virtual void addOptionalOption(char shortName, const QString &longName, QString *target,
                                   const QString &defaultValue, bool required = false);
    virtual void addOptionalOption(const QString &longName, QString *target,
                                   const QString &defaultValue, bool required = false);
    virtual void addArgument(const QString &name, QString *target, bool required = false);
    virtual void addRepeatableArgument(const QString &name, QStringList *target);

    virtual bool parse();
    virtual bool isSet(const QString &name) const;
    virtual int currentArgument() const;
    virtual QString helpText() const;

    virtual void addOptionRecord(const Option &option);
    virtual void setSwitch(const Option &option);

protected:
    QList<Option> options;
    QMap<QString, int> setNames;
    QStringList args;
    Option argumentDef;
    int argCount = 0;

private:
    Q_DISABLE_COPY_MOVE(GetOpt)

    void recordNames(const Option &option);
};
