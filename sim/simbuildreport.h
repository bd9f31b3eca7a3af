#pragma once

// One SetBuildNumber call as received (0 stands for a build not reported).
struct SimBuildReport
{
    int deviceId = 0;
    int programBuild = 0;
    int geoMapBuild = 0;
};
