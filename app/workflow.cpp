/*
 * Holds the engine's position and counts down pending work, asking it to continue.
 */
#include "app/workflow.h"

Workflow::Workflow(QObject *parent)
    : QObject(parent)
{
}

void Workflow::moveTo(int newPhase, int newStep)
{
    phase = newPhase;
    step = newStep;
}

void Workflow::requestDone()
{
    --pendingRequest;
    emit continueRequested();
}
