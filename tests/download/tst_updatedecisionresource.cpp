// What the update decision starts from: the descriptor read from a resource answer, the
// reset before each detection, the stored state, and the MD5 check of a package.
#include "download/resource.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each slot that has a _data twin runs once per row the twin adds, and QFETCH reads that row's
// columns by name, so the names and types in QFETCH must match the addColumn calls.
class TestUpdateDecisionResource : public QObject
{
    Q_OBJECT

private slots:
    void descriptor_data();
    void descriptor();
    void descriptorReadAgain();
    void resetKeepsTheDescriptor();
    void storedState_data();
    void storedState();
    void md5_data();
    void md5();
};

namespace {

// Wraps the given field elements in a fixed envelope with resource_name "program" and parses the
// result. If parsing fails it only warns and returns the empty document, so a malformed field
// string shows up later as failed comparisons rather than here.
QDomDocument answer(const QString &fields)
{
    QDomDocument document;
    const QString xml = QStringLiteral("<SOAP-ENV:Envelope><SOAP-ENV:Body><ns1:GetResourceDetail_langResponse>"
                                       "<resource_name>program</resource_name>%1"
                                       "</ns1:GetResourceDetail_langResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                            .arg(fields);
    if (!document.setContent(xml))
        qWarning("answer not parsed");
    return document;
}

QString field(const char *name, const QString &value)
{
    // The two-argument arg fills every %1 with the name and %2 with the value, so field("size",
    // "10") gives "<size>10</size>". The value goes in unescaped, so it must not contain markup
    // characters.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value);
}

} // namespace

void TestUpdateDecisionResource::descriptor_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("partSize");
    QTest::addColumn<qint64>("expectedSize");
    QTest::addColumn<qint64>("expectedPartSize");
    QTest::addColumn<QString>("downloadUrl");

    // The expected URL is host_url plus "/" plus file_name when part_size reads as 0, and host_url
    // plus "/" plus location for any other part_size.
    const QString whole = QStringLiteral("http://127.0.0.1:8080/downloads/Cx_u_230100.tar");
    const QString parts = QStringLiteral("http://127.0.0.1:8080/downloads/program/p/230100");
    QTest::newRow("in one piece") << QStringLiteral("2500000") << QStringLiteral("0") << qint64(2500000) << qint64(0)
                                  << whole;
    QTest::newRow("in parts") << QStringLiteral("2500000") << QStringLiteral("1000000") << qint64(2500000)
                              << qint64(1000000) << parts;
    // Sizes are byte counts read as 64-bit numbers (a map may pass 4 GiB); beyond that, and
    // anything not a number, is 0.
    QTest::newRow("size beyond 32 bits") << QStringLiteral("3000000000") << QStringLiteral("0")
                                         << qint64(3000000000LL) << qint64(0) << whole;
    QTest::newRow("size of 4 GiB") << QStringLiteral("4294967296") << QStringLiteral("0") << qint64(4294967296LL)
                                   << qint64(0) << whole;
    // 9223372036854775808 is 2^63, one more than the largest qint64, so the text fails conversion
    // and size reads as 0.
    QTest::newRow("size beyond 64 bits") << QStringLiteral("9223372036854775808") << QStringLiteral("0")
                                         << qint64(0) << qint64(0) << whole;
    // Negative numbers are kept as they are, and a part_size of -1 still counts as nonzero, so the
    // row expects the location URL.
    QTest::newRow("negative size") << QStringLiteral("-5") << QStringLiteral("-1") << qint64(-5) << qint64(-1) << parts;
    // "12ko" is rejected as a whole rather than read as 12, and an empty part_size is also 0,
    // which selects the file_name URL.
    QTest::newRow("not a number") << QStringLiteral("12ko") << QStringLiteral("") << qint64(0) << qint64(0) << whole;
}

