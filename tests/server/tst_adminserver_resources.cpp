// Resource details, the manager's own version check and the certificate answer, end to
// end against the simulated services.
#include "adminsimkit.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "download/resource.h"
#include "server/adminserver.h"

#include <QFile>
#include <QtTest>

using namespace AdminKit;

namespace {

// Maps the three words used in the tables to the resources held by the app context. "qzm" lands on
// the manager resource. Any other word, including the empty target of unrouted rows, gives null,
// so those rows skip the per-resource type check.
Resource *resourceByWord(const QString &word)
{
    const AppContext &context = appContext();
    if (word == QLatin1String("program"))
        return context.programResource;
    if (word == QLatin1String("geo_map"))
        return context.geoMapResource;
    if (word == QLatin1String("qzm"))
        return context.managerResource;
    return nullptr;
}

// Sets the build that the simulated services will report for every simulated resource called name.
// If no resource matches, the state is left as it was and the answer keeps the simulator's own
// build.
void setOfferedBuild(SimServer &sim, const QString &name, int build)
{
    for (SimResource &resource : sim.state().resources) {
        if (resource.name == name)
            resource.build = build;
    }
}

} // namespace

// Each test function runs against a fresh SimFixture that init creates and cleanup destroys, so
// resources filled by one row start empty in the next.
class TestAdminServerResources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersGoToTheirResource_data();
    void answersGoToTheirResource();
    void managerNotice_data();
    void managerNotice();
    void certificateAnswer_data();
    void certificateAnswer();

private:
    std::unique_ptr<SimFixture> m_fixture;
};

void TestAdminServerResources::init()
{
    // If the simulated services did not start, the QVERIFY fails the current row before the test
    // body runs.
    m_fixture = std::make_unique<SimFixture>();
    QVERIFY(m_fixture->started);
    // Presets every resource type to "z", a letter no row expects. The check right after
    // getResourceDetail can then tell a type written by the request from one left over.
    for (Resource *resource : { appContext().programResource, appContext().geoMapResource,
                                appContext().managerResource })
        resource->resource_type = QStringLiteral("z");
}

void TestAdminServerResources::cleanup()
{
    m_fixture.reset();
}

void TestAdminServerResources::answersGoToTheirResource_data()
{
    // info selects getResourceInfo instead of getResourceDetail. type is passed to the request,
    // and sentType is the resource_type expected both on the wire and in the resource. target
    // names the one resource the answer must fill, and fileName is the file it must carry.
    QTest::addColumn<bool>("info");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sentType");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("program, empty type is p") << false << "program" << "" << "p" << "program" << "Cx_u_230100.tar";
    QTest::newRow("map of type x") << false << "geo_map" << "x" << "x" << "geo_map" << "FR-1300-x.stm";
    QTest::newRow("manager") << false << "qzm" << "" << "p" << "qzm" << "QuorvelZuManager.exe";
    // "qzm_mac" is routed to the same manager resource as "qzm", which is why the target is "qzm".
    QTest::newRow("manager for the Mac") << false << "qzm_mac" << "" << "p" << "qzm" << "QuorvelZuManager.exe";
    // An unknown name still posts exactly one request, but the answer fills none of the three
    // resources.
    QTest::newRow("unknown name: no resource") << false << "firmware" << "" << "p" << "" << "";
    // An information request sends no resource_type, yet the map is stored as type p, hence the
    // "-p" file name.
    QTest::newRow("information on the map") << true << "geo_map" << "" << "" << "geo_map" << "FR-1300-p.stm";
    QTest::newRow("information on the manager: not routed") << true << "qzm" << "" << "" << "" << "";
}

