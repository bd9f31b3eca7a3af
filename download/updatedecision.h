#pragma once

#include <QtGlobal>

// What a detection knows of one resource when it decides: the builds, the package the
// services offer, and the files on the device and on the computer.
struct UpdateFacts
{
    bool isProgram = false;
    // The resource's build on the device (a map's is read from its file name).
    int installedBuild = -1;
    // The device's program build, which decides for both resources on old devices.
    int deviceProgramBuild = -1;
    int offeredBuild = 0;
    // The offered package's size.
    qint64 size = 0;
    // The package's file on the device and its download on the computer; -1 when absent.
    qint64 deviceFileSize = -1;
    qint64 downloadedBytes = -1;
    // For a whole download of a package not on the device: its digest matches.
    bool downloadIntact = false;
};

// The state that follows, and what the detection does with the files on its way.
struct UpdateDecision
{
    int state = 0;
    // How many times the update step must go round for this resource.
    int pendingUpdates = 0;
    // A device file larger than the package cannot be the package being copied.
    bool removeDeviceFile = false;
    // A whole download whose digest does not match is fetched again.
    bool removeDownload = false;
};

UpdateDecision decideUpdate(const UpdateFacts &facts);
