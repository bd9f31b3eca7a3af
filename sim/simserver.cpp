/*
 * Serves every request that reaches the local HTTP server, sending SOAP paths through the request
 * checks and SimServiceHandler and all other paths to the download host, then writes one
 * SimRequestRecord per request to the log and emits it. Before answering, the request's path and
 * method are matched against the fault rules: the first rule that replaces the answer supplies the
 * response in place of the real one, and every matched rule then sets delays, rates and size
 * changes on whatever response results. The scenario, package store, service handler and download
 * host share one SimScenario. Loading a scenario or a signing key clears what the package store
 * and download host hold, so nothing derived from the old state is served.
 */
#include "simserver.h"

#include "simdownloadhost.h"
#include "simfaultrules.h"
#include "simgarbagesource.h"
#include "simhttpserver.h"
#include "simmethodcatalog.h"
#include "simpackagestore.h"
#include "simrequestlog.h"
#include "simscenario.h"
#include "simservicehandler.h"
#include "simsigner.h"
#include "simsoapanswerwriter.h"
#include "simsoaprequestchecker.h"
#include "simsoaprequestreader.h"
#include "simvolumemaker.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

const QByteArray kXml("text/xml; charset=utf-8");

// WrongMd5 rules are let through only for these two calls, because they are the calls whose
// answers carry an "md5" field.
bool isDescriptorMethod(const QString &method)
{
    return method == QLatin1String("GetResourceDetail_lang") || method == QLatin1String("GetResourceInfo");
}

// The answer that a fault replacing the whole answer gives.
SimHttpResponse replacement(const SimFault &fault, const QString &soapMethod, const QString &serviceNamespace)
{
    // Builds the response from the fault's value: a status code, a fault string, a service error
    // code, a garbage length, or nothing for Hang.
    switch (fault.kind) {
    case SimFault::HttpStatus:
        // The same value serves as the status code and, as text, in the plain body.
        return SimHttpResponse::bytes(fault.value.toInt(), "text/plain; charset=utf-8",
                                      "simulated HTTP status " + fault.value.toLatin1() + '\n');
    case SimFault::SoapFault:
        // An empty value falls back to a generic message, so the fault string is never empty.
        return SimHttpResponse::bytes(
            500, kXml,
            SimSoapAnswerWriter::fault(QStringLiteral("SOAP-ENV:Server"),
                                       fault.value.isEmpty() ? QStringLiteral("Simulated server fault")
                                                             : fault.value));
    case SimFault::NotXml:
        // The body is deliberately malformed, although the content type says XML.
        return SimHttpResponse::bytes(200, kXml, "This is not XML & never was <\n");
    case SimFault::NotEnvelope:
        // Well-formed markup but no SOAP envelope, for testing how envelope checks behave.
        return SimHttpResponse::bytes(200, kXml,
                                      "<html><body><p>Service temporarily unavailable</p></body></html>");
    // A normal 200 SOAP answer whose error fields carry the fault's value as the code. The service
    // name comes from the catalog, or falls back to the method name when it is not listed.
    case SimFault::ServiceError: {
        SimSoapAnswer answer;
        answer.method = soapMethod;
        const SimMethodCatalog::Method *method = SimMethodCatalog::find(soapMethod);
        answer.service = method ? method->serviceName : soapMethod;
        answer.setError(fault.value, QStringLiteral("Erreur simulée"), QStringLiteral("code %1").arg(fault.value));
        return SimHttpResponse::bytes(200, kXml, SimSoapAnswerWriter::answer(answer, serviceNamespace));
    }
    case SimFault::Garbage: {
        SimHttpResponse r;
        r.contentType = kXml;
        // The body is produced on demand by SimGarbageSource, with the length taken from the
        // fault's value.
        r.body = std::make_shared<SimGarbageSource>(fault.value.toLongLong());
        r.unannounced = true;
        return r;
    }
    case SimFault::Hang: {
        SimHttpResponse r;
        // Only the hang flag is set, so handle() logs this response with status 0.
        r.hang = true;
        return r;
    }
    // Reached only when a kind that replaces the answer is not handled above; the response is left
    // default-constructed.
    default:
        return SimHttpResponse();
    }
}

