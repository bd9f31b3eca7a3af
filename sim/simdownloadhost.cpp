/*
 * Resolves a request path to a body source and a content type. The preparation file is checked
 * first, then each scenario resource in turn: its whole package, the manager package's signature,
 * or one numbered part. Certificate PDFs under /certificates/ are tried last; each id is rendered
 * once into a cache that clear() empties.
 */
#include "simdownloadhost.h"

#include "simbuffersource.h"
#include "simcertificatepdf.h"
#include "simpackagestore.h"
#include "simrangesource.h"
#include "simscenario.h"
#include "simservicehandler.h"

#include <QRegularExpression>
#include <QUrl>

SimDownloadHost::SimDownloadHost(const SimScenario *state, SimPackageStore *packages)
    : m_state(state), m_packages(packages)
{
}

QString SimDownloadHost::hostPath(const SimResource &resource, const QString &baseUrl)
{
    // Kept as written: clients join host_url, "/" and the rest as they are.
    return QUrl(SimServiceHandler::resolveBase(resource.hostUrl, baseUrl)).path();
}

SimDownloadHost::File SimDownloadHost::find(const QString &path, const QString &baseUrl)
{
    static const QByteArray octets("application/octet-stream");
    if (path == appStopPath())
        return File{ SimPackageStore::appStop(m_state->appStopSize), octets };

    for (const SimResource &resource : m_state->resources) {
        // The trailing slash keeps a resource hosted at /a from matching paths under /ab.
        const QString base = hostPath(resource, baseUrl) + QLatin1Char('/');
        if (!path.startsWith(base))
            continue;
        const QString rest = path.mid(base.size());
        if (rest == resource.fileName)
            return File{ m_packages->generator(resource), octets };
        if (resource.name == QLatin1String("qzm") && rest == resource.fileName + QLatin1String(".sig")) {
            const QByteArray signature = m_packages->signature(resource);
            // An empty signature falls through, so the path may still match a part, or nothing.
            if (!signature.isEmpty())
                return File{ std::make_shared<SimBufferSource>(signature), octets };
        }
        if (resource.partSize > 0 && rest.startsWith(resource.location + QLatin1Char('/'))) {
            const File part = findPart(resource, rest.mid(resource.location.size() + 1));
            if (part.body)
                return part;
        }
    }

    static const QRegularExpression certificate(QStringLiteral("^/certificates/(\\d+)\\.pdf$"));
    const QRegularExpressionMatch m = certificate.match(path);
    if (m.hasMatch()) {
        const int id = m.captured(1).toInt();
        for (const SimDevice &device : m_state->devices) {
            // Certificate ids of zero or below never match, even when a device carries that id.
            if (device.certificateId != id || id <= 0)
                continue;
            // An empty render is cached too, so without a GUI application the PDF is not drawn
            // again and the path answers nothing.
            if (!m_pdfs.contains(id))
                m_pdfs.insert(id, SimCertificatePdf::render(id, device.imei, device.deviceName));
            if (m_pdfs.value(id).isEmpty())
                break;
            return File{ std::make_shared<SimBufferSource>(m_pdfs.value(id)), "application/pdf" };
        }
    }
    return File();
}

SimDownloadHost::File SimDownloadHost::findPart(const SimResource &resource, const QString &name)
{
    static const QRegularExpression partName(QStringLiteral("^part(\\d+)$"));
    const QRegularExpressionMatch m = partName.match(name);
    if (!m.hasMatch())
        return File();
    const int index = m.captured(1).toInt();
    // Parts are numbered with at least two digits: part00 … part99, part100.
    if (m.captured(1) != QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')))
        return File();
    if (index >= resource.partCount())
        return File();
    // Each part covers partSize bytes from index × partSize, and the last part only what is left:
    // a 250-byte package in parts of 100 gives part02 as bytes 200 to 249.
    const qint64 offset = qint64(index) * resource.partSize;
    const qint64 length = qMin(resource.partSize, resource.size - offset);
    return File{ std::make_shared<SimRangeSource>(m_packages->generator(resource), offset, length),
                 "application/octet-stream" };
}
