#pragma once
// Command types of a compiled call-flow program. Values are stored in the
// program blob, so they never change.

#include <cstdint>

enum TOpcode : int32_t {
    opBegin = 0,
    opEnd = 1,
    opWaitRing = 11,
    opPlayFile = 12,
    opInputUntilKey = 13,
    opIfEqual = 14,
    opEndIf = 16,
    opExit = 17,
    opGoto = 20,
    opLabel = 21,
    opDial = 22,
    opPickUp = 23,
    opHangUp = 24,
    opInputCount = 25,
    opWaitAnswer = 26,
    opClearQueue = 27,
    opPause = 28,
    opRecordVoiceMail = 29,
    opRestart = 30,
    opGetANI = 31,
    opGetLastVoiceMailID = 32,
    opDeleteVoiceMail = 33,
    opPlayVoiceMail = 34,
    opBoxExists = 35,
    opCheckBoxPassword = 36,
    opDeleteAllVoiceMail = 37,
    opDeleteHeardVoiceMail = 38,
    opIsBoxEmpty = 39,
    opGetMailList = 40,
    opIsListEnd = 41,
    opPrevMessage = 42,
    opNextMessage = 43,
    opGetMessageID = 44,
    opSayMessageCounts = 45,
    opLogEvent = 46,
    opCreateVar = 47,
    opSetVar = 48,
    opIncVar = 49,
};

// True for the values above; any other int32 is stored as is and fails only when run.
bool isKnownOpcode(int32_t value);

// The parameter (1 to 4) whose text names a variable this command creates before the
// program runs, or 0 when the command declares none.
int declaredParam(int32_t opcode);

// True for the mailbox commands whose parameter 1 names the variable, filled by a key input,
// that holds the mailbox number.
bool takesMailboxNumber(int32_t opcode);
