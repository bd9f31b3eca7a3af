/*
 * Starts the manager in a fixed order. It parses the command line, sets the proxy and creates the
 * data folder. It then loads the translation, takes the single-instance lock, and installs the
 * support log with its secret source. After that it loads the settings, creates the long-lived
 * objects and starts the window watchdog, puts the workflow at phase 1 step 0, and runs the event
 * loop. The helpers decide the proxy, the UI language and the values the log masks.
 */
#include "app/startup.h"

#include "app/appcontext.h"
#include "app/getopt.h"
#include "app/onemanager.h"
#include "app/servicesettings.h"
#include "app/stallwatchdog.h"
#include "app/supportlog.h"
#include "device/os.h"
#include "download/managerkey.h"
#include "ui/devicemanager.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QUrl>

QNetworkProxy proxyFor(const QString &proxyOption, const QByteArray &environmentValue)
{
    QString value = proxyOption;
    if (value.isEmpty())
        value = QString::fromLocal8Bit(environmentValue);
    if (value.isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    // Tolerant parsing accepts loosely written values; a value that yields no host still falls
    // back to DefaultProxy.
    const QUrl url(value, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    // port(8080) returns the URL's own port when one is given, so a value ending in ":3128" keeps
    // 3128.
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)));
}

QStringList knownSecrets()
{
    const AppContext &context = appContext();
    QStringList secrets;
    if (context.settings)
        secrets << context.settings->serviceCredential;
    if (context.account)
        secrets << context.account->accountPassword;
    // The secrets are read again for each GUI-thread log line, so the fields of the context are
    // checked for null each time.
    if (const DeviceManager *window = context.window) {
        secrets << window->accountSignature();
        // What the owner types before it is sent.
        if (const auto *edit = window->findChild<QLineEdit *>(QStringLiteral("edit_password")))
            secrets << edit->text();
    }
    return secrets;
}

bool ownerReadsFrench(const QStringList &uiLanguages)
{
    for (const QString &name : uiLanguages) {
        // The first section before '-', then before '_', lowercased: "fr-CA" and "fr_FR" give
        // "fr", "en-US" gives "en".
        const QString language = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == QLatin1String("fr") || language == QLatin1String("c") || language == QLatin1String("posix"))
            return true;
        if (language == QLatin1String("en"))
            return false;
    }
    // Reached only when no entry was French, English, C or POSIX: a non-empty list gets English,
    // an empty list French.
    return uiLanguages.isEmpty();
}

int runManager(int argc, char **argv, const std::function<void(const QString &)> &tellOwner)
{
    QApplication application(argc, argv);

    GetOpt options(&application);
    bool help = false;
    QString soapServer;
    QString proxy;
    options.addSwitch('h', QStringLiteral("help"), &help, QString(), false);
    options.addOption('s', QStringLiteral("soapServer"), &soapServer, QStringLiteral("url for soap server"), false);
    options.addOption('p', QStringLiteral("proxy"), &proxy, QStringLiteral("url for proxy"), false);
    QTranslator translator;

    // A failed parse and an explicit help request both print the help text and end with status 0.
    if (!options.parse() || help) {
        qWarning("; \"%s\"", qPrintable(options.helpText()));
        return 0;
    }

    const QNetworkProxy applicationProxy = proxyFor(proxy, qgetenv("HTTP_PROXY"));
    // DefaultProxy is never installed: without a usable URL, Qt's application proxy stays as it
    // was.
    if (applicationProxy.type() == QNetworkProxy::HttpProxy)
        QNetworkProxy::setApplicationProxy(applicationProxy);

    AppContext &context = appContext();
    context.dataDir = QDir::homePath() + QLatin1Char('/') + QStringLiteral("quorvel");
    if (!QDir().mkpath(context.dataDir)) {
        qWarning("cannot create \"%s\"", qPrintable(context.dataDir));
        return 1;
    }

    // The catalogue comes first: a second start tells the owner in the owner's language.
    const QString applicationDir = QCoreApplication::applicationDirPath();
    // qzm_en.qm is loaded by a relative name, so the current directory must be the application
    // directory first.
    QDir::setCurrent(applicationDir);
    const bool french = ownerReadsFrench(QLocale::system().uiLanguages());
    // The && skips the load entirely for French readers, which the later log lines tell apart from
    // a failed load.
    const bool translated = !french && translator.load(QStringLiteral("qzm_en.qm"));
    if (translated)
        QCoreApplication::installTranslator(&translator);

    // Before anything is written to the data folder (the support log rotates its files).
    OneManager oneManager(context.dataDir);
    // Unavailable only warns and goes on without the lock, while HeldByAnother ends the start
    // before anything is written.
    switch (oneManager.acquire()) {
    case OneManager::Acquired:
        break;
    case OneManager::HeldByAnother:
        qWarning("%s", qUtf8Printable(OneManager::alreadyRunningText()));
        if (tellOwner)
            tellOwner(OneManager::alreadyRunningText());
        else
            QMessageBox::warning(nullptr, QStringLiteral("QuorvelZuManager"), OneManager::alreadyRunningText());
        return 1;
    case OneManager::Unavailable:
        qWarning("the data folder cannot be locked: \"%s\"", qPrintable(context.dataDir));
        break;
    }
    // Points at a local that lives until runManager returns, which is after the event loop ends.
    context.oneManager = &oneManager;

    // A null log leaves no secret source set, and messages then reach only the previous handler.
    if (SupportLog *log = SupportLog::install(context.dataDir))
        log->setSecretSource(&knownSecrets);
    if (french)
        qDebug("Translator not loaded: the owner reads French");
    else if (!translated)
        qDebug("Translator not loaded");
    // Settings, long-lived objects and the OS settings are read with the data folder current; the
    // application directory is restored afterwards.
    QDir::setCurrent(context.dataDir);

    context.settings = new ServiceSettings;
    context.settings->load(context.dataDir + QStringLiteral("/qzm.ini"), soapServer);
    context.settings->managerPublicKey = QString::fromLatin1(ManagerKey::read(applicationDir));

    createLongLivedObjects();
    DeviceManager *window = context.window;
    window->requestResourceDetails();
    window->connectControls(&application);
    window->watchVolumes();
    context.os->readSettings();
    QDir::setCurrent(applicationDir);

    // Where the window froze goes to the support log.
    startWindowWatchdog(&application);
    context.workflow->moveTo(1, 0);
    window->runEngine();
    return application.exec();
}
