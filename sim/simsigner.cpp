/*
 * Holds one Ed25519 key as an OpenSSL EVP_PKEY that the object owns and frees in its destructor.
 * generate and loadPrivateKeyPem both replace that key, publicKeyPem exports its public half, and
 * sign makes a raw signature with it. verify is static and needs only a PEM public key, so a
 * checker can work from publicKeyPem output without the private key. The local deleters let
 * unique_ptr free each temporary OpenSSL handle on every early return.
 */
#include "simsigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct CtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};

} // namespace

SimSigner::SimSigner() = default;

SimSigner::~SimSigner()
{
    EVP_PKEY_free(m_key);
}

bool SimSigner::generate(QString *error)
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key) {
        *error = QStringLiteral("cannot generate an Ed25519 key");
        return false;
    }
    // The old key is freed only once the new one exists, so a failed call leaves the previous key
    // usable.
    EVP_PKEY_free(m_key);
    m_key = key;
    return true;
}

bool SimSigner::loadPrivateKeyPem(const QByteArray &pem, QString *error)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key) {
        *error = QStringLiteral("not a PEM private key");
        return false;
    }
    // PEM_read_bio_PrivateKey also accepts other algorithms, such as RSA. Those keys are refused
    // and freed here, because key is not held by a smart pointer.
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        *error = QStringLiteral("the private key is not an Ed25519 key");
        return false;
    }
    EVP_PKEY_free(m_key);
    m_key = key;
    return true;
}

QByteArray SimSigner::publicKeyPem() const
{
    if (!m_key)
        return QByteArray();
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), m_key) != 1)
        return QByteArray();
    char *data = nullptr;
    // data points into the BIO's own buffer; the QByteArray copies it before bio frees that buffer
    // on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

QByteArray SimSigner::sign(const QByteArray &message) const
{
    if (!m_key)
        return QByteArray();
    std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest argument is null.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key) != 1)
        return QByteArray();
    // 64 bytes is the Ed25519 signature size. EVP_DigestSign writes back the length it used, and
    // the resize below trims the array to it.
    size_t length = 64;
    QByteArray signature(int(length), Qt::Uninitialized);
    // Ed25519 signs the whole message in one call: it has no streaming mode.
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()))
        != 1)
        return QByteArray();
    signature.resize(int(length));
    return signature;
}

bool SimSigner::verify(const QByteArray &message, const QByteArray &signature,
                       const QByteArray &publicKeyPem)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                                                  : nullptr);
    std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    // Unreadable PEM, a failed allocation or a failed init all answer false, the same as a bad
    // signature.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
        == 1;
}
