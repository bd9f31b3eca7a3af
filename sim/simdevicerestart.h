#pragma once

#include <QString>
#include <QStringList>

class SimScenario;

// What the device does with its volume when it restarts after an update, played on a
// folder: the program archive copied to the root ("Cx_u_*.tar") is installed, so that its
// build becomes the BUILD of the identity file "zu/zu.vq", and the preparation file of the
// two-step update ("Cx_e_appstop.tar") is removed. A map needs nothing: its build is read
// from its file name in "maps/".
class SimDeviceRestart
{
public:
    // An archive that names a scenario package gets that package's build, and is installed
    // only when it holds the whole package; any other archive gets the build in its name
    // ("Cx_u_230100x.tar": 230100). Of several archives the highest build is installed.
    // *changes receives one line per change, or one saying that nothing changed; false and
    // *error when the folder is no device volume or cannot be changed.
    static bool play(const QString &volume, const SimScenario &scenario, QStringList *changes, QString *error);
};
