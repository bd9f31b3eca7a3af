#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class Document;
class QNetworkReply;
class Resource;

// Fetches packages and documents over HTTP into the data directory, part after part,
// and copies packages onto the device volume.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    void selectNextResource();
    void startDownload();
    void resumeDownload();
    void nextPart();
    void downloadAppStop();
    void startCopy();
    void resumeCopy();
    void finishUpdate();
    void startDocumentDownload();
    void prepareDocument(const QString &url, int kind, qint64 expectedSize);

    int retryMode = 0;
    Resource *current = nullptr;
    QString downloadDir;
    qint64 copiedBytes = 0;
    qint64 receivedBytes = 0;
    qint64 rateStartBytes = 0;
    bool partMode = false;
    int partCount = 0;
    int partIndex = 0;
    bool documentMode = false;
    // The certificate document; created on first use, owned by the engine.
    Document *document = nullptr;

public slots:
    void downloadFinished(QNetworkReply *reply);
};
