/*
 * Checks a detached Ed25519 signature over signedText. verify parses the PEM key with
 * readPublicKey, streams the file through SHA-256, builds the text from the name, the build and
 * the digest, and passes it to verifyBytes. A key that is not Ed25519 gives NoKey. The OpenSSL key
 * and context are held in unique_ptrs whose deleters free them on every return path.
 */
#include "download/packagesignature.h"

#include <QCryptographicHash>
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
    // Blank or empty PEM text gives no key without calling OpenSSL.
    if (pem.trimmed().isEmpty())
        return Key();
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return Key();
    Key key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    // The memory BIO is only read from, so it is freed right after parsing, whether or not a key
    // came out of it.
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
    // A zero-length message still gets a non-null pointer.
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

QByteArray PackageSignature::signedText(const QString &fileName, int build, const QByteArray &sha256)
{
    // For "a.tar" and build 97 this gives "QZM-PACKAGE-1\na.tar\n97\n" followed by 64 lowercase
    // hex digits and "\n".
    return QByteArrayLiteral("QZM-PACKAGE-1\n") + fileName.toUtf8() + '\n' + QByteArray::number(build) + '\n'
        + sha256.toHex() + '\n';
}

PackageSignature::Result PackageSignature::verify(const QString &filePath, const QString &fileName, int build,
    const QByteArray &signature, const QByteArray &publicKeyPem)
{
    const Key key = readPublicKey(publicKeyPem);
    if (!key)
        return NoKey;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Unreadable;
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    // addData fails on a read error, and the atEnd check catches a short read, so a partly read
    // file is reported as Unreadable rather than Invalid.
    if (!sha256.addData(&file) || !file.atEnd())
        return Unreadable;
    const QByteArray text = signedText(fileName, build, sha256.result());
    return verifyBytes(reinterpret_cast<const unsigned char *>(text.constData()), text.size(), signature, key);
}
