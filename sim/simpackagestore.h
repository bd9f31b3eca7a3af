#pragma once

#include "simpackagegenerator.h"
#include "simresource.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class SimSigner;

// The generated packages of a scenario, with their MD5 digests and the
// manager package's signature, each computed once and kept.
class SimPackageStore
{
public:
    explicit SimPackageStore(const SimSigner *signer) : m_signer(signer) { }

    std::shared_ptr<const SimPackageGenerator> generator(const SimResource &resource) const;
    QByteArray md5Hex(const SimResource &resource);
    // Signs the package as offered (name, build and the SHA-256 of its bytes);
    // the package is built in memory for this one call, so it is meant for the
    // manager package, which is small.
    QByteArray signature(const SimResource &resource);
    // "QZM-PACKAGE-1\n" file name "\n" build "\n" lowercase hex SHA-256 "\n".
    QByteArray signedText(const SimResource &resource) const;
    QByteArray bytes(const SimResource &resource) const;

    // The preparation file "Cx_e_appstop.tar".
    static std::shared_ptr<const SimPackageGenerator> appStop(qint64 size);

    // Forget everything (a new scenario or a new key).
    void clear();

private:
    static QString key(const SimResource &resource);

    const SimSigner *m_signer;
    QHash<QString, QByteArray> m_md5;
    QHash<QString, QByteArray> m_signatures;
};
