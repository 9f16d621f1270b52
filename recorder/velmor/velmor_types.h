#pragma once
// Result codes, the Boolean convention and the audio format record of the
// recorder interface.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "wave/wave_header.h"  // WaveFormatEx, the 18-byte audio format record

// Booleans cross the recorder interface as -1 (true) and 0 (false); any
// non-zero value read back counts as true.
using VBool = int32_t;
constexpr VBool kVTrue = -1;
constexpr VBool kVFalse = 0;
inline VBool toVBool(bool b) {
    return b ? kVTrue : kVFalse;
}
inline bool fromVBool(VBool v) {
    return v != 0;
}

namespace velmor {

// Every operation returns one of these integers; 0 is success.
constexpr int32_t kOk = 0;
// PeekMessage: the queue is empty. WaitForMessage: no message came in time.
constexpr int32_t kNoMessage = 1;
// WaitForMessage without a time-out: until a message comes or the wait is cancelled.
constexpr int32_t kWaitForever = -1;

// Failures all lie above this base; texts show R - kFailureBase in hex.
constexpr uint32_t kFailureBase = 0x80040200u;

constexpr int32_t failure(uint32_t low) {
    return static_cast<int32_t>(kFailureBase + low);
}

// Failures of the recorder. The service never tests for them by value (any
// non-zero result is a failure); they make log texts and tests readable.
constexpr int32_t kErrNotConnected = failure(0x01);      // the client is not connected/attached
constexpr int32_t kErrNoDevice = failure(0x02);          // no device of that name
constexpr int32_t kErrNoChannel = failure(0x03);         // no channel of that hard name
constexpr int32_t kErrChannelLocked = failure(0x04);     // attach refused: exclusive conflict
constexpr int32_t kErrAlreadyConnected = failure(0x05);  // Connect on a connected client
constexpr int32_t kErrLineOff = failure(0x06);           // the telephone line is not connected
constexpr int32_t kErrBadArgument = failure(0x07);       // an argument out of range
constexpr int32_t kErrNotOffHook = failure(0x08);        // dialling needs the line off hook
constexpr int32_t kErrLinkLost = failure(0x09);          // the link to the recorder was lost
constexpr int32_t kErrDeviceInactive = failure(0x0A);    // the channel's device is not in use

// SetOutput on a channel that has no output switch; callers count it as success.
constexpr int32_t kSetOutputUnsupported = static_cast<int32_t>(0x80041212u);

// The text form of a result: hex digits of R - kFailureBase (32-bit wrap-around),
// upper case, at least four digits. 0x80041212 gives "1012".
QString resultHex(int32_t result);

// SetOutput's result as callers must treat it: kSetOutputUnsupported becomes 0.
inline int32_t setOutputResult(int32_t result) {
    return result == kSetOutputUnsupported ? kOk : result;
}

// IVelmorChannelClient::Connect modes.
constexpr int32_t kAttachShared = 1;
constexpr int32_t kAttachExclusive = 5;

// IVelmorClient::GetChannelList kinds.
constexpr int32_t kHardNames = 1;
constexpr int32_t kDisplayNames = 2;

// IVelmorClient::GetDeviceFlags: a device is in use when this bit is set.
constexpr int32_t kDeviceInUse = 2;

// IVelmorChannelClient::Dial modes.
constexpr int32_t kDialNow = 1;
constexpr int32_t kDialAfterTone = 2;

// IVelmorChannelClient::SendAudioData piece flags.
constexpr int32_t kPieceMiddle = 0;
constexpr int32_t kPieceFirst = 1;
constexpr int32_t kPieceLast = 2;
constexpr int32_t kPieceOnly = 3;

// Touch-tone keys as RM_DTMF reports them (the argument indexes this text).
inline constexpr char kDtmfKeys[] = "0123456789*#ABCD";

// Longest hard channel name (char[37]) and device name (char[65]).
constexpr int kMaxHardNameLen = 36;
constexpr int kMaxDeviceNameLen = 64;

}  // namespace velmor