// Every matched rule is logged, including the one that replaced the answer. Each shaping kind sets
// one response field, so when two rules of the same kind match, the later one in the list wins.
void shape(const QList<SimFault> &faults, SimHttpResponse *response, SimRequestRecord *record)
{
    for (const SimFault &fault : faults) {
        record->faults.append(fault.toRule());
        if (fault.kind == SimFault::Delay)
            response->delayMs = fault.value.toInt();
        else if (fault.kind == SimFault::SlowRate)
            response->bytesPerSecond = fault.value.toLongLong();
        else if (fault.kind == SimFault::Cut)
            response->cutAfter = fault.value.toLongLong();
        else if (fault.kind == SimFault::Short)
            response->shortenTo = fault.value.toLongLong();
        else if (fault.kind == SimFault::Long)
            response->extraBytes = fault.value.toLongLong();
        else if (fault.kind == SimFault::Stall)
            response->stallAfter = fault.value.toLongLong();
    }
}

// The first replacing rule in list order wins. The returned pointer points into the caller's list,
// so it is valid only while that list lives.
const SimFault *replacingFault(const QList<SimFault> &faults)
{
    for (const SimFault &fault : faults) {
        if (fault.replacesAnswer())
            return &fault;
    }
    return nullptr;
}

} // namespace

// Members are built in declaration order, so the signer exists before the package store that gets
// its pointer, and the state and store exist before the handler and download host. m_http is a
// QObject child whose callback calls handle().
SimServer::SimServer(QObject *parent)
    : QObject(parent),
      m_state(std::make_unique<SimScenario>()),
      m_signer(std::make_unique<SimSigner>()),
      m_packages(std::make_unique<SimPackageStore>(m_signer.get())),
      m_services(std::make_unique<SimServiceHandler>(m_state.get(), m_packages.get())),
      m_downloads(std::make_unique<SimDownloadHost>(m_state.get(), m_packages.get())),
      m_log(std::make_unique<SimRequestLog>()),
      m_faults(std::make_unique<SimFaultRules>()),
      m_http(new SimHttpServer([this](const SimHttpRequest &r) { return handle(r); }, this))
{
    // A failure here only warns, and the default-constructed SimScenario stays in place.
    if (!applyScenario(SimScenario::builtInDefaultJson()))
        qWarning("qzm-sim: the built-in scenario does not load: %s", qPrintable(m_error));
    // The result is not checked; a failure only leaves its text in m_error.
    m_signer->generate(&m_error);
}

SimServer::~SimServer()
{
    // The unique_ptr members are destroyed before the QObject base deletes the child m_http, so
    // the server is closed here while the components that handle() uses still exist.
    m_http->close();
}

bool SimServer::start(quint16 port)
{
    return m_http->listen(port, &m_error);
}

void SimServer::stop()
{
    m_http->close();
}

bool SimServer::isListening() const
{
    return m_http->isListening();
}

quint16 SimServer::port() const
{
    return m_http->port();
}

QString SimServer::base() const
{
    // "{base}" in the scenario is replaced by this when answers are built, so the URLs follow the
    // port actually in use.
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl SimServer::baseUrl() const
{
    return QUrl(base());
}

bool SimServer::applyScenario(const QByteArray &json)
{
    // The state is loaded first: on failure nothing else is cleared, and caches and faults stay
    // matched to the unchanged state.
    if (!m_state->loadJson(json, &m_error))
        return false;
    m_packages->clear();
    m_downloads->clear();
    // Rules added through addFault() are dropped; only the faults of the new scenario remain.
    m_faults->clear();
    for (const SimFault &fault : m_state->faults)
        m_faults->add(fault);
    return true;
}

bool SimServer::loadScenario(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the scenario %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!applyScenario(file.readAll())) {
        // Prefixes the file path, e.g. "scn.json: " followed by the loader's message.
        m_error = path + QStringLiteral(": ") + m_error;
        return false;
    }
    return true;
}

bool SimServer::loadScenarioJson(const QByteArray &json)
{
    return applyScenario(json);
}

bool SimServer::loadSigningKey(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the key %1: %2").arg(pemPath, file.errorString());
        return false;
    }
    return setSigningKeyPem(file.readAll());
}

