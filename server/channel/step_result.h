#pragma once
// Results of the channel thread's steps: 0 success, 1 "still waiting" (only when a stop
// request ended a wait), or a negative code with its fixed text for the event log.

#include <QString>
#include <cstdint>

enum TStepResult : int32_t {
    rcSuccess = 0,
    rcWaiting = 1,
    rcLineLost = -1,
    rcHandsetLifted = -2,
    rcQueueError = -3,
    rcDialError = -4,
    rcFileError = -5,
    rcSendAudioError = -6,
    rcNoVariable = -7,
    rcUnknownCommand = -8,
    rcNoLabel = -9,
    rcNoUser = -10,
    rcOffHookError = -12,
    rcOnHookError = -13,
    rcBusy = -15,
    rcComError = -16,
    rcNotOffHook = -17,
    rcMemoryError = -18,
    rcVoiceMailSaveError = -19,
    rcMissedCall = -20,
    rcBadMessageID = -21,
    rcBadMessageFile = -22,
    rcBadFormat = -23,
};

// The text posted for a failed step; empty for success and for the results that are
// part of a normal call (handset lifted, busy, missed call).
QString stepResultText(int32_t result);

// What the interpreter does after a step, by its result.
enum class AfterStep {
    Next,           // go on with the command's NextIndex
    Reattach,       // the line or the recorder link failed: attach again, start over
    HandsetLifted,  // a handset was lifted: wait for it to go down, start over
    Repeat,         // a stop request ended the wait: run the same command again
    Restart,        // hang up and start the program over
};

AfterStep afterStep(int32_t result);
