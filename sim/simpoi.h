#pragma once

#include <QString>

// A point of interest as the services store it: every value is kept as the
// text it was sent or loaded with, because the answers copy it back verbatim.
struct SimPoi
{
    QString typeLabel;
    QString time;
    QString lat;
    QString lng;
    QString caption;
    QString description;
    QString speed;
    QString direction;
};
