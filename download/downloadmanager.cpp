#include "download/downloadmanager.h"

#include <QNetworkReply>

// Placeholder until the download engine is built: the steps do nothing, so the workflow
// engine stops where they would start.
DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
}

DownloadManager::~DownloadManager() = default;

void DownloadManager::selectNextResource() {}
void DownloadManager::startDownload() {}
void DownloadManager::resumeDownload() {}
void DownloadManager::nextPart() {}
void DownloadManager::downloadAppStop() {}
void DownloadManager::startCopy() {}
void DownloadManager::resumeCopy() {}
void DownloadManager::finishUpdate() {}
void DownloadManager::startDocumentDownload() {}
void DownloadManager::prepareDocument(const QString &, int, qint64) {}
void DownloadManager::downloadFinished(QNetworkReply *) {}
