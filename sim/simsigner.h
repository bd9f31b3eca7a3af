#pragma once

#include <QByteArray>
#include <QString>

typedef struct evp_pkey_st EVP_PKEY;

// Ed25519 key pair of the download host: signs the manager package.
class SimSigner
{
public:
    SimSigner();
    ~SimSigner();
    SimSigner(const SimSigner &) = delete;
    SimSigner &operator=(const SimSigner &) = delete;

    // A fresh key pair.
    bool generate(QString *error);
    // A PEM private key (PKCS#8 "PRIVATE KEY"), which must be an Ed25519 key.
    bool loadPrivateKeyPem(const QByteArray &pem, QString *error);

    bool isValid() const { return m_key != nullptr; }
    QByteArray publicKeyPem() const;
    // The raw 64-byte signature of the whole message; empty on failure.
    QByteArray sign(const QByteArray &message) const;
    // Checks a raw signature against a PEM public key.
    static bool verify(const QByteArray &message, const QByteArray &signature,
                       const QByteArray &publicKeyPem);

private:
    EVP_PKEY *m_key = nullptr;
};
