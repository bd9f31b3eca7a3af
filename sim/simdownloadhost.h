#pragma once

#include "simbodysource.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class SimPackageStore;
class SimScenario;
struct SimResource;

// Maps download paths to their bytes: whole packages, numbered parts, the
// preparation file, the manager package's signature and certificate PDFs.
class SimDownloadHost
{
public:
    SimDownloadHost(const SimScenario *state, SimPackageStore *packages);

    struct File
    {
        std::shared_ptr<const SimBodySource> body;
        QByteArray contentType;
    };
    // No body when the path names nothing.
    File find(const QString &path, const QString &baseUrl);

    static QString appStopPath() { return QStringLiteral("/Cx_e_appstop.tar"); }
    // The path below which a resource's files are served.
    static QString hostPath(const SimResource &resource, const QString &baseUrl);

    void clear() { m_pdfs.clear(); }

private:
    File findPart(const SimResource &resource, const QString &name);

    const SimScenario *m_state;
    SimPackageStore *m_packages;
    QHash<int, QByteArray> m_pdfs;
};