void TestUpdateDecisionResource::descriptor()
{
    QFETCH(QString, size);
    QFETCH(QString, partSize);
    QFETCH(qint64, expectedSize);
    QFETCH(qint64, expectedPartSize);
    QFETCH(QString, downloadUrl);

    Resource resource(QStringLiteral("program"));
    // Every row sends the same fields except size and part_size, so only the two sizes and the
    // derived URL differ between rows.
    resource.parseResource(
        answer(field("resource_id", QStringLiteral("-11")) + field("resource_type", QStringLiteral("p"))
            + field("release", QStringLiteral("2.3-0100")) + field("build_number", QStringLiteral("230100"))
            + field("date", QStringLiteral("2012-05-14")) + field("file_name", QStringLiteral("Cx_u_230100.tar"))
            + field("host_url", QStringLiteral("http://127.0.0.1:8080/downloads")) + field("size", size)
            + field("part_size", partSize) + field("location", QStringLiteral("program/p/230100"))
            + field("status", QStringLiteral("1")) + field("md5", QStringLiteral("0123456789abcdef0123456789abcdef"))));

    // resource_id is read as a signed 64-bit number and build_number as an int, while status stays
    // text and md5 stays as raw bytes.
    QCOMPARE(resource.resource_id, qint64(-11));
    QCOMPARE(resource.resource_type, QStringLiteral("p"));
    QCOMPARE(resource.release, QStringLiteral("2.3-0100"));
    QCOMPARE(resource.build_number, 230100);
    QCOMPARE(resource.date, QStringLiteral("2012-05-14"));
    QCOMPARE(resource.file_name, QStringLiteral("Cx_u_230100.tar"));
    QCOMPARE(resource.host_url, QStringLiteral("http://127.0.0.1:8080/downloads"));
    QCOMPARE(resource.size, expectedSize);
    QCOMPARE(resource.part_size, expectedPartSize);
    QCOMPARE(resource.location, QStringLiteral("program/p/230100"));
    QCOMPARE(resource.status, QStringLiteral("1"));
    QCOMPARE(resource.md5, QByteArray("0123456789abcdef0123456789abcdef"));
    // downloadUrl never appears in the answer; it is built from host_url, part_size and either
    // file_name or location.
    QCOMPARE(resource.downloadUrl, downloadUrl);
}

void TestUpdateDecisionResource::descriptorReadAgain()
{
    Resource resource(QStringLiteral("geo_map"));
    resource.parseResource(
        answer(field("file_name", QStringLiteral("FR-1300-x.stm")) + field("size", QStringLiteral("10"))
            + field("md5", QStringLiteral("abc")) + field("build_number", QStringLiteral("1300"))));
    // A later answer overwrites every field; what it lacks becomes empty or 0.
    resource.parseResource(answer(field("release", QStringLiteral("FR-1400"))));
    QCOMPARE(resource.release, QStringLiteral("FR-1400"));
    QCOMPARE(resource.file_name, QString());
    QCOMPARE(resource.size, qint64(0));
    QCOMPARE(resource.build_number, 0);
    QCOMPARE(resource.md5, QByteArray());
    // With host_url and file_name both empty after the second answer, only the joining slash is
    // left, which shows the URL is rebuilt from the new answer and not kept from the first.
    QCOMPARE(resource.downloadUrl, QStringLiteral("/"));
}

void TestUpdateDecisionResource::resetKeepsTheDescriptor()
{
    Resource resource(QStringLiteral("program"));
    resource.file_name = QStringLiteral("Cx_u_230100.tar");
    resource.build_number = 230100;
    resource.installedBuild = 230020;
    resource.installedFileSize = 42;
    resource.installedFileName = QStringLiteral("Cx_u_230020.tar");
    resource.installedVersionText = QStringLiteral("2.3-0020");
    // Every reset target is first set to a value different from its reset value, so each
    // comparison below can only pass if resetResource changed it.
    resource.updateState = CopyPending;
    resource.deviceFile.setFileName(QStringLiteral("/volume/Cx_u_230100.tar"));
    resource.downloadFile.setFileName(QStringLiteral("/data/Cx_u_230100.tar"));
    resource.installedFile.setFileName(QStringLiteral("/volume/Cx_u_230020.tar"));

    resource.resetResource();

    // installedBuild goes back to -1, not 0. The descriptor fields file_name and build_number keep
    // their values, so a reset before detection does not need a new answer.
    QCOMPARE(resource.installedBuild, -1);
    QCOMPARE(resource.installedFileSize, qint64(0));
    QCOMPARE(resource.installedFileName, QString());
    QCOMPARE(resource.installedVersionText, QString());
    QCOMPARE(resource.updateState, int(UpToDate));
    QCOMPARE(resource.deviceFile.fileName(), QString());
    QCOMPARE(resource.downloadFile.fileName(), QString());
    QCOMPARE(resource.installedFile.fileName(), QString());
    QCOMPARE(resource.file_name, QStringLiteral("Cx_u_230100.tar"));
    QCOMPARE(resource.build_number, 230100);
}

