/*
 * Turns one resource's UpdateFacts into an UpdateDecision in two passes: the builds choose a first
 * state, then the sizes of the device file and of the download refine it and say which file to
 * remove. Each step toward a state that needs another update round adds one to pendingUpdates.
 */
#include "download/updatedecision.h"

#include "download/resource.h"

UpdateDecision decideUpdate(const UpdateFacts &facts)
{
    UpdateDecision decision;
    decision.state = UpToDate;
    // deviceFileSize is -1 when absent, so a file of 0 bytes still counts as on the device.
    const bool onDevice = facts.deviceFileSize >= 0;
    const int deviceBuild = facts.deviceProgramBuild;

    // Old devices, and a resource whose build is unknown, take the package whatever it is.
    if (facts.installedBuild <= 0 || (facts.isProgram && (deviceBuild <= 1258 || deviceBuild == 191892))) {
        if (onDevice && facts.deviceFileSize == facts.size) {
            decision.state = OnDevice;
        } else {
            decision.state = UpdateMandatory;
            ++decision.pendingUpdates;
        }
    } else if (facts.installedBuild != facts.offeredBuild) {
        // A map whose build differs waits while the device program build is 1259; a program moves
        // only to a newer offer, so a lower offered build leaves it UpToDate.
        if (!facts.isProgram)
            decision.state = deviceBuild == 1259 ? WaitingForProgram : UpdateAvailable;
        else if (facts.installedBuild < facts.offeredBuild)
            decision.state = UpdateAvailable;
    }

    const bool downloadPresent = facts.downloadedBytes >= 0;
    if (onDevice && facts.deviceFileSize != facts.size) {
        // A size of 0 or less is no size at all (missing, or not a number in the answer): a
        // device file is never deleted on its account.
        decision.removeDeviceFile = facts.size > 0 && facts.deviceFileSize > facts.size;
        if (downloadPresent && facts.downloadedBytes == facts.size)
            decision.state = CopyIncomplete;
        else if (downloadPresent)
            decision.state = DownloadIncomplete;
        else
            decision.state = UpdateMandatory;
        ++decision.pendingUpdates;
    } else if (onDevice) {
        if (facts.isProgram && decision.state == UpdateAvailable) {
            decision.state = OnDevice;
            ++decision.pendingUpdates;
        }
    } else if (decision.state != UpToDate) {
        // Example: size 500 and downloadedBytes 500 make whole; with a digest that does not match,
        // removeDownload is set and neither branch below changes the state chosen above.
        const bool whole = downloadPresent && facts.downloadedBytes == facts.size;
        decision.removeDownload = whole && !facts.downloadIntact;
        if (whole && !decision.removeDownload) {
            if (decision.state == UpdateMandatory) {
                decision.state = CopyPending;
                ++decision.pendingUpdates;
            }
        } else if (downloadPresent && !whole) {
            decision.state = DownloadIncomplete;
            ++decision.pendingUpdates;
        }
    }
    return decision;
}
