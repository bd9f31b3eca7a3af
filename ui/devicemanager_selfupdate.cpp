// The manager's own update in the window: the downloaded package is checked (digest and
// the maker's signature) before it is started, and the running manager then quits.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "app/onemanager.h"
#include "app/servicesettings.h"
#include "download/packagesignature.h"
#include "download/resource.h"
#include "ui_devicemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>

namespace {

// An Ed25519 signature is 64 bytes; a longer answer is not a signature and is not read.
constexpr qint64 maxSignatureBytes = 4096;

QByteArray configuredKey()
{
    const ServiceSettings *settings = appContext().settings;
    return settings ? settings->managerPublicKey.toUtf8() : QByteArray();
}

// A file that failed its checks must not stay startable by a double click either.
void removeExecutePermission(const QString &path)
{
#ifndef Q_OS_WIN
    if (QFile::exists(path)) {
        QFile::setPermissions(path,
            QFile::permissions(path)
                & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }
#else
    Q_UNUSED(path);
#endif
}

QString damagedPackageText()
{
    return DeviceManager::tr("La nouvelle version de QuorvelZuManager n'a pas été lancée : le fichier téléchargé "
                             "est endommagé.\nIl est conservé dans %1");
}

// reason is inserted at once; %2, the package's path, is left for refuseNewManager.
QString unverifiedPackageText(const QString &reason)
{
    return DeviceManager::tr("La nouvelle version de QuorvelZuManager n'a pas été lancée : son origine n'a pas pu "
                             "être vérifiée (%1).\nLe fichier téléchargé est conservé dans %2")
        .arg(reason);
}

} // namespace

bool DeviceManager::startDetachedProcess(const QString &program)
{
    return QProcess::startDetached(program, QStringList());
}

void DeviceManager::quitAfterPendingEvents()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool DeviceManager::managerPackageNamed()
{
    if (!appContext().managerResource->downloadFile.fileName().isEmpty())
        return true;
    // The services named a package that cannot be written beside the manager.
    qDebug("new qzm not downloaded: no package name");
    ui->b_nouvelleVersion->setEnabled(false);
    displayMessage(tr("Mise à jour impossible : le fichier proposé par le serveur porte un nom invalide.\n"
                      "Contactez le support au 0 899 555 014"),
        2, false, false);
    return false;
}

void DeviceManager::launchNewManager()
{
    if (checkingNewManager())
        return;
    Resource *package = appContext().managerResource;
    const QString path = package->downloadFile.fileName();
    if (path.isEmpty() || !QFile::exists(path)) {
        checkNewManager(path, false);
        return;
    }
    // The package's digest is read on another thread; the engine waits for it.
    workflow.requestStarted();
    BackgroundWork *work = &m_fileWork;
    m_fileWork.start<bool>(
        this,
        [path, work, md5 = package->md5] {
            const QByteArray digest = Resource::digestOf(path, [work] { return work->stopRequested(); }).md5Hex;
            return !digest.isEmpty() && digest == md5;
        },
        [this, path](bool intact) {
            --workflow.pendingRequest;
            checkNewManager(path, intact);
        });
}

void DeviceManager::checkNewManager(const QString &path, bool intact)
{
    Resource *package = appContext().managerResource;
    QString refusal;
    if (!intact)
        refusal = damagedPackageText();
    else if (!PackageSignature::isUsableKey(configuredKey()))
        refusal = unverifiedPackageText(tr("aucune clé de vérification n'est configurée"));
    if (!refusal.isEmpty()) {
        refuseNewManager(refusal, path);
        workflow.moveTo(6, 0);
        runEngine();
        return;
    }

    // The detached signature lies beside the package on the download host. The engine
    // waits for it like for any download.
    if (!m_signatureNetwork)
        m_signatureNetwork = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(package->host_url + QLatin1Char('/') + package->file_name + QStringLiteral(".sig")));
    if (const ServiceSettings *settings = appContext().settings)
        request.setTransferTimeout(settings->transferTimeoutMs);
    QNetworkReply *reply = m_signatureNetwork->get(request);
    m_signatureReply = reply;
    workflow.requestStarted();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxSignatureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { signatureReceived(reply); });
}

void DeviceManager::signatureReceived(QNetworkReply *reply)
{
    reply->deleteLater();
    m_signatureReply = nullptr;
    const Resource *package = appContext().managerResource;
    const QString path = package->downloadFile.fileName();
    const bool fetched = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    if (!fetched) {
        qDebug("qzm signature not fetched: %s", qPrintable(reply->errorString()));
        refuseNewManager(unverifiedPackageText(tr("signature introuvable")), path);
        workflow.moveTo(6, 0);
        workflow.requestDone();
        return;
    }
    verifySignature(path, reply->read(maxSignatureBytes + 1));
}

void DeviceManager::verifySignature(const QString &path, const QByteArray &signature)
{
    // The signature binds the name and the build the services offered with the bytes, which
    // are read on another thread; the engine still waits (pendingRequest).
    const Resource *package = appContext().managerResource;
    m_fileWork.start<int>(
        this,
        [path, fileName = package->file_name, build = package->build_number, signature, key = configuredKey()] {
            return int(PackageSignature::verify(path, fileName, build, signature, key));
        },
        [this, path](int result) { finishSignatureCheck(result, path); });
}

void DeviceManager::finishSignatureCheck(int result, const QString &path)
{
    switch (result) {
    case PackageSignature::Valid:
        startVerifiedManager(path);
        break;
    case PackageSignature::NoKey:
        refuseNewManager(unverifiedPackageText(tr("aucune clé de vérification n'est configurée")), path);
        break;
    case PackageSignature::Invalid:
        refuseNewManager(unverifiedPackageText(tr("signature invalide")), path);
        break;
    case PackageSignature::Unreadable:
    default:
        refuseNewManager(damagedPackageText(), path);
        break;
    }
    workflow.moveTo(6, 0);
    workflow.requestDone();
}

void DeviceManager::startVerifiedManager(const QString &path)
{
#ifndef Q_OS_WIN
    // A download is not executable; the owner may run it only once it has passed its checks.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
#endif
    // The new manager uses the same data folder: it must find it free when it starts.
    OneManager *oneManager = appContext().oneManager;
    if (oneManager)
        oneManager->release();
    if (startProcess && startProcess(path)) {
        if (quitApplication)
            quitApplication();
        return;
    }
    if (oneManager)
        oneManager->acquire();
    qDebug("new qzm not launched");
    ui->b_nouvelleVersion->setEnabled(false);
    displayMessage(tr("La nouvelle version de QuorvelZuManager n'a pas pu être démarrée.\n"
                      "Le fichier téléchargé est conservé dans %1")
                       .arg(QDir::toNativeSeparators(path)),
        2, false, false);
}

void DeviceManager::refuseNewManager(const QString &text, const QString &path)
{
    qDebug("new qzm not launched");
    ui->b_nouvelleVersion->setEnabled(false);
    removeExecutePermission(path);
    displayMessage(text.arg(QDir::toNativeSeparators(path)), 2, false, false);
}
