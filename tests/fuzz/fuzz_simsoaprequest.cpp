// The simulator's reader of SOAP request bodies: any bytes are read, or refused with a
// reason, without fault.
#include "simsoaprequestreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    SimSoapRequest request;
    QString error;
    SimSoapRequestReader reader(body);
    const bool read = reader.read(&request, &error);
    if (!read && error.isEmpty()) {
        std::fprintf(stderr, "fuzz_simsoaprequest: refused without a reason\n");
        std::abort();
    }
    request.value(QStringLiteral("device_id"));
    return 0;
}
