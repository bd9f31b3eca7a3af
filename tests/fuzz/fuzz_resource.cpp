// Service descriptors of a package (GetResourceDetail_lang / GetResourceInfo answers) as they
// come off the network: whatever the answer, reading it never crashes, the download address is
// built from the host and the name or location read, and a file name taken for installable
// never leads out of the folder it is joined to.
#include "download/resource.h"
#include "server/soapresponse.h"

#include <QDir>
#include <QNetworkReply>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_resource: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const SoapResponse response = SoapResponse::fromReply(body, 200, QNetworkReply::NoError, QString());
    if (response.isFault())
        return 0;

    Resource resource(QStringLiteral("program"));
    resource.parseResource(response.document());
    const QString expectedUrl = resource.host_url + QLatin1Char('/')
                                + (resource.part_size != 0 ? resource.location : resource.file_name);
    require(resource.downloadUrl == expectedUrl, "download address not made of the descriptor");
    require(resource.md5.size() <= body.size(), "digest longer than the answer");

    // Read twice, the same answer gives the same descriptor.
    Resource again(QStringLiteral("program"));
    again.parseResource(response.document());
    again.parseResource(response.document());
    require(again.downloadUrl == resource.downloadUrl && again.size == resource.size
                && again.part_size == resource.part_size && again.md5 == resource.md5,
            "descriptor depends on what was read before");

    if (resource.hasSafeFileName()) {
        const QString folder = QStringLiteral("/data/quorvel");
        const QString joined = QDir::cleanPath(QDir(folder).filePath(resource.file_name));
        require(joined.startsWith(folder + QLatin1Char('/')), "installable name leaves its folder");
        require(!resource.file_name.contains(QLatin1Char('\0')), "installable name holds a NUL");
    }
    return 0;
}
