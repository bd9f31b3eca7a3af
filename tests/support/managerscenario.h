#pragma once

#include "simscenario.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// The simulator's default scenario offering the manager as build, with other fields of its
// resource (such as what its signature was made for) replaced by those of changes.
inline QByteArray scenarioOfferingManager(int build, const QJsonObject &changes = QJsonObject())
{
    QJsonObject scenario = QJsonDocument::fromJson(SimScenario::builtInDefaultJson()).object();
    QJsonObject resources = scenario.value(QStringLiteral("resources")).toObject();
    QJsonObject zu = resources.value(QStringLiteral("p")).toObject();
    QJsonObject manager = zu.value(QStringLiteral("qzm")).toObject();
    manager.insert(QStringLiteral("build"), build);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        manager.insert(it.key(), it.value());
    zu.insert(QStringLiteral("qzm"), manager);
    resources.insert(QStringLiteral("p"), zu);
    scenario.insert(QStringLiteral("resources"), resources);
    return QJsonDocument(scenario).toJson();
}
