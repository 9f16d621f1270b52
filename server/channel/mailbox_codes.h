#pragma once
// What a channel thread posts to the service: the entry types and the status, request
// and event codes. The values are written to the event log, so they never change.

#include <cstdint>

enum TMsgType : uint8_t {
    mtThread = 1,   // a status of the thread or a request to the service
    mtCommand = 2,  // a trace posted before a command; code = the opcode
    mtDevice = 3,   // a recorder message as text; code = its RM_ code
    mtService = 4,  // the service's own entries
    mtEvent = 5,    // a program event; code = event kind
};

enum TThreadStatus : int32_t {
    stNone = 0,
    stCompileStart = 101,
    stCompileDone = 102,
    stRunStart = 103,
    stRunDone = 104,
    stComFailed = 105,
    stChannelFailed = 106,
    stStopped = 109,
    stThreadEnd = 110,
    stUserNotFound = 112,
    stTimeout = 113,
    stCopyFailed = 125,
    stProgress = 127,
    stRunError = 128,
    // For the service log. With MsgFileName: a voice message that could not be written, and
    // MsgResult2 the system's reason.
    stDiagnostic = 129,
};

// Requests; what each carries is in the thread's request routines. Two replies travel as
// numbers in MsgLength (TDateTime): rqMaxLength answers the user's longest message (a time
// of day, 0 when no active user has the login), rqGetMessage the message's date and time
// beside its file name in MsgFileName.
enum TThreadRequest : int32_t {
    rqVoiceMailSaved = 111,
    rqDeleteMessage = 114,
    rqLastMessageID = 115,
    rqGetMessage = 116,
    rqBoxExists = 117,
    rqBoxPassword = 118,
    rqDeleteAll = 119,
    rqDeleteHeard = 120,
    rqBoxHasMail = 121,
    rqMailList = 122,
    rqMailCounts = 123,
    rqMaxLength = 126,
};

// Program events; the types 0 to 255 of a program's own log command share this space.
enum TProgramEvent : int32_t {
    evIncomingCall = 1,
    evMissedCall = 2,
    evHandsetLifted = 3,
    evNumberDialled = 4,
    evWaitAnswer = 6,
    evAnswered = 7,
    evNoAnswer = 8,
};
