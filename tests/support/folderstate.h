#pragma once

#include <QString>
#include <QStringList>

// Every entry below folder, sorted, as "relative/path size md5" (folders and the skipped
// names by their path alone): two states compare equal when nothing was added, removed or
// changed.
QStringList folderState(const QString &folder, const QStringList &skipped = {});
