#pragma once

#include <QString>

class SimScenario;

// Lays out the volume of a scenario device in a folder: the identity file
// "zu/zu.vq", "poi.vq", the program archive "Cx_u_<build>.tar" and a map file
// in "maps/".
class SimVolumeMaker
{
public:
    // An empty imei takes the scenario's first device.
    static bool make(const QString &dir, const SimScenario &scenario, const QString &imei,
                     QString *error);
};