void TestAdminServerResources::answersGoToTheirResource()
{
    QFETCH(bool, info);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, sentType);
    QFETCH(QString, target);
    QFETCH(QString, fileName);

    AppContext &context = appContext();
    if (info) {
        context.adminServer->getResourceInfo(name);
    } else {
        context.adminServer->getResourceDetail(name, 0, type);
        // Stored when the request goes, before any answer.
        if (Resource *resource = resourceByWord(target))
            QCOMPARE(resource->resource_type, sentType);
    }
    // Polls until the server's count of pending SOAP requests falls to zero, meaning the answer
    // has been handled. QTRY_VERIFY fails the row if its timeout passes first.
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    // The simulator must have recorded exactly one request for every row, whichever call was made.
    const QList<SimRequestRecord> sent = soapRecords(m_fixture->sim);
    QCOMPARE(sent.size(), 1);
    if (!info)
        QCOMPARE(argumentOf(sent.first(), QStringLiteral("resource_type")), sentType);

    // Every resource other than the target must still have an empty file name, which shows the
    // answer went to one resource only.
    for (const QString &word : { QStringLiteral("program"), QStringLiteral("geo_map"), QStringLiteral("qzm") }) {
        const Resource *resource = resourceByWord(word);
        if (word != target) {
            QVERIFY2(resource->file_name.isEmpty(), qPrintable(word));
            continue;
        }
        // Information rows have an empty sentType, so the stored letter defaults to "p". In the
        // "map of type x" row it stays "x" and the file is FR-1300-x.stm.
        const QString letter = sentType.isEmpty() ? QStringLiteral("p") : sentType;
        const QString simName = word == QLatin1String("qzm") ? QStringLiteral("qzm") : word;
        QCOMPARE(resource->file_name, fileName);
        QCOMPARE(resource->resource_type, letter);
        // The stored md5 must equal the one of the package the simulator serves for that letter
        // and name.
        QCOMPARE(resource->md5, m_fixture->sim.packageMd5(letter, simName));
        QVERIFY(resource->size > 0);
        QVERIFY(resource->build_number > 0);
        const QString host = m_fixture->sim.baseUrl().toString() + QStringLiteral("/downloads/");
        // The download URL is the simulator base URL plus "/downloads/". Then comes location when
        // part_size is nonzero, and file_name otherwise.
        QCOMPARE(resource->downloadUrl, host + (resource->part_size != 0 ? resource->location : resource->file_name));
    }
    // None of these answers moves the workflow off phase 6, step 9.
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 9);
}

void TestAdminServerResources::managerNotice_data()
{
    // offeredBuild is the build the simulator reports for "qzm", and notice says whether the
    // out-of-date message must appear.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("offeredBuild");
    QTest::addColumn<bool>("notice");

    // The running manager is build 96, so only a strictly higher build of type p (empty or
    // explicit) brings the notice. 96 and 95 do not, and neither does 97 of type x.
    QTest::newRow("newer build of type p") << "qzm" << "" << 97 << true;
    QTest::newRow("newer build for the Mac") << "qzm_mac" << "p" << 98 << true;
    QTest::newRow("same build") << "qzm" << "" << 96 << false;
    QTest::newRow("older build") << "qzm" << "" << 95 << false;
    QTest::newRow("newer build of type x") << "qzm" << "x" << 97 << false;
}

void TestAdminServerResources::managerNotice()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, offeredBuild);
    QFETCH(bool, notice);

    AppContext &context = appContext();
    WorkflowRecorder &shown = *m_fixture->shown;
    // This manager is build 96.
    setOfferedBuild(m_fixture->sim, QStringLiteral("qzm"), offeredBuild);
    // The sentinel survives only if no message is displayed, so it shows whether the answer put
    // anything on screen.
    shown.message = QStringLiteral("sentinel");

    context.adminServer->getResourceDetail(name, 0, type);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    // The offered build is stored in the manager resource whether or not the notice follows.
    QCOMPARE(context.managerResource->build_number, offeredBuild);
    if (!notice) {
        QCOMPARE(shown.message, QStringLiteral("sentinel"));
        QCOMPARE(appContext().workflow->phase, 6);
        QCOMPARE(appContext().workflow->step, 9);
        return;
    }
    // The notice text must match exactly, shown bold and not left-aligned.
    QCOMPARE(shown.message, QStringLiteral("Cette version d'QuorvelZuManager n'est pas à jour.\n"
                                          "Veuillez la mettre à jour à l'aide du bouton \"Télécharger la dernière "
                                          "version\""));
    QVERIFY(shown.messageBold);
    QVERIFY(!shown.messageLeftAligned);
    // Step 10 offers the newest manager.
    QCOMPARE(appContext().workflow->phase, 6);
    QCOMPARE(appContext().workflow->step, 10);
}

