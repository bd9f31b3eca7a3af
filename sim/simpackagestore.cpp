#include "simpackagestore.h"

#include "simsigner.h"

QString SimPackageStore::key(const SimResource &resource)
{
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
    const QString k = key(resource);
    auto it = m_signatures.constFind(k);
    if (it != m_signatures.constEnd())
        return it.value();
    const QByteArray signature = m_signer ? m_signer->sign(bytes(resource)) : QByteArray();
    if (!signature.isEmpty())
        m_signatures.insert(k, signature);
    return signature;
}

QByteArray SimPackageStore::bytes(const SimResource &resource) const
{
    return generator(resource)->read(0, resource.size);
}

std::shared_ptr<const SimPackageGenerator> SimPackageStore::appStop(qint64 size)
{
    return std::make_shared<SimPackageGenerator>(SimPackageGenerator::seedFor(QStringLiteral("Cx_e_appstop.tar")),
                                                 size);
}

void SimPackageStore::clear()
{
    m_md5.clear();
    m_signatures.clear();
}
