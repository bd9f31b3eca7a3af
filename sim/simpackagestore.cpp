/*
 * Builds package generators from a scenario's resources and caches the results that are costly to
 * compute again: each MD5 digest keyed by the values that decide the bytes, and each signature
 * keyed by the exact text signed. The signed text joins the offered file name, build and the
 * SHA-256 of the whole package, built in memory. clear() drops both caches, which callers need
 * after changing the scenario or the signer.
 */
#include "simpackagestore.h"

#include "simsigner.h"

#include <QCryptographicHash>

QString SimPackageStore::key(const SimResource &resource)
{
    // The multi-argument arg fills %1 and %2 at once; seed and size fill %3 and %4. Seed and size
    // alone decide the generated bytes.
    return QStringLiteral("%1/%2/%3/%4").arg(resource.letter, resource.name)
        .arg(resource.seed)
        .arg(resource.size);
}

std::shared_ptr<const SimPackageGenerator> SimPackageStore::generator(const SimResource &resource) const
{
    return std::make_shared<SimPackageGenerator>(resource.seed, resource.size);
}

QByteArray SimPackageStore::md5Hex(const SimResource &resource)
{
    const QString k = key(resource);
    auto it = m_md5.constFind(k);
    if (it != m_md5.constEnd())
        return it.value();
    const QByteArray digest = generator(resource)->md5Hex();
    m_md5.insert(k, digest);
    return digest;
}

QByteArray SimPackageStore::signature(const SimResource &resource)
{
    // The signature binds the offered name and build to the bytes.
    const QByteArray text = signedText(resource);
    const QString k = QString::fromUtf8(text);
    auto it = m_signatures.constFind(k);
    // An empty signature, from a missing signer or a failed sign, is not cached, so a later call
    // tries again.
    if (it != m_signatures.constEnd())
        return it.value();
    const QByteArray signature = m_signer ? m_signer->sign(text) : QByteArray();
    if (!signature.isEmpty())
        m_signatures.insert(k, signature);
    return signature;
}

QByteArray SimPackageStore::signedText(const SimResource &resource) const
{
    const QByteArray digest = QCryptographicHash::hash(bytes(resource), QCryptographicHash::Sha256);
    // The signed name and build fall back to the real ones when unset, an empty name or a build of
    // 0, letting a scenario sign values different from those offered.
    const QString name = resource.signedFileName.isEmpty() ? resource.fileName : resource.signedFileName;
    const int build = resource.signedBuild != 0 ? resource.signedBuild : resource.build;
    return QByteArrayLiteral("QZM-PACKAGE-1\n") + name.toUtf8() + '\n' + QByteArray::number(build) + '\n'
        + digest.toHex() + '\n';
}

QByteArray SimPackageStore::bytes(const SimResource &resource) const
{
    return generator(resource)->read(0, resource.size);
}

std::shared_ptr<const SimPackageGenerator> SimPackageStore::appStop(qint64 size)
{
    // The seed comes from a fixed name, so these bytes depend on the size alone.
    return std::make_shared<SimPackageGenerator>(SimPackageGenerator::seedFor(QStringLiteral("Cx_e_appstop.tar")),
                                                 size);
}

void SimPackageStore::clear()
{
    m_md5.clear();
    m_signatures.clear();
}
