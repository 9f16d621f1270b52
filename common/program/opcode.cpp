/*
 * Answers questions about opcode values: which are defined, which parameter of a command declares
 * a variable, and which commands read a mailbox number.
 */
#include "program/opcode.h"

bool isKnownOpcode(int32_t value) {
    // Matches the enum exactly: 0, 1 and 11 to 49 without 15, 18 and 19, which the enum skips, 38
    // values in all.
    return value == opBegin || value == opEnd ||
           (value >= opWaitRing && value <= opIncVar && value != 15 && value != 18 && value != 19);
}

int declaredParam(int32_t opcode) {
    switch (opcode) {
        case opInputUntilKey:
        case opInputCount:
        case opWaitAnswer:
        case opGetANI:
        case opGetLastVoiceMailID:
        case opIsListEnd:
        case opGetMessageID:
        case opCreateVar:
            return 1;
        case opBoxExists:
        case opIsBoxEmpty:
            return 2;
        case opCheckBoxPassword:
            return 3;
        default:
            return 0;
    }
}

bool takesMailboxNumber(int32_t opcode) {
    switch (opcode) {
        case opBoxExists:
        case opDeleteAllVoiceMail:
        case opDeleteHeardVoiceMail:
        case opIsBoxEmpty:
        case opGetMailList:
        case opSayMessageCounts:
            return true;
        default:
            return false;
    }
}
