#include "app/startup.h"

#include "app/appcontext.h"
#include "app/getopt.h"
#include "app/servicesettings.h"
#include "app/stallwatchdog.h"
#include "app/supportlog.h"
#include "device/os.h"
#include "download/managerkey.h"
#include "ui/devicemanager.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTranslator>
#include <QUrl>

QNetworkProxy proxyFor(const QString &proxyOption, const QByteArray &environmentValue)
{
    QString value = proxyOption;
    if (value.isEmpty())
        value = QString::fromLocal8Bit(environmentValue);
    if (value.isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    const QUrl url(value, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)));
}

QStringList knownSecrets()
{
    const AppContext &context = appContext();
    QStringList secrets;
    if (context.settings)
        secrets << context.settings->serviceCredential;
    if (const DeviceManager *window = context.window) {
        secrets << window->accountPassword << window->accountSignature();
        // What the owner types before it is sent.
        if (const auto *edit = window->findChild<QLineEdit *>(QStringLiteral("edit_password")))
            secrets << edit->text();
    }
    return secrets;
}

int runManager(int argc, char **argv)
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

    if (!options.parse() || help) {
        qWarning("; \"%s\"", qPrintable(options.helpText()));
        return 0;
    }

    const QNetworkProxy applicationProxy = proxyFor(proxy, qgetenv("HTTP_PROXY"));
    if (applicationProxy.type() == QNetworkProxy::HttpProxy)
        QNetworkProxy::setApplicationProxy(applicationProxy);

    AppContext &context = appContext();
    context.dataDir = QDir::homePath() + QLatin1Char('/') + QStringLiteral("quorvel");
    if (!QDir().mkpath(context.dataDir)) {
        qWarning("cannot create \"%s\"", qPrintable(context.dataDir));
        return 1;
    }
    if (SupportLog *log = SupportLog::install(context.dataDir))
        log->setSecretSource(&knownSecrets);

    const QString applicationDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(applicationDir);
    if (translator.load(QStringLiteral("qzm_en.qm")))
        QCoreApplication::installTranslator(&translator);
    else
        qDebug("Translator not loaded");
    QDir::setCurrent(context.dataDir);

    context.settings = new ServiceSettings;
    context.settings->load(context.dataDir + QStringLiteral("/qzm.ini"), soapServer);
    context.settings->managerPublicKey = QString::fromLatin1(ManagerKey::read(applicationDir));

    createLongLivedObjects();
    DeviceManager *window = context.window;
    window->requestResourceDetails();
    window->connectControls(&application);
    context.os->readSettings();
    QDir::setCurrent(applicationDir);

    // Where the window froze goes to the support log.
    startWindowWatchdog(&application);
    window->phase = 1;
    window->step = 0;
    window->runEngine();
    return application.exec();
}