bool SimServer::setSigningKeyPem(const QByteArray &pem)
{
    if (!m_signer->loadPrivateKeyPem(pem, &m_error))
        return false;
    // The store was built around the signer, so anything it holds from the previous key is
    // dropped.
    m_packages->clear();
    return true;
}

QByteArray SimServer::publicKeyPem() const
{
    return m_signer->publicKeyPem();
}

void SimServer::addFault(const SimFault &fault)
{
    m_faults->add(fault);
}

bool SimServer::addFault(const QString &rule)
{
    SimFault fault;
    if (!SimFault::parse(rule, &fault, &m_error))
        return false;
    m_faults->add(fault);
    return true;
}

void SimServer::clearFaults()
{
    m_faults->clear();
}

QList<SimFault> SimServer::faults() const
{
    return m_faults->faults();
}

bool SimServer::setLogFile(const QString &path)
{
    return m_log->setFile(path, &m_error);
}

QList<SimRequestRecord> SimServer::requestLog() const
{
    return m_log->records();
}

void SimServer::clearLog()
{
    m_log->clear();
}

SimScenario &SimServer::state()
{
    return *m_state;
}

const SimScenario &SimServer::state() const
{
    return *m_state;
}

SimDevice SimServer::device(const QString &imei) const
{
    const SimDevice *d = m_state->deviceByImei(imei);
    // An unknown IMEI gives a default-constructed SimDevice rather than an error.
    return d ? *d : SimDevice();
}

QList<SimPoi> SimServer::devicePois(const QString &imei) const
{
    return device(imei).pois;
}

QList<SimBuildReport> SimServer::buildReports() const
{
    return m_state->buildReports;
}

QList<SimMovement> SimServer::movements() const
{
    return m_state->movements;
}

QByteArray SimServer::packageBytes(const QString &letter, const QString &name) const
{
    const SimResource *r = m_state->resource(letter, name);
    return r ? m_packages->bytes(*r) : QByteArray();
}

QByteArray SimServer::packageMd5(const QString &letter, const QString &name) const
{
    const SimResource *r = m_state->resource(letter, name);
    return r ? m_packages->md5Hex(*r) : QByteArray();
}

QByteArray SimServer::packageSignature(const QString &letter) const
{
    // The signature always comes from the "qzm" resource of the given type letter.
    const SimResource *r = m_state->resource(letter, QStringLiteral("qzm"));
    return r ? m_packages->signature(*r) : QByteArray();
}

QByteArray SimServer::appStopBytes() const
{
    // Reads the whole app-stop body, from offset 0 to the scenario's size.
    return SimPackageStore::appStop(m_state->appStopSize)->read(0, m_state->appStopSize);
}

QUrl SimServer::packageUrl(const QString &letter, const QString &name) const
{
    const SimResource *r = m_state->resource(letter, name);
    if (!r)
        return QUrl();
    return QUrl(SimServiceHandler::resolveBase(r->hostUrl, base()) + QLatin1Char('/') + r->fileName);
}

QUrl SimServer::partUrl(const QString &letter, const QString &name, int index) const
{
    const SimResource *r = m_state->resource(letter, name);
    if (!r)
        return QUrl();
    // The index is padded to two digits: 3 gives ".../part03", 12 gives ".../part12", and 100
    // stays "part100".
    return QUrl(SimServiceHandler::resolveBase(r->hostUrl, base()) + QLatin1Char('/') + r->location
                + QStringLiteral("/part%1").arg(index, 2, 10, QLatin1Char('0')));
}

bool SimServer::makeVolume(const QString &dir, const QString &imei, QString *error) const
{
    QString problem;
    const bool ok = SimVolumeMaker::make(dir, *m_state, imei, &problem);
    // The message is copied only when the caller passed a pointer.
    if (error)
        *error = problem;
    return ok;
}

SimHttpResponse SimServer::handle(const SimHttpRequest &request)
{
    SimRequestRecord record;
    record.time = QDateTime::currentDateTime();
    record.path = request.path;
    record.httpMethod = request.method;
    // Only the path decides between SOAP and download handling; the HTTP method is checked later
    // by each handler.
    SimHttpResponse response = SimMethodCatalog::isSoapPath(request.path)
        ? handleSoap(request, &record)
        : handleDownload(request, &record);
    // A hung response never sends a status, so it is logged as 0.
    record.status = response.hang ? 0 : response.status;
    m_log->append(record);
    emit requestLogged(record);
    return response;
}

