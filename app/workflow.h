#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

// A country the registration form offers, as the services list it.
struct Country
{
    QString name;
    int id = 0;
};

// Where the workflow stands and what it waits for. The rooms below the window (device,
// services, downloads) move the position and report what the owner should see through the
// signals; the window observes them, draws, and runs the engine's next steps.
class Workflow : public QObject
{
    Q_OBJECT

public:
    explicit Workflow(QObject *parent = nullptr);

    // The engine's position: a phase (1 detection, 2 status, 3 update, 4 registration,
    // 5 certificate, 6 resting) and a step inside it.
    int phase = 1;
    int step = 0;
    // Answers, downloads and copies the engine still waits for before its next step.
    int pendingRequest = 0;
    // Resources whose package the detection found to fetch.
    int pendingUpdates = 0;
    // Started by the checks step; a throttled copy is spread over time counted on it.
    QElapsedTimer detectionClock;

    void moveTo(int newPhase, int newStep);
    // One more piece of work the engine waits for.
    void requestStarted() { ++pendingRequest; }
    // A piece of work ended: the engine may take its next step.
    void requestDone();

signals:
    // The engine should look at its position again.
    void continueRequested();
    // The window's message line and alert line.
    void messageShown(const QString &text, int kind, bool leftAligned, bool bold);
    void alertShown(int code, int kind, bool leftAligned, bool bold);
    // The progress bar, and the figures of a transfer (remainingMs -1 when not known ahead).
    void progressChanged(int percent);
    void transferProgressed(const QString &title, qint64 total, float startPercent, float currentPercent,
                            qint64 elapsedMs, qint64 remainingMs = -1);
    void transferLabelsHidden();
    void transferLabelsCleared();
    // The owner is asked to detect the device again.
    void redetectionAsked();
    // A resource's version line should say where it stands now, or that its package cannot be
    // fetched now.
    void resourceStatusChanged(const QString &typeWord);
    void resourceUnavailable(const QString &typeWord);
    // The countries the registration form offers arrived (empty: the services sent none).
    void countriesReceived(const QList<Country> &countries);
    // A note the owner acknowledges (an information box).
    void informationShown(const QString &text);
};
