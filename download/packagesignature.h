#pragma once

#include <QByteArray>
#include <QString>

// Checks that a downloaded manager package comes from the maker: a detached Ed25519
// signature, verified against the public key of the installation, over a text that binds
// the package's name, its build and its bytes:
//   "QZM-PACKAGE-1\n" <file_name> "\n" <build in decimal> "\n" <lowercase hex SHA-256> "\n"
// A package signed for another build or under another name does not verify.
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
    // The text that is signed for a package offered as fileName and build with these bytes'
    // SHA-256 digest (raw, 32 bytes).
    static QByteArray signedText(const QString &fileName, int build, const QByteArray &sha256);
    // Verifies the package at filePath, offered by the services as fileName and build.
    static Result verify(const QString &filePath, const QString &fileName, int build, const QByteArray &signature,
        const QByteArray &publicKeyPem);
};
