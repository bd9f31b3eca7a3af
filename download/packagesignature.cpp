#include "download/packagesignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// The length of an Ed25519 signature; anything else is refused before OpenSSL sees it.
constexpr int signatureLength = 64;

struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

Key readPublicKey(const QByteArray &pem)
{
    if (pem.trimmed().isEmpty())
        return Key();
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return Key();
    Key key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

PackageSignature::Result verifyBytes(
    const unsigned char *message, qint64 length, const QByteArray &signature, const Key &key)
{
    if (signature.size() != signatureLength)
        return PackageSignature::Invalid;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 hashes internally: no digest is named, and the message is given in one piece.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return PackageSignature::Invalid;
    static const unsigned char empty = 0;
    const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
        size_t(signature.size()), length > 0 ? message : &empty, size_t(length));
    return verdict == 1 ? PackageSignature::Valid : PackageSignature::Invalid;
}

} // namespace

bool PackageSignature::isUsableKey(const QByteArray &publicKeyPem)
{
    return readPublicKey(publicKeyPem) != nullptr;
}

PackageSignature::Result PackageSignature::verify(
    const QString &filePath, const QByteArray &signature, const QByteArray &publicKeyPem)
{
    const Key key = readPublicKey(publicKeyPem);
    if (!key)
        return NoKey;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Unreadable;
    const qint64 length = file.size();
    if (length == 0)
        return verifyBytes(nullptr, 0, signature, key);
    // The whole package is signed at once: map it rather than copy it into memory.
    if (uchar *mapped = file.map(0, length)) {
        const Result result = verifyBytes(mapped, length, signature, key);
        file.unmap(mapped);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != length)
        return Unreadable;
    return verifyBytes(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), signature, key);
}
