#pragma once

#include <QFile>
#include <QObject>
#include <QString>

// A document fetched by the download engine instead of a package: today the certificate
// of compliance (kind 0). The engine owns at most one and reuses it.
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(QObject *parent = nullptr);

    // Describes the next download: where from, of which kind, and its size for the progress.
    void prepare(const QString &url, int kind, qint64 expectedSize);

    QString fileName;
    QString url;
    qint64 expectedSize = 0;
    int kind = 0;
    // Workflow phase the engine returns to when the download ends (5 for the certificate).
    int returnPhase = 0;
    QFile file;
};