void TestAdminServerResources::certificateAnswer_data()
{
    // error is the code the simulator puts in the certificate answer, and file says whether a
    // certificate PDF already sits in the data folder. offeredBuild and installedBuild are set on
    // the program resource. state is the expected certificateState, and shown says whether an
    // error line is displayed.
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("offeredBuild");
    QTest::addColumn<int>("installedBuild");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shown");

    // An offered build above the installed one gives 1, for example 230100 over 230020, or 0 over
    // -1, even when a file exists. Equal builds give 2 without the file and 4 with it.
    QTest::newRow("newer program offered: 1") << "" << false << 230100 << 230020 << 1 << false;
    QTest::newRow("nothing offered, nothing installed: 1") << "" << false << 0 << -1 << 1 << false;
    QTest::newRow("up to date, no file: 2") << "" << false << 230100 << 230100 << 2 << false;
    QTest::newRow("up to date, recent file: 4") << "" << true << 230100 << 230100 << 4 << false;
    QTest::newRow("recent file but newer program: 1") << "" << true << 230100 << 230020 << 1 << false;
    // E_201 is handled like an empty code, so the state is again 2 or 4 depending on the file.
    QTest::newRow("E_201 is a success") << "E_201" << false << 230100 << 230100 << 2 << false;
    QTest::newRow("E_201 with a recent file") << "E_201" << true << 230100 << 230100 << 4 << false;
    // E_202, E_230 and E_231 all give state 5 and show the error line, with or without a file.
    QTest::newRow("E_202 refused") << "E_202" << false << 230100 << 230100 << 5 << true;
    QTest::newRow("E_230 refused") << "E_230" << false << 230100 << 230100 << 5 << true;
    QTest::newRow("E_231 refused") << "E_231" << true << 230100 << 230100 << 5 << true;
    // Any other code, including "201" without the E_ prefix, leaves the preset state -7 and shows
    // the error line.
    QTest::newRow("201 without _ is another code") << "201" << false << 230100 << 230100 << -7 << true;
    QTest::newRow("E_500 is another code") << "E_500" << false << 230100 << 230100 << -7 << true;
}

void TestAdminServerResources::certificateAnswer()
{
    QFETCH(QString, error);
    QFETCH(bool, file);
    QFETCH(int, offeredBuild);
    QFETCH(int, installedBuild);
    QFETCH(int, state);
    QFETCH(bool, shown);

    AppContext &context = appContext();
    DeviceZu *device = context.device;
    // The simulated device 1001 must exist, because its certificateError decides the error code
    // sent in the answer.
    SimDevice *known = m_fixture->sim.state().deviceById(1001);
    QVERIFY(known);
    known->certificateError = error;
    const QString fileName = QStringLiteral("QUORVEL-tessalis-certificat-5001.pdf");
    // Writes a small PDF header under the expected certificate file name to stand for an earlier
    // download. The QFile closes when it leaves scope.
    if (file) {
        QFile pdf(context.dataDir + QLatin1Char('/') + fileName);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    device->imei = known->imei;
    device->deviceId = 1001;
    // Preset to -7 so rows where the answer sets no state can be told apart from those that do.
    device->certificateState = -7;
    context.programResource->build_number = offeredBuild;
    context.programResource->installedBuild = installedBuild;
    m_fixture->shown->message = QStringLiteral("sentinel");

    context.adminServer->getCertificate(1001, 15);
    QTRY_VERIFY(context.adminServer->soaprequests == 0);

    // Taken from the answer in every case.
    QCOMPARE(device->certificateId, 5001);
    QCOMPARE(device->certificateUrl, m_fixture->sim.baseUrl().toString() + QStringLiteral("/certificates/5001.pdf"));
    QCOMPARE(device->certificateFileName, fileName);
    QCOMPARE(device->certificateState, state);
    // lastResponseFailed must be true exactly in the rows where the error line is shown.
    QCOMPARE(context.adminServer->lastResponseFailed, shown);
    const WorkflowRecorder &line = *m_fixture->shown;
    if (shown) {
        // The line gives the error code, then the device IMEI on a second line, left-aligned.
        QCOMPARE(line.message, QStringLiteral("Certificat: erreur %1\nappareil %2").arg(error, known->imei));
        QVERIFY(line.messageLeftAligned);
    } else {
        QCOMPARE(line.message, QStringLiteral("sentinel"));
    }
    // The answer neither creates nor deletes the certificate file, which exists only if the row
    // wrote it.
    QCOMPARE(QFile::exists(context.dataDir + QLatin1Char('/') + fileName), file);
    // Whatever the certificate outcome, the workflow stays on step 9.
    QCOMPARE(appContext().workflow->step, 9);
}

QTEST_MAIN(TestAdminServerResources)
#include "tst_adminserver_resources.moc"