SimHttpResponse SimServer::handleSoap(const SimHttpRequest &request, SimRequestRecord *record)
{
    SimSoapRequest call;
    // The body is read even when the HTTP check fails, so the record still gets the method and
    // arguments. The first problem found is kept, in this order: HTTP, then XML, then the call
    // itself.
    QString problem = SimSoapRequestChecker::checkHttp(request);
    QString xmlProblem;
    SimSoapRequestReader reader(request.body);
    const bool read = reader.read(&call, &xmlProblem);
    record->soapMethod = call.method;
    record->arguments = call.arguments;
    if (problem.isEmpty() && !read)
        problem = xmlProblem;
    if (problem.isEmpty())
        problem = SimSoapRequestChecker::checkCall(call, request.path, m_state->serviceNamespace);
    if (!problem.isEmpty()) {
        record->rejection = problem;
        // Rejected calls get a client SOAP fault, and no fault rules are looked up for them.
        return SimHttpResponse::bytes(500, kXml, SimSoapAnswerWriter::fault(QStringLiteral("SOAP-ENV:Client"), problem));
    }

    // The predicate keeps WrongMd5 rules from matching calls whose answers have no md5 field.
    const QList<SimFault> faults = m_faults->take(request.path, call.method, [&](const SimFault &f) {
        return f.kind != SimFault::WrongMd5 || isDescriptorMethod(call.method);
    });
    SimHttpResponse response;
    // When a rule replaces the answer, the service handler is not called, so the call changes no
    // state.
    if (const SimFault *fault = replacingFault(faults)) {
        response = replacement(*fault, call.method, m_state->serviceNamespace);
    } else {
        SimSoapAnswer answer = m_services->handle(call, base());
        for (const SimFault &f : faults) {
            // Answers that carry an error are skipped. Each further matching WrongMd5 rule hashes
            // the value already replaced.
            if (f.kind == SimFault::WrongMd5 && !answer.hasError) {
                // Another well-formed digest, so only the comparison can tell.
                const QByteArray real = answer.field(QStringLiteral("md5")).toLatin1();
                // The MD5 of the real hex text with "wrong" appended gives another 32-character
                // hex digest.
                const QByteArray wrong = QCryptographicHash::hash(QByteArray(real + "wrong"), QCryptographicHash::Md5).toHex();
                answer.replace(QStringLiteral("md5"), QString::fromLatin1(wrong));
            }
        }
        response = SimHttpResponse::bytes(200, kXml, SimSoapAnswerWriter::answer(answer, m_state->serviceNamespace));
    }
    // Shaping comes last, so delays and size changes apply to replaced and real answers alike.
    shape(faults, &response, record);
    return response;
}

SimHttpResponse SimServer::handleDownload(const SimHttpRequest &request, SimRequestRecord *record)
{
    // Non-GET requests are rejected before any fault rule is looked up.
    if (request.method != QLatin1String("GET")) {
        record->rejection = QStringLiteral("the download host answers GET only");
        return SimHttpResponse::bytes(405, "text/plain; charset=utf-8", "GET only\n");
    }
    // ServiceError and WrongMd5 need a SOAP answer, so they never match a download.
    const QList<SimFault> faults = m_faults->take(request.path, QString(), [](const SimFault &f) {
        return f.kind != SimFault::ServiceError && f.kind != SimFault::WrongMd5;
    });
    SimHttpResponse response;
    if (const SimFault *fault = replacingFault(faults)) {
        response = replacement(*fault, QString(), m_state->serviceNamespace);
    } else {
        const SimDownloadHost::File file = m_downloads->find(request.path, base());
        // A null body means the host has nothing at this path.
        if (file.body) {
            response.status = 200;
            response.contentType = file.contentType;
            response.body = file.body;
        } else {
            record->rejection = QStringLiteral("nothing at this path");
            response = SimHttpResponse::bytes(404, "text/plain; charset=utf-8", "not found\n");
        }
    }
    shape(faults, &response, record);
    return response;
}
