#pragma once

// What the owner would be shown, recorded from the signals the window observes: the
// workflow's and the message record's. Tests of the rooms below the window (device, services,
// downloads) read it instead of the window's labels. Header-only.

#include "app/appcontext.h"
#include "app/messagesmanager.h"
#include "app/workflow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class WorkflowRecorder : public QObject
{
public:
    // One report of a transfer's figures, as the window gets it.
    struct Transfer
    {
        QString title;
        qint64 total = 0;
        float startPercent = 0;
        float currentPercent = 0;
        qint64 elapsedMs = 0;
        qint64 remainingMs = -1;
    };

    explicit WorkflowRecorder(const AppContext &context = appContext())
    {
        if (Workflow *workflow = context.workflow) {
            connect(workflow, &Workflow::messageShown, this,
                    [this](const QString &text, int kind, bool leftAligned, bool bold) {
                        showMessage(text, kind, leftAligned, bold);
                    });
            connect(workflow, &Workflow::alertShown, this,
                    [this](int code, int, bool, bool) { alerts << code; });
            connect(workflow, &Workflow::progressChanged, this, [this](int percent) { progress << percent; });
            connect(workflow, &Workflow::transferProgressed, this,
                    [this](const QString &title, qint64 total, float startPercent, float currentPercent,
                           qint64 elapsedMs, qint64 remainingMs) {
                        transfers << Transfer{title, total, startPercent, currentPercent, elapsedMs, remainingMs};
                    });
            connect(workflow, &Workflow::transferLabelsHidden, this, [this] { ++transferLabelsHidden; });
            connect(workflow, &Workflow::transferLabelsCleared, this, [this] { ++transferLabelsCleared; });
            connect(workflow, &Workflow::redetectionAsked, this, [this] { ++redetectionsAsked; });
            connect(workflow, &Workflow::resourceStatusChanged, this,
                    [this](const QString &typeWord) { statusChanges << typeWord; });
            connect(workflow, &Workflow::resourceUnavailable, this,
                    [this](const QString &typeWord) { unavailable << typeWord; });
            connect(workflow, &Workflow::countriesReceived, this,
                    [this](const QList<Country> &countries) { countryLists << countries; });
            connect(workflow, &Workflow::informationShown, this,
                    [this](const QString &text) { informations << text; });
        }
        if (MessagesManager *messages = context.messages) {
            connect(messages, &MessagesManager::displayMessage, this,
                    [this](const QString &text, int kind, bool leftAligned) {
                        showMessage(text, kind, leftAligned, false);
                    });
        }
    }

    // The message line as the window shows it: the download engine's "r1004" takes its
    // notice away, leaving the line empty.
    QString message;
    int messageKind = 0;
    bool messageLeftAligned = false;
    // Drawn in bold: every kind but 0, and kind 0 when asked.
    bool messageBold = false;
    // Every text the line showed, in order (the emptied line included).
    QStringList messages;
    // The alert codes asked for (0 hides the alert line).
    QList<int> alerts;
    QStringList informations;
    QList<QList<Country>> countryLists;
    QList<int> progress;
    QList<Transfer> transfers;
    int transferLabelsHidden = 0;
    int transferLabelsCleared = 0;
    int redetectionsAsked = 0;
    // Type words whose version line was to be refreshed, or said unavailable.
    QStringList statusChanges;
    QStringList unavailable;

private:
    void showMessage(const QString &text, int kind, bool leftAligned, bool bold)
    {
        message = text.contains(QLatin1String("r1004")) ? QString() : text;
        messageKind = kind;
        messageLeftAligned = leftAligned;
        messageBold = kind != 0 || bold;
        messages << message;
    }
};
