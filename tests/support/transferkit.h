#pragma once

// Shared by the tests of downloads and copies: packages of random bytes, a download host
// serving them in parts, fetching the parts step after step, and a downloaded package ready
// to be copied onto a fixture volume. Header-only.

#include "app/appcontext.h"
#include "app/workflow.h"
#include "device/devicezu.h"
#include "device/fixedrootsplatform.h"
#include "device/os.h"
#include "download/downloadmanager.h"
#include "download/resource.h"
#include "fixturevolume.h"
#include "recordinghttpserver.h"
#include "testenvironment.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace TransferKit {

inline QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

inline QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A download host serving the package whole, or its part NN for a path ending in "/partNN".
inline std::function<QByteArray(const RecordingHttpServer::Request &)> partsResponder(const QByteArray &package,
                                                                                     qint64 partSize)
{
    return [package, partSize](const RecordingHttpServer::Request &request) -> QByteArray {
        QByteArray body = package;
        const int at = request.requestLine.indexOf("/part");
        if (partSize > 0 && at >= 0) {
            const int index = request.requestLine.mid(at + 5, 2).toInt();
            body = package.mid(int(index * partSize), int(partSize));
        }
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
}

// The program offered by server in parts, to be downloaded into folder; it becomes current.
inline Resource *offerProgram(const RecordingHttpServer &server, const QByteArray &package, qint64 partSize,
                                const QString &folder)
{
    Resource *program = appContext().programResource;
    program->file_name = QStringLiteral("Cx_u_230100.tar");
    program->size = package.size();
    program->part_size = partSize;
    program->md5 = md5Hex(package);
    program->downloadUrl = server.url(QStringLiteral("/downloads/program/p/230100")).toString();
    program->downloadFile.setFileName(folder + QStringLiteral("/Cx_u_230100.tar"));
    appContext().downloadManager->current = program;
    return program;
}

// Fetches the current resource part after part from position 3/100 (or 3/150 to resume) until
// the engine leaves the part step; a hold keeps the copy from running.
inline void fetchParts(bool resume)
{
    DownloadManager *downloads = appContext().downloadManager;
    appContext().workflow->phase = 3;
    appContext().workflow->step = resume ? 150 : 100;
    appContext().workflow->pendingRequest = 1;
    resume ? downloads->resumeDownload() : downloads->startDownload();
    QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    while (appContext().workflow->step == 160) {
        downloads->nextPart();
        QTRY_COMPARE_WITH_TIMEOUT(appContext().workflow->pendingRequest, 1, 20000);
    }
}

// A downloaded package in the data directory of a fresh manager, ready to be copied onto a
// device volume (position 3/200). A hold keeps the engine where the copy leaves it.
struct CopyFixture
{
    CopyFixture(const QString &typeWord, qint64 size, TestEnvironment::Objects objects = TestEnvironment::CoreOnly)
        : environment(objects)
        , bytes(randomBytes(size))
    {
        AppContext &context = appContext();
        downloads = context.downloadManager;
        context.device->volumeRoot = volume.root();
        context.device->deviceId = 0;
        context.os->setVolumePlatform(std::make_unique<FixedRootsPlatform>(QStringList { volume.root() }));
        resource = typeWord == QLatin1String("program") ? context.programResource : context.geoMapResource;
        resource->file_name = typeWord == QLatin1String("program") ? QStringLiteral("Cx_u_230100.tar")
                                                                     : QStringLiteral("FR-1300-p.stm");
        resource->size = size;
        resource->md5 = md5Hex(bytes);
        resource->build_number = 230100;
        resource->deviceDir.setPath(typeWord == QLatin1String("program") ? volume.root()
                                                                          : volume.path(QStringLiteral("maps")));
        resource->downloadFile.setFileName(context.dataDir + QLatin1Char('/') + resource->file_name);
        QFile file(resource->downloadFile.fileName());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        downloads->current = resource;
        appContext().workflow->moveTo(3, 200);
        appContext().workflow->pendingRequest = 1;
    }

    // Runs the copy (fresh or resumed) and waits until it and its read-back check have ended.
    void copy(bool resume = false)
    {
        resume ? downloads->resumeCopy() : downloads->startCopy();
        QTRY_VERIFY_WITH_TIMEOUT(!downloads->copyRunning(), 20000);
        QCOMPARE(appContext().workflow->pendingRequest, 1);
    }

    QString devicePath() const
    {
        return resource->deviceDir.absoluteFilePath(resource->file_name);
    }

    TestEnvironment environment;
    FixtureVolume volume;
    QByteArray bytes;
    DownloadManager *downloads = nullptr;
    Resource *resource = nullptr;
};

} // namespace TransferKit
