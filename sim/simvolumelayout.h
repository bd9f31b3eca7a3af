#pragma once

#include <QString>
#include <QStringList>

// What the device volume of a scenario device holds when it is laid out on disk.
struct SimVolumeLayout
{
    int build = 0;          // BUILD of zu/zu.vq and the installed program archive
    int mapBuild = 0;       // build in the installed map file name
    int sdSize = 0;         // SDSIZE of zu/zu.vq
    QString mapFile;        // empty: "FR-<mapBuild>-x.stm"
    QStringList poiLines;   // empty: a few built-in POI lines
};
