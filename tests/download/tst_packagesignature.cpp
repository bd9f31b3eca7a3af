// The check of a manager package against the maker's key: only an Ed25519 signature, by the
// configured key, of the text naming exactly this file name, this build and these bytes passes.
#include "download/packagesignature.h"
#include "simsigner.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A public key of another kind (EC P-256), to show that only Ed25519 keys are taken.
QByteArray ecPublicKeyPem()
{
    // EVP_PKEY_Q_keygen makes a fresh P-256 key pair on every call, so two calls return different
    // PEM texts; only the public half is written out below.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    // BIO_get_mem_data only points data at the memory BIO's own buffer, so the bytes must be
    // copied out before BIO_free releases it.
    const long length = BIO_get_mem_data(bio, &data);
    // The QByteArray copies the length bytes, so the PEM text outlives the BIO and key freed next.
    const QByteArray pem(data, int(length));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

// The text the maker signs, written out here as the release tooling writes it.
QByteArray releaseText(const QString &fileName, int build, const QByteArray &bytes)
{
    // Four newline-terminated lines: the header word, the file name in UTF-8, the build in decimal
    // and the lowercase hex SHA-256 of the bytes. For build 97 and an empty file the third line is
    // "97" and the fourth is 64 hex digits. A change to any line changes the signed text, which
    // the Invalid rows rely on.
    return "QZM-PACKAGE-1\n" + fileName.toUtf8() + "\n" + QByteArray::number(build) + "\n"
        + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n";
}

// verify() writes the file as QuorvelZuManager_97.exe but passes this name, and the maker's row
// still expects Valid: the name in the signed text comes from the offer, not from the path.
const QString offeredName = QStringLiteral("QuorvelZuManager.exe");
constexpr int offeredBuild = 97;

} // namespace

class TestPackageSignature : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void usableKeys_data();
    void usableKeys();
    void missingFileIsUnreadable();

private:
    // m_maker signs the release texts and supplies the configured public key; m_other is a second
    // key pair whose signatures must fail against m_maker's key.
    SimSigner m_maker;
    SimSigner m_other;
    QTemporaryDir m_folder;
};

void TestPackageSignature::initTestCase()
{
    QString error;
    // Both key pairs are made once for all rows; a failure stops the whole test case with the
    // signer's error text.
    QVERIFY2(m_maker.generate(&error), qPrintable(error));
    QVERIFY2(m_other.generate(&error), qPrintable(error));
    QVERIFY(m_folder.isValid());
}

void TestPackageSignature::verify_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");

    // 23 bytes of prefix plus 300000 filler bytes, 300023 in all; index 150000 lies in the filler,
    // so the tampered copy keeps the length and differs in one byte.
    const QByteArray package = QByteArray("MZ package of build 97 ") + QByteArray(300000, '\x5a');
    QByteArray tampered = package;
    tampered[150000] = '\x5b';
    const QByteArray signature = m_maker.sign(releaseText(offeredName, offeredBuild, package));
    const QByteArray key = m_maker.publicKeyPem();
    QByteArray flipped = signature;
    // Flips the lowest bit of byte 10: the length stays that of a real signature, so only the
    // content is wrong.
    flipped[10] = char(flipped[10] ^ 0x01);

    QTest::newRow("signed by the maker") << package << signature << key << int(PackageSignature::Valid);
    QTest::newRow("empty file signed by the maker")
        << QByteArray() << m_maker.sign(releaseText(offeredName, offeredBuild, QByteArray())) << key
        << int(PackageSignature::Valid);
    QTest::newRow("one byte of the package changed") << tampered << signature << key << int(PackageSignature::Invalid);
    // An older package the maker once signed, announced as a newer build: a downgrade.
    QTest::newRow("signed for another build")
        << package << m_maker.sign(releaseText(offeredName, 96, package)) << key << int(PackageSignature::Invalid);
    QTest::newRow("signed under another name")
        << package << m_maker.sign(releaseText(QStringLiteral("QuorvelZuManager.dmg"), offeredBuild, package)) << key
        << int(PackageSignature::Invalid);
    // The maker's key over the raw package without the release text must not pass, so a signature
    // of some other text never stands in for one of this text.
    QTest::newRow("signature of the bytes alone")
        << package << m_maker.sign(package) << key << int(PackageSignature::Invalid);
    QTest::newRow("one bit of the signature changed") << package << flipped << key << int(PackageSignature::Invalid);
    QTest::newRow("signed by another key")
        << package << m_other.sign(releaseText(offeredName, offeredBuild, package)) << key
        << int(PackageSignature::Invalid);
    // These rows keep the maker's own signature but change its length (63, 65 or 0 bytes) or its
    // encoding (hex text of twice the length), and each must be rejected.
    QTest::newRow("signature one byte short") << package << signature.left(63) << key << int(PackageSignature::Invalid);
    QTest::newRow("signature one byte too long")
        << package << signature + QByteArray(1, '\0') << key << int(PackageSignature::Invalid);
    QTest::newRow("empty signature") << package << QByteArray() << key << int(PackageSignature::Invalid);
    QTest::newRow("signature as hexadecimal text")
        << package << signature.toHex() << key << int(PackageSignature::Invalid);
    // Without a usable key the result is NoKey, distinct from Invalid, even though the signature
    // is the maker's.
    QTest::newRow("no key") << package << signature << QByteArray() << int(PackageSignature::NoKey);
    QTest::newRow("key of another kind") << package << signature << ecPublicKeyPem() << int(PackageSignature::NoKey);
}

void TestPackageSignature::verify()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, key);
    QFETCH(int, expected);

    const QString path = m_folder.filePath(QStringLiteral("QuorvelZuManager_97.exe"));
    QFile file(path);
    // Truncate matters because every row rewrites the same path: without it the empty-file row
    // would keep the bytes of the longer row before it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(fileBytes), fileBytes.size());
    file.close();

    QCOMPARE(int(PackageSignature::verify(path, offeredName, offeredBuild, signature, key)), expected);
}

void TestPackageSignature::usableKeys_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("usable");

    const QByteArray pem = m_maker.publicKeyPem();
    QTest::newRow("Ed25519 public key") << pem << true;
    QTest::newRow("same key with Windows line ends") << QByteArray(pem).replace("\n", "\r\n") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank") << QByteArray(" \n") << false;
    // The second line of the PEM, which holds only base64 text without the BEGIN and END lines;
    // value() gives an empty array if the line is missing.
    QTest::newRow("base64 body without the PEM lines") << pem.split('\n').value(1) << false;
    // Correct PEM armour around a body that these rows expect not to parse as a key.
    QTest::newRow("PEM lines around garbage")
        << QByteArray("-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n") << false;
    QTest::newRow("EC public key") << ecPublicKeyPem() << false;
}

void TestPackageSignature::usableKeys()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, usable);
    QCOMPARE(PackageSignature::isUsableKey(key), usable);
}

void TestPackageSignature::missingFileIsUnreadable()
{
    const QByteArray package("package");
    // Signature and key would pass for these bytes; only the file is absent, and that must give
    // Unreadable rather than Invalid.
    QCOMPARE(int(PackageSignature::verify(m_folder.filePath(QStringLiteral("absent.exe")), offeredName, offeredBuild,
                 m_maker.sign(releaseText(offeredName, offeredBuild, package)), m_maker.publicKeyPem())),
        int(PackageSignature::Unreadable));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPackageSignature)
#include "tst_packagesignature.moc"
