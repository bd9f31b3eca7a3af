#pragma once

#include <QByteArray>
#include <QString>

// Checks that a downloaded manager package comes from the maker: a detached Ed25519
// signature of the whole file, verified against the public key of the installation.
class PackageSignature
{
public:
    enum Result {
        Valid,
        NoKey, // no key configured, or the text is not an Ed25519 public key
        Invalid, // the signature does not match the file, or is not a signature at all
        Unreadable, // the file cannot be read
    };

    // True when publicKeyPem holds an Ed25519 public key in PEM form.
    static bool isUsableKey(const QByteArray &publicKeyPem);
    static Result verify(const QString &filePath, const QByteArray &signature, const QByteArray &publicKeyPem);
};
