// The download host serves each package whole and in numbered parts that
// add up to the descriptor's size and MD5, the preparation file, the manager
// package's signature and the certificate documents.
#include "download/packagesignature.h"
#include "simscenario.h"
#include "simserver.h"
#include "simtestclient.h"

#include <QCryptographicHash>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace SimTest;

namespace {

// Checks a raw Ed25519 signature with OpenSSL directly, not through the simulator.
bool ed25519Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicPem)
{
    // A PEM that does not parse into a public key makes the check fail, with nothing left to free
    // but the BIO.
    BIO *bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null digest in init and the one-shot
    // EVP_DigestVerify over the whole message; only a return of 1 counts as valid. The && keeps
    // verify from running after a failed init.
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
            == 1;
    // Context and key are freed on both outcomes once the key has been parsed.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// The private key in PEM form; the key is freed.
QByteArray privatePemOf(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // Written without a cipher, so the PEM is unencrypted.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The QByteArray copies from the BIO's buffer here, before BIO_free releases it.
    const QByteArray pem(data, int(length));
    BIO_free(bio);
    // Takes ownership of the key passed in, so callers pass a freshly generated one.
    EVP_PKEY_free(key);
    return pem;
}

QByteArray ed25519PrivatePem()
{
    // A new random Ed25519 key on each call, used to test a key supplied from outside.
    return privatePemOf(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
}

} // namespace

// One simulator serves the whole run; it is started once, and the scenario and log are reset
// before every test.
class TestSimDownload : public QObject
{
    Q_OBJECT

    SimServer m_server;
    QNetworkAccessManager m_nam;

    // Joined as text so the path is kept verbatim after the base URL's own path.
    QUrl url(const QString &path) const { return QUrl(m_server.baseUrl().toString() + path); }
    Reply descriptor(const QString &name, const QString &letter)
    {
        // The descriptor answer carries host_url, size, part_size, location, md5, file_name and
        // build_number, which the tests read back with text.
        return post(m_nam, url(deviceServices()),
            envelope(QStringLiteral("GetResourceDetail_lang"), resourceDetailArguments(name, letter)));
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start(0)); }

    // Every test starts from the built-in scenario with an empty log, so one test's scenario
    // changes cannot leak into the next.
    void init()
    {
        QVERIFY(m_server.loadScenarioJson(SimScenario::builtInDefaultJson()));
        m_server.clearLog();
    }

    void partsMatchTheDescriptor_data()
    {
        // Rows with an empty scenario keep the default one loaded by init; the other rows replace
        // it.
        QTest::addColumn<QByteArray>("scenario"); // empty: the default one
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("Zu program") << QByteArray() << "program" << "p";
        QTest::newRow("Zu map") << QByteArray() << "geo_map" << "p";
        QTest::newRow("PELKO program") << QByteArray() << "program" << "x";
        QTest::newRow("PELKO map") << QByteArray() << "geo_map" << "x";
        // 3000 / 1000 gives exactly three parts, so the last part is full size.
        QTest::newRow("size a multiple of the part size")
            << QByteArray(R"({"resources":{"p":{"program":{"file_name":"Cx_u_1.tar","size":3000,"part_size":1000,"location":"a/b"}}}})")
            << "program" << "p";
        // A package smaller than the part size is one part of 10 bytes.
        QTest::newRow("a single short part")
            << QByteArray(R"({"resources":{"p":{"program":{"file_name":"Cx_u_1.tar","size":10,"part_size":1000,"location":"a"}}}})")
            << "program" << "p";
        // 1015 bytes at 10 per part gives 102 parts, part00 to part101, the last 5 bytes long.
        // Because host_url ends in a slash, the part URLs built below contain two slashes in a
        // row, and the server must still serve them.
        QTest::newRow("more than a hundred parts, host with a trailing slash")
            << QByteArray(R"({"resources":{"p":{"geo_map":{"file_name":"FR-9-p.stm","size":1015,"part_size":10,"location":"m","host_url":"{base}/dl/"}}}})")
            << "geo_map" << "p";
    }

    void partsMatchTheDescriptor()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, name);
        QFETCH(QString, letter);
        if (!scenario.isEmpty())
            QVERIFY2(m_server.loadScenarioJson(scenario), qPrintable(m_server.errorString()));

        const Reply answer = descriptor(name, letter);
        const QString hostUrl = text(answer.body, QStringLiteral("host_url"));
        const qint64 size = text(answer.body, QStringLiteral("size")).toLongLong();
        const qint64 partSize = text(answer.body, QStringLiteral("part_size")).toLongLong();
        const QString location = text(answer.body, QStringLiteral("location"));
        const QString md5 = text(answer.body, QStringLiteral("md5"));
        // host_url must lead back to this server, or the part downloads would go elsewhere.
        QVERIFY(hostUrl.startsWith(m_server.baseUrl().toString()));
        QVERIFY(size > 0 && partSize > 0);

        // Ceiling division: (1015 + 9) / 10 = 102, (3000 + 999) / 1000 = 3, (10 + 999) / 1000 = 1.
        const int parts = int((size + partSize - 1) / partSize);
        QByteArray whole;
        for (int i = 0; i < parts; ++i) {
            // Zero-padded to at least two digits: 5 becomes part05, 101 stays part101.
            const QString partUrl = QStringLiteral("%1/%2/part%3").arg(hostUrl, location).arg(i, 2, 10, QLatin1Char('0'));
            const Reply part = get(m_nam, QUrl(partUrl));
            QCOMPARE(part.status, 200);
            QCOMPARE(part.error, QNetworkReply::NoError);
            // The server announces each part's exact length.
            QCOMPARE(part.contentLength, qint64(part.body.size()));
            // Every part but the last is partSize long; the last holds the rest: 1015 - 10 * 101 =
            // 5, and 3000 - 1000 * 2 = 1000.
            QCOMPARE(qint64(part.body.size()), i < parts - 1 ? partSize : size - partSize * (parts - 1));
            whole += part.body;
        }
        QCOMPARE(qint64(whole.size()), size);
        // toHex is lowercase, so the descriptor's md5 must be lowercase hex of the joined parts.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Md5).toHex()), md5);

        // The same bytes in one piece, and through the in-process API.
        const Reply single = get(m_nam, QUrl(hostUrl + QLatin1Char('/') + text(answer.body, QStringLiteral("file_name"))));
        QCOMPARE(single.body, whole);
        // packageBytes must give the same bytes in process as over HTTP.
        QCOMPARE(m_server.packageBytes(letter, name), whole);

        // No part beyond the last.
        const QString beyond = QStringLiteral("%1/%2/part%3").arg(hostUrl, location).arg(parts, 2, 10, QLatin1Char('0'));
        // Index parts is one past the last: part03 for three parts, part102 for 102.
        QCOMPARE(get(m_nam, QUrl(beyond)).status, 404);
    }

    // For 102 parts, part101 exists, but zero padding only reaches two digits, so part001 and
    // part0 are not names of any part.
    void partNamesNeedTwoDigits_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("status");
        QTest::newRow("part00") << "part00" << 200;
        QTest::newRow("part101") << "part101" << 200;
        QTest::newRow("part0") << "part0" << 404;
        QTest::newRow("part001") << "part001" << 404;
        QTest::newRow("part-1") << "part-1" << 404;
        QTest::newRow("PART00") << "PART00" << 404;
        QTest::newRow("part00 with a suffix") << "part00.bin" << 404;
    }

    void partNamesNeedTwoDigits()
    {
        QFETCH(QString, part);
        QFETCH(int, status);
        QVERIFY(m_server.loadScenarioJson(
            R"({"resources":{"p":{"geo_map":{"file_name":"FR-9-p.stm","size":1015,"part_size":10,"location":"m"}}}})"));
        // No host_url is given in this scenario, and the part is fetched from under /downloads/
        // and the location.
        QCOMPARE(get(m_nam, url(QStringLiteral("/downloads/m/") + part)).status, status);
    }

    void wholeFileResourceHasNoParts()
    {
        const Reply answer = descriptor(QStringLiteral("qzm"), QStringLiteral("p"));
        // A part_size of 0 marks a package that is fetched only as one file, by its own name.
        QCOMPARE(text(answer.body, QStringLiteral("part_size")), QStringLiteral("0"));
        const Reply whole = get(m_nam, QUrl(text(answer.body, QStringLiteral("host_url")) + QStringLiteral("/QuorvelZuManager.exe")));
        QCOMPARE(whole.status, 200);
        QCOMPARE(qint64(whole.body.size()), text(answer.body, QStringLiteral("size")).toLongLong());
        QCOMPARE(QCryptographicHash::hash(whole.body, QCryptographicHash::Md5).toHex(),
                 text(answer.body, QStringLiteral("md5")).toLatin1());
    }

    void preparationFileAtTheRoot()
    {
        const Reply reply = get(m_nam, url(QStringLiteral("/Cx_e_appstop.tar")));
        QCOMPARE(reply.status, 200);
        // The preparation file is 10240 bytes and is served at the root only; the same name under
        // /downloads gives 404.
        QCOMPARE(reply.body.size(), 10240);
        QCOMPARE(reply.body, m_server.appStopBytes());
        QCOMPARE(get(m_nam, url(QStringLiteral("/downloads/Cx_e_appstop.tar"))).status, 404);
    }

    void managerPackageSignature_data()
    {
        QTest::addColumn<bool>("ownKey");
        QTest::newRow("generated key") << false;
        QTest::newRow("key given as PEM") << true;
    }

    void managerPackageSignature()
    {
        QFETCH(bool, ownKey);
        // The key is replaced before publicPem is read, so the public key below matches the
        // signing key.
        if (ownKey)
            QVERIFY2(m_server.setSigningKeyPem(ed25519PrivatePem()), qPrintable(m_server.errorString()));
        const QByteArray publicPem = m_server.publicKeyPem();
        QVERIFY(publicPem.startsWith("-----BEGIN PUBLIC KEY-----"));

        const QString host = m_server.baseUrl().toString() + QStringLiteral("/downloads/");
        const Reply package = get(m_nam, QUrl(host + QStringLiteral("QuorvelZuManager.exe")));
        const Reply signature = get(m_nam, QUrl(host + QStringLiteral("QuorvelZuManager.exe.sig")));
        QCOMPARE(signature.status, 200);
        // A raw Ed25519 signature is always 64 bytes.
        QCOMPARE(signature.body.size(), 64);
        QCOMPARE(signature.body, m_server.packageSignature(QStringLiteral("p")));
        // Signed over the release text of the offered name and build and the package's SHA-256.
        const Reply answer = descriptor(QStringLiteral("qzm"), QStringLiteral("p"));
        const int build = text(answer.body, QStringLiteral("build_number")).toInt();
        // The signature covers the text built from the file name, the build from the descriptor
        // and the package's SHA-256, not the package bytes themselves, as the check on the raw
        // bytes shows.
        auto release = [build](const QByteArray &bytes) {
            return PackageSignature::signedText(QStringLiteral("QuorvelZuManager.exe"), build,
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        };
        QVERIFY(ed25519Verify(release(package.body), signature.body, publicPem));
        QVERIFY(!ed25519Verify(package.body, signature.body, publicPem));

        QByteArray tampered = package.body;
        // Flipping the lowest bit of byte 100 changes the SHA-256 and so the signed text, which
        // must then fail.
        tampered[100] = char(tampered.at(100) ^ 1);
        QVERIFY(!ed25519Verify(release(tampered), signature.body, publicPem));
        SimServer other;
        // A second server holds its own key, so its public key must not accept this signature.
        QVERIFY(!ed25519Verify(release(package.body), signature.body, other.publicKeyPem()));

        // Only the manager package is signed.
        QCOMPARE(get(m_nam, QUrl(host + QStringLiteral("Cx_u_230100.tar.sig"))).status, 404);
    }

    void signingKeyMustBeEd25519()
    {
        // An RSA key and text that is no key are both refused, and the public key is still the one
        // from before the attempts.
        const QByteArray rsaPem = privatePemOf(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024)));
        const QByteArray before = m_server.publicKeyPem();
        QVERIFY(!m_server.setSigningKeyPem(rsaPem));
        QVERIFY(!m_server.setSigningKeyPem("not a key"));
        QCOMPARE(m_server.publicKeyPem(), before);
    }

    void certificateDocument()
    {
        // GetCertificate_lang for device 1001, type 15, with empty identifier, name and email; the
        // answer gives the PDF's URL as pdf_url.
        const Reply answer = post(m_nam, url(deviceServices()),
                                  envelope(QStringLiteral("GetCertificate_lang"),
                                           num(QStringLiteral("device_id"), 1001) + num(QStringLiteral("devicetype"), 15)
                                               + str(QStringLiteral("identifier"), QString()) + str(QStringLiteral("name"), QString())
                                               + str(QStringLiteral("email"), QString()) + num(QStringLiteral("lang_id"), 2)));
        const Reply pdf = get(m_nam, QUrl(text(answer.body, QStringLiteral("pdf_url"))));
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF-"));
        // trimmed allows line breaks after the final %%EOF marker.
        QVERIFY(pdf.body.trimmed().endsWith("%%EOF"));
        // Another certificate is another document.
        const Reply other = get(m_nam, url(QStringLiteral("/certificates/5003.pdf")));
        QVERIFY(other.body.startsWith("%PDF-"));
        QVERIFY(other.body != pdf.body);
        // Certificate numbers absent from the scenario, 0 included, give 404.
        QCOMPARE(get(m_nam, url(QStringLiteral("/certificates/4242.pdf"))).status, 404);
        QCOMPARE(get(m_nam, url(QStringLiteral("/certificates/0.pdf"))).status, 404);
    }

    void bytesDependOnTheScenarioOnly()
    {
        // The md5 depends only on the scenario: a fresh server on the default scenario gives the
        // same value, while letter x gives a different one.
        const QByteArray md5 = m_server.packageMd5(QStringLiteral("p"), QStringLiteral("program"));
        SimServer second;
        QCOMPARE(second.packageMd5(QStringLiteral("p"), QStringLiteral("program")), md5);
        QVERIFY(second.packageMd5(QStringLiteral("x"), QStringLiteral("program")) != md5);
        // Two packages with the same size and seed but different letters and file names must hold
        // identical bytes.
        QVERIFY(m_server.loadScenarioJson(
            R"({"resources":{"p":{"program":{"file_name":"Cx_u_1.tar","size":64,"seed":7}},
                             "x":{"program":{"file_name":"Cx_u_2.tar","size":64,"seed":7}}}})"));
        QCOMPARE(m_server.packageBytes(QStringLiteral("p"), QStringLiteral("program")),
                 m_server.packageBytes(QStringLiteral("x"), QStringLiteral("program")));
    }

    void largePackageIsStreamed()
    {
        // 64 MB served part by part: a part far in the file holds the
        // package's bytes at that offset.
        QVERIFY(m_server.loadScenarioJson(
            R"({"resources":{"p":{"program":{"file_name":"Cx_u_9.tar","size":67108864,"part_size":4194304,"location":"big"}}}})"));
        // 67108864 / 4194304 = 16 parts, so index 15 is the last, starting at byte 15 * 4194304 =
        // 62914560.
        const Reply last = get(m_nam, m_server.partUrl(QStringLiteral("p"), QStringLiteral("program"), 15));
        QCOMPARE(last.body.size(), 4194304);
        // MD5s of the part and of the in-process bytes from that offset are compared, rather than
        // the 4 MB buffers themselves.
        QCOMPARE(QCryptographicHash::hash(last.body, QCryptographicHash::Md5),
                 QCryptographicHash::hash(m_server.packageBytes(QStringLiteral("p"), QStringLiteral("program")).mid(15 * 4194304),
                                          QCryptographicHash::Md5));
    }
};

QTEST_MAIN(TestSimDownload)
#include "tst_simdownload.moc"
