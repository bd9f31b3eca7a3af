// Sending requests, and the single handler that checks and dispatches every answer.
#include "server/adminserver.h"

#include "app/account.h"
#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/servicesettings.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "server/domlookup.h"
#include "server/soaptransport.h"

namespace {

// The value of an element by the same rule as every other look-up: its first child when
// that is text, otherwise empty.
QString valueOf(const QDomNode &element)
{
    // A null element, an empty one or one whose first child is an element all give an empty
    // string.
    const QDomNode first = element.firstChild();
    return first.isText() ? first.nodeValue() : QString();
}

QUrl endpointBase(const QUrl &configured)
{
    QUrl url;
    url.setScheme(configured.scheme().isEmpty() ? QStringLiteral("http") : configured.scheme());
    url.setHost(configured.host());
    url.setPort(configured.port(configured.scheme() == QLatin1String("https") ? 443 : 80));
    return url;
}

} // namespace

AdminServer::AdminServer(QObject *parent)
    : QObject(parent)
    , m_transport(new SoapTransport(this))
{
    // Defaults stand in when the context has no settings; they are read only during the
    // constructor.
    const ServiceSettings defaults;
    const ServiceSettings *settings = appContext().settings ? appContext().settings : &defaults;
    deviceServicesUrl = endpointBase(settings->deviceServicesUrl);
    deviceServicesUrl.setPath(QStringLiteral("/people/ws/r/deviceservices"));
    commonServicesUrl = endpointBase(settings->commonServicesUrl);
    commonServicesUrl.setPath(QStringLiteral("/people/ws/r/commonservices"));
    serviceNamespace = settings->serviceNamespace;
    m_transport->setTransferTimeout(settings->transferTimeoutMs);
    m_transport->setMaxResponseSize(settings->maxAnswerBytes);
    connect(m_transport, &SoapTransport::responseReady, this, &AdminServer::checkResponse);
}

AdminServer::~AdminServer() = default;

SoapMessage AdminServer::newMessage(const QString &method) const
{
    return SoapMessage(method, serviceNamespace);
}

QUrl AdminServer::endpointFor(int id) const
{
    QString path;
    // Ids other than these two groups get an empty path, so their URL's path is "/"; setPath below
    // replaces the path set in the constructor.
    if (id == CustomerInfosRequest || id == RoqMovementRequest)
        path = commonServicesPath;
    else if ((id >= PushCallRequest && id <= SendOnePoiRequest) || id == GetPoisRequest)
        path = deviceServicesPath;
    QUrl url = id == CustomerInfosRequest || id == RoqMovementRequest ? commonServicesUrl : deviceServicesUrl;
    url.setPath(QLatin1Char('/') + path);
    return url;
}

bool AdminServer::mustWait(bool exclusive) const
{
    // An exclusive request goes alone; the first request after it waits for its answer.
    if (exclusive)
        return m_inFlight > 0;
    return exclusivePending && m_inFlight > 0;
}

void AdminServer::switchRequest(SoapRequestId id, const SoapMessage &message, bool exclusive)
{
    qDebug("switchrequest %d", int(id));
    // Counted when queued and decremented in checkResponse once the answer is handled.
    ++soaprequests;
    const WaitingRequest request{id, message, exclusive};
    // A request also queues behind any already waiting, so requests are sent in the order they
    // were made.
    if (!m_waiting.isEmpty() || mustWait(exclusive)) {
        // Sent from checkResponse once the requests in flight are answered.
        m_waiting.append(request);
        return;
    }
    send(request);
}

void AdminServer::send(const WaitingRequest &request)
{
    // exclusivePending describes only the last request sent.
    exclusivePending = request.exclusive;
    ++m_inFlight;
    m_transport->submit(endpointFor(request.id), request.message, int(request.id));
}

void AdminServer::sendWaitingRequests()
{
    // Sends from the front until one must wait, keeping order.
    while (!m_waiting.isEmpty() && !mustWait(m_waiting.first().exclusive))
        send(m_waiting.takeFirst());
}

void AdminServer::showCurrentMessage()
{
    if (MessagesManager *messages = appContext().messages)
        messages->display();
}

