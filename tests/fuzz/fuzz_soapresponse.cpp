// Service answers as they come off the network: whatever the body, fromReply() gives either
// a fault without a document or an answer with one, and never takes a non-200 status or an
// oversized body for an answer.
#include "server/soapresponse.h"

#include <QNetworkReply>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_soapresponse: %s\n", what);
        std::abort();
    }
}

void requireConsistent(const SoapResponse &response, const QByteArray &body, int httpStatus)
{
    require(response.httpStatus() == httpStatus, "status not kept");
    require(response.body() == body, "body not kept");
    // Only an answer carries a document.
    require(response.document().documentElement().isNull() == response.isFault(),
            "document and fault disagree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    const SoapResponse ok = SoapResponse::fromReply(body, 200, QNetworkReply::NoError, QString());
    requireConsistent(ok, body, 200);

    const SoapResponse serverError = SoapResponse::fromReply(
        body, 500, QNetworkReply::InternalServerError, QStringLiteral("Internal Server Error"));
    requireConsistent(serverError, body, 500);
    require(serverError.isFault(), "status 500 taken for an answer");

    const SoapResponse notFound = SoapResponse::fromReply(body, 404, QNetworkReply::NoError, QString());
    require(notFound.isFault(), "status 404 taken for an answer");

    // A SOAP fault says the same whatever the status that came with it.
    if (ok.isFault() && serverError.faultString() != ok.faultString())
        require(serverError.faultString().startsWith(QLatin1String("Network transport error (")),
                "fault text depends on the status");

    // The size limit is inclusive, and a body over it is never read.
    const SoapResponse atLimit = SoapResponse::fromReply(body, 200, QNetworkReply::NoError,
                                                         QString(), body.size());
    require(atLimit.isFault() == ok.isFault() && atLimit.faultString() == ok.faultString(),
            "limit equal to the size changes the outcome");
    if (!body.isEmpty()) {
        const SoapResponse overLimit = SoapResponse::fromReply(
            body, 200, QNetworkReply::NoError, QString(), body.size() - 1);
        require(overLimit.isFault() && overLimit.faultString().contains(QLatin1String("too large")),
                "body over the limit was read");
    }
    return 0;
}
