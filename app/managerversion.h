#pragma once

#include <QString>

// The manager's own version and build, given by the build system.
namespace ManagerVersion {
constexpr int build = QZM_MANAGER_BUILD;
inline QString version()
{
    return QStringLiteral(QZM_MANAGER_VERSION);
}
}