int AdminServer::languageId()
{
    const Account *account = appContext().account;
    // 2 is used when no account is loaded.
    return account ? account->languageId : 2;
}

void AdminServer::setPosition(int phase, int step)
{
    if (Workflow *workflow = appContext().workflow)
        workflow->moveTo(phase, step);
}

void AdminServer::checkResponse(const SoapResponse &response, int requestId)
{
    Q_UNUSED(requestId)
    AppContext &context = appContext();
    MessagesManager *messages = context.messages;
    // The failure flag and the messages are reset for every answer, before looking at it.
    lastResponseFailed = false;
    messages->clear();

    if (response.isFault()) {
        // The round trip through Latin-1 turns characters outside it into question marks.
        const QString faultString = QString::fromLatin1(response.faultString().toLatin1());
        if (faultString.contains(QLatin1String("Network transport Error"), Qt::CaseInsensitive)
            || faultString.contains(QLatin1String("Xml parse error"), Qt::CaseInsensitive)) {
            messages->text = tr("Problème de connexion au serveur ou dans le traitement de la requete.\n"
                                "Vérifiez la connexion au réseau.\nSi besoin, désactivez votre antivirus \n"
                                " et votre pare-feu (firewall)");
            if (context.device)
                context.device->status = QStringLiteral("!");
        } else {
            messages->text = faultString;
        }
        setPosition(6, 7);
        messages->kind = 3;
        messages->display();
        lastResponseFailed = true;
    } else {
        responseDocument = response.document();
        const QString service = elementValue(responseDocument, QStringLiteral("service"));
        const QDomElement error = firstElement(responseDocument, QStringLiteral("error"));
        const QDomElement code = error.firstChildElement();
        // The error element's children are read in order as code, text, comments and detail; the
        // answer counts as failed only when the code element has children.
        if (!code.isNull()) {
            if (code.hasChildNodes())
                lastResponseFailed = true;
            const QDomElement text = code.nextSiblingElement();
            const QDomElement comments = text.nextSiblingElement();
            messages->code = valueOf(code);
            messages->text = valueOf(text);
            messages->comments = valueOf(comments);
            messages->detail = valueOf(comments.nextSiblingElement());
        }

        if (lastResponseFailed) {
            // The code's part before the first underscore: "INTERNAL_X" gives "INTERNAL".
            if (messages->code.section(QLatin1Char('_'), 0, 0) == QLatin1String("INTERNAL")) {
                setPosition(6, 7);
                messages->kind = 3;
            }
            // Failed answers of five services still reach their parser, flagged by true; any other
            // failure only shows the message.
            if (service == QLatin1String("getCertificate"))
                parseCertificate();
            else if (service == QLatin1String("getDeviceStatusAndType"))
                parseDeviceStatus(true);
            else if (service == QLatin1String("customerInfos"))
                parseCustomerInfos(true);
            else if (service == QLatin1String("registerDevice"))
                parseRegistration(true);
            else if (service == QLatin1String("roqMovement"))
                parseRoqMovement(true);
            else
                showCurrentMessage();
        } else if (service == QLatin1String("getDeviceStatusAndType")) {
            parseDeviceStatus(false);
        } else if (service == QLatin1String("registerDevice")) {
            parseRegistration(false);
        } else if (service == QLatin1String("getCountries")) {
            parseCountries();
        } else if (service == QLatin1String("getResourceInfo")) {
            parseResourceInfo();
        } else if (service == QLatin1String("getResourceDetail")) {
            parseResourceDetail();
        } else if (service == QLatin1String("getCertificate")) {
            parseCertificate();
        } else if (service == QLatin1String("customerInfos")) {
            parseCustomerInfos(false);
        } else if (service == QLatin1String("roqMovement")) {
            parseRoqMovement(false);
        } else if (service == QLatin1String("getPois")) {
            parsePois();
        }
    }

    // Only after the answer is handled do the counters drop, the waiting requests go out and the
    // workflow is told to continue.
    --m_inFlight;
    --soaprequests;
    sendWaitingRequests();
    if (context.workflow)
        emit context.workflow->continueRequested();
}