void TestUpdateDecisionResource::storedState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");

    // The stored state depends on the name: for "program" a given 7 is stored as 9 while 2 is
    // kept, and "geo_map" and "qzm" keep 7 unchanged.
    QTest::newRow("program on the device waits for activation") << QStringLiteral("program") << 7 << 9;
    QTest::newRow("program requested") << QStringLiteral("program") << 2 << 2;
    QTest::newRow("map on the device") << QStringLiteral("geo_map") << 7 << 7;
    QTest::newRow("manager on the computer") << QStringLiteral("qzm") << 7 << 7;
}

void TestUpdateDecisionResource::storedState()
{
    QFETCH(QString, name);
    QFETCH(int, given);
    QFETCH(int, stored);

    Resource resource(name);
    resource.setUpdateState(given);
    QCOMPARE(resource.updateState, stored);
}

void TestUpdateDecisionResource::md5_data()
{
    QTest::addColumn<QByteArray>("content");
    // "right", "upper" (the right digest in capitals), "other".
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("passes");

    // The 250000 bytes follow the pattern i * 7 truncated to a char, so the content is not uniform
    // and a hash of only part of it would differ.
    QByteArray large;
    for (int i = 0; i < 250000; ++i)
        large.append(char(i * 7));
    // For "right" rows the expected digest is the hex MD5 of the same bytes written to disk. The
    // missing-file row therefore passes only because an unread file gives the digest of empty
    // content.
    QTest::newRow("matching package") << QByteArray("package bytes") << QStringLiteral("right") << true << true;
    QTest::newRow("larger than one block") << large << QStringLiteral("right") << true << true;
    QTest::newRow("other digest") << QByteArray("package bytes") << QStringLiteral("other") << true << false;
    // The comparison is case-sensitive: the services send lowercase digests.
    QTest::newRow("digest in capitals") << QByteArray("package bytes") << QStringLiteral("upper") << true << false;
    // A file that cannot be read is hashed as empty.
    QTest::newRow("missing file, empty digest") << QByteArray() << QStringLiteral("right") << false << true;
}

void TestUpdateDecisionResource::md5()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(bool, exists);
    QFETCH(bool, passes);

    // The temporary folder and its files are removed when it goes out of scope. Each loop pass
    // uses its own target and decoy names, so the second pass never sees files from the first.
    QTemporaryDir folder;
    Resource resource(QStringLiteral("geo_map"));
    // toHex gives 32 lowercase hex characters, and the "upper" row stores the same digest passed
    // through toUpper.
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    if (expected == QLatin1String("right"))
        resource.md5 = digest;
    else if (expected == QLatin1String("upper"))
        resource.md5 = digest.toUpper();
    else
        resource.md5 = QCryptographicHash::hash("other", QCryptographicHash::Md5).toHex();
    // which 0 reads the download, which 1 the device file; the other one holds other bytes.
    for (int which : { 0, 1 }) {
        const QString target = folder.filePath(QStringLiteral("target%1").arg(which));
        const QString decoy = folder.filePath(QStringLiteral("decoy%1").arg(which));
        QFile file(target);
        // When exists is false the target is never created while the decoy always is, so a check
        // that read the wrong file would hash "decoy" instead of the empty content.
        if (exists) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
        }
        QFile other(decoy);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("decoy");
        other.close();
        // The selected file points at the target and the other at the decoy; reading the wrong one
        // fails the matching rows.
        resource.downloadFile.setFileName(which == 0 ? target : decoy);
        resource.deviceFile.setFileName(which == 1 ? target : decoy);
        QCOMPARE(resource.verifyMd5(which), passes);
        // The engine is reset each time: a second check gives the same answer.
        QCOMPARE(resource.verifyMd5(which), passes);
    }
}

// QTEST_GUILESS_MAIN builds main on a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdateDecisionResource)
#include "tst_updatedecisionresource.moc"
