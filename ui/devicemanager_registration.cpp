// The registration page, its checks, the country list and the account links.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "device/devicezu.h"
#include "server/adminserver.h"
#include "ui_devicemanager.h"

#include <QCryptographicHash>
#include <QDomNode>
#include <QUrlQuery>

namespace {

// A page below a site: the site's scheme, host, port and path, then path.
QUrl pageUrl(const QUrl &site, const QString &path, const QString &query = QString())
{
    // Copies the site URL so its scheme, host and port carry over. The slash keeps the site's path
    // and the page apart: a site path "/shop" with page "news/" gives "/shop/news/", where plain
    // joining would give "/shopnews/".
    QUrl url = site;
    QString basePath = url.path();
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    url.setPath(basePath + path);
    // An empty query clears any query the site URL carried, and the fragment is always dropped, so
    // only the given query reaches the page.
    url.setQuery(query.isEmpty() ? QString() : query);
    url.setFragment(QString());
    return url;
}

const ServiceSettings &settings()
{
    // Used when the context holds no settings, so callers always get a reference; every URL then
    // comes from a default-constructed ServiceSettings.
    static const ServiceSettings defaults;
    return appContext().settings ? *appContext().settings : defaults;
}

bool isPortalRole(int role)
{
    // Accounts with one of these roles are sent by linkToSite to the internal portal page through
    // linkToAccount(1), not to the identification page.
    return role == 1 || role == 2 || role == 9 || role == 12;
}

} // namespace

void DeviceManager::enregistrement()
{
    showRegistrationPage();
}

void DeviceManager::showRegistrationPage()
{
    displayMessage(tr("Votre appareil doit être enregistré pour pouvoir vous abonner. Vous bénéficierez\n")
                   + tr("alors des services communiquants et des mises à jour du programme et de la cartographie.\n ")
                   + tr("A l'issue de l'enregistrement, vous serez redirigé sur votre compte pour vous abonner.\n "));
    showPage(ui->page_enregistrement);
    // validationEnregistrement returns to this position when the sponsor check fails.
    workflow.moveTo(6, 9);
}

void DeviceManager::validationEnregistrement()
{
    if (userActionBlocked())
        return;
    displayMessage(QString());
    // The missing-credentials message is shown at once, but the return waits until the date is
    // checked, so a bad or future date still gets its own message after it.
    const bool incomplete = ui->edit_identifier->text().isEmpty() || ui->edit_password->text().isEmpty();
    if (incomplete)
        displayMessage(tr("Vous devez saisir votre identifiant et votre mot de passe"), 2);
    // A date still being typed is no date.
    const QDate acquisition = ui->dateEdit_acquistionDate->date();
    if (!acquisition.isValid() || !ui->dateEdit_acquistionDate->hasAcceptableInput()) {
        displayMessage(tr("Date d'acquisition invalide"), 2);
        return;
    }
    // Only a date after today is refused; today's date passes.
    if (acquisition > currentDate()) {
        displayMessage(tr("Date d'acquisition doit être inférieure à la date du jour"), 2);
        return;
    }
    if (incomplete)
        return;

    AppContext &context = appContext();
    context.device->sponsorId = ui->edit_parrain->text();
    // With no sponsor the engine moves on directly; with one, registrationMode 2 marks the
    // request, and the answer to customerInfos chooses the next position.
    if (context.device->sponsorId.isEmpty()) {
        workflow.moveTo(4, 700);
        runEngine();
        return;
    }
    // The sponsor's answer leads to 4/700, or to a message and 6/9.
    account.registrationMode = 2;
    context.adminServer->customerInfos();
}

void DeviceManager::sendRegistration()
{
    AppContext &context = appContext();
    // Sent as two-digit month, two-digit day, then four-digit year, whatever the date editor's
    // display format is.
    const QString acquisitionDate = ui->dateEdit_acquistionDate->date().toString(QStringLiteral("MM/dd/yyyy"));
    context.device->deviceName = ui->edit_deviceName->text();
    account.accountLogin = ui->edit_identifier->text();
    account.accountPassword = ui->edit_password->text();
    // The id is the item data set by populateCountries, 1 for the fallback entry.
    const int countryId = ui->combo_country->currentData().toInt();
    context.adminServer->registerDevice(account.accountLogin, account.accountPassword, context.device->deviceId, acquisitionDate,
                                        ui->edit_acquisitionplace->text(), countryId, context.device->deviceName);
}

void DeviceManager::populateCountries(const QList<Country> &countries)
{
    ui->combo_country->clear();
    // An empty list from the services still leaves one entry, so sendRegistration always has a
    // country id to send.
    if (countries.isEmpty()) {
        ui->combo_country->addItem(QStringLiteral("France"), 1);
        return;
    }
    for (const Country &country : countries)
        ui->combo_country->addItem(country.name, country.id);
    ui->combo_country->setCurrentIndex(0);
}

void DeviceManager::linkToAccount(int mode)
{
    // Any other mode opens nothing.
    if (mode != 0 && mode != 1)
        return;
    // The password enters the signature only; the page gets the digest, never the password.
    const QString signature = accountSignature();
    // Both modes send the user id and the signature as repeated Arg parameters; only the third Arg
    // (2 or 1) and the page path differ.
    const QString query = mode == 0 ? QStringLiteral("Arg=%1&Arg=%2&Arg=2").arg(account.userId).arg(signature)
                                    : QStringLiteral("Arg=%1&Arg=%2&Arg=1").arg(account.userId).arg(signature);
    openUrl(pageUrl(settings().portalUrl,
                    mode == 0 ? QStringLiteral("people/wa/r/quorvel_main") : QStringLiteral("people/wa/r/internal_portal"),
                    query));
}

void DeviceManager::linkToSite()
{
    // Other roles open the identification page twice, first with lang=en and then with no query.
    if (isPortalRole(account.accountRole)) {
        linkToAccount(1);
        return;
    }
    const QString page = QStringLiteral("portail/identification.php");
    openUrl(pageUrl(settings().portalUrl, page, QStringLiteral("lang=en")));
    openUrl(pageUrl(settings().portalUrl, page));
}

void DeviceManager::linkToFirmwareUpdates()
{
    openUrl(pageUrl(settings().siteUrl, QStringLiteral("news/")));
}

QUrl DeviceManager::readerPageUrl() const
{
    return pageUrl(settings().readerUrl, QStringLiteral("fr/reader"));
}

void DeviceManager::downloadReader()
{
    if (userActionBlocked())
        return;
    // When openUrl reports failure, the message names the address; the engine moves to 5/260 in
    // both cases.
    if (!openUrl(readerPageUrl())) {
        // No browser: the owner can still type the address elsewhere.
        MessagesManager *messages = appContext().messages;
        messages->clear();
        messages->leftAligned = true;
        messages->kind = 1;
        messages->text = tr("Aucun navigateur n'a pu ouvrir la page de téléchargement du lecteur PDF.\n"
                            "Vous pouvez la consulter à l'adresse ")
            + readerPageUrl().toString();
        messages->display();
    }
    workflow.moveTo(5, 260);
    runEngine();
}

QString DeviceManager::accountSignature() const
{
    // One pass over the template: nothing in the values is taken for a placeholder.
    const QString signed_ = settings().portalSignatureTemplate.arg(
        currentDate().toString(QStringLiteral("yyMMdd")), QString::number(account.userId), account.accountPassword);
    // The template is filled with the date as yyMMdd, the user id and the password, and the result
    // is the MD5 of its UTF-8 bytes as 32 lowercase hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(signed_.toUtf8(), QCryptographicHash::Md5).toHex());
}
