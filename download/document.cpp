/*
 * Refills the single reused document per download; only kind 0 sets the return phase.
 */
#include "download/document.h"

Document::Document(QObject *parent)
    : QObject(parent)
{
}

void Document::prepare(const QString &documentUrl, int documentKind, qint64 size)
{
    expectedSize = size;
    url = documentUrl;
    fileName.clear();
    kind = documentKind;
    if (kind == 0)
        returnPhase = 5;
}
