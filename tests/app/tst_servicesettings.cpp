// The installation settings: defaults, values from qzm.ini and the soapServer option.
#include "app/servicesettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestServiceSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutFile();
    void valuesFromFile();
    void soapServerReplacesBothHosts_data();
    void soapServerReplacesBothHosts();
    void volumeRoots_data();
    void volumeRoots();

private:
    QString writeIni(const QByteArray &text);
    QTemporaryDir m_dir;
};

QString TestServiceSettings::writeIni(const QByteArray &text)
{
    const QString path = m_dir.filePath(QStringLiteral("qzm.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    return path;
}

void TestServiceSettings::defaultsWithoutFile()
{
    ServiceSettings settings;
    settings.load(m_dir.filePath(QStringLiteral("missing.ini")));
    QCOMPARE(settings.deviceServicesUrl.scheme(), QStringLiteral("http"));
    QVERIFY(!settings.deviceServicesUrl.host().isEmpty());
    QVERIFY(!settings.serviceCredential.isEmpty());
    QCOMPARE(settings.portalSignatureTemplate.remove(QRegularExpression(QStringLiteral("%[123]"))).size(), 9);
    QVERIFY(settings.volumeRoots.isEmpty());
    QCOMPARE(settings.transferTimeoutMs, 60000);
    QCOMPARE(settings.movementRetries, 5);
}

void TestServiceSettings::valuesFromFile()
{
    ServiceSettings settings;
    settings.load(writeIni("device_services_url=127.0.0.1:8081\n"
                           "common_services_url=https://common.example:8443\n"
                           "service_credential=autre\n"
                           "transfer_timeout_ms=1500\n"
                           "movement_retries=0\n"));
    QCOMPARE(settings.deviceServicesUrl, QUrl(QStringLiteral("http://127.0.0.1:8081")));
    QCOMPARE(settings.commonServicesUrl, QUrl(QStringLiteral("https://common.example:8443")));
    QCOMPARE(settings.serviceCredential, QStringLiteral("autre"));
    QCOMPARE(settings.transferTimeoutMs, 1500);
    // Zero is not a usable bound: the default stays.
    QCOMPARE(settings.movementRetries, 5);
}

void TestServiceSettings::soapServerReplacesBothHosts_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    QTest::newRow("host and port") << QStringLiteral("http://127.0.0.1:9000") << QStringLiteral("http://127.0.0.1:9000");
    QTest::newRow("no scheme") << QStringLiteral("localhost:7000") << QStringLiteral("http://localhost:7000");
    QTest::newRow("https without port") << QStringLiteral("https://secure.example") << QStringLiteral("https://secure.example");
}

void TestServiceSettings::soapServerReplacesBothHosts()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);

    ServiceSettings settings;
    settings.load(writeIni("device_services_url=http://a.example:1\ncommon_services_url=http://b.example:2\n"), option);
    QCOMPARE(settings.deviceServicesUrl, QUrl(expected));
    QCOMPARE(settings.commonServicesUrl, QUrl(expected));
}

void TestServiceSettings::volumeRoots_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("roots");

    QTest::newRow("one") << QByteArray("volume_roots=/mnt/a\n") << QStringList{QStringLiteral("/mnt/a")};
    QTest::newRow("two with spaces") << QByteArray("volume_roots=/mnt/a, /mnt/b\n")
                                     << QStringList{QStringLiteral("/mnt/a"), QStringLiteral("/mnt/b")};
    QTest::newRow("empty entries skipped") << QByteArray("volume_roots=/mnt/a,,\n") << QStringList{QStringLiteral("/mnt/a")};
    QTest::newRow("none") << QByteArray("volume_roots=\n") << QStringList{};
}

void TestServiceSettings::volumeRoots()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, roots);

    ServiceSettings settings;
    settings.load(writeIni(line));
    QCOMPARE(settings.volumeRoots, roots);
}

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
