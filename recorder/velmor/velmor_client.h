#pragma once
// The recorder interface. The service reaches devices and channels only through
// these two classes; every operation returns an integer result (0 success, see
// velmor_types.h) and never throws. Booleans pass as -1 and 0 (VBool).
//
// One IVelmorClient on the service thread (connection, devices, channels, the
// device-change queue); one IVelmorChannelClient per channel thread plus one on the
// service thread for polling line states. A client object is used by one thread
// at a time (but for CancelWait); different objects may be used by different threads
// at once.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "velmor/recorder_message.h"
#include "velmor/velmor_types.h"

class IVelmorClient {
public:
    virtual ~IVelmorClient() = default;

    // Connects to the recorder; the three arguments are 0.
    virtual int32_t Connect(int32_t reserved1, int32_t reserved2, int32_t reserved3) = 0;
    virtual int32_t Disconnect() = 0;
    // 0 and a message taken from this client's queue, or kNoMessage (1) when it is empty.
    // Codes 8, 9 and RM_CHANNEL_RENAMED mean devices or channels changed.
    virtual int32_t PeekMessage(TRecorderMessage& message) = 0;
    // Device names, "|"-separated.
    virtual int32_t GetDeviceList(QString& text) = 0;
    // A device's channels, "|"-separated: kind 1 hard names, 2 display names, in the same order.
    virtual int32_t GetChannelList(const QString& device, int32_t kind, QString& text) = 0;
    // A device is in use when flags & kDeviceInUse.
    virtual int32_t GetDeviceFlags(const QString& device, int32_t& flags) = 0;
    virtual int32_t IsConnected(VBool& connected) = 0;
};

class IVelmorChannelClient {
public:
    virtual ~IVelmorChannelClient() = default;

    // Attaches to the channel of this hard name, mode kAttachShared (1) or
    // kAttachExclusive (5); the last two arguments are 0.
    virtual int32_t Connect(const QString& hardName, int32_t mode, int32_t reserved1,
                            int32_t reserved2) = 0;
    virtual int32_t Disconnect() = 0;
    // Blocks up to `ms` of clock time, or with kWaitForever until a message comes; 0
    // when a message waits, kNoMessage otherwise. Once CancelWait was called it no longer
    // blocks.
    virtual int32_t WaitForMessage(int32_t ms) = 0;
    // Safe from any thread: ends the WaitForMessage in progress at once and makes every
    // later one return without blocking. A channel thread that is told to stop calls it,
    // so that a wait without a time-out ends as soon as the stop is asked for.
    virtual void CancelWait() = 0;
    // 0 and a message taken from this client's queue, or kNoMessage (1) when it is empty.
    virtual int32_t PeekMessage(TRecorderMessage& message) = 0;
    // Dials "0-9 * # A-D" and a flash "F" with its length in 10 ms as two digits;
    // mode kDialAfterTone (2) or kDialNow (1). Each dialled digit is reported as RM_DTMF,
    // then RM_DIAL_DONE.
    virtual int32_t Dial(const QString& number, int32_t mode) = 0;
    // Queues audio in the play format; flag kPieceFirst, kPieceMiddle, kPieceLast or
    // kPieceOnly. RM_PLAY_LEFT reports the bytes still queued as they play.
    virtual int32_t SendAudioData(const QByteArray& samples, int32_t flag) = 0;
    // Drops the audio still queued.
    virtual int32_t StopAudio() = 0;
    // Close and open the line loop; completed by RM_LOOP_CLOSED and RM_LOOP_OPEN.
    virtual int32_t OffHook() = 0;
    virtual int32_t OnHook() = 0;
    virtual int32_t GetHandsetState(VBool& lifted) = 0;
    virtual int32_t GetLineState(VBool& connected) = 0;
    virtual int32_t GetHookState(VBool& offHook) = 0;
    virtual int32_t SetDTMFDetect(VBool on) = 0;
    virtual int32_t SetRecordData(VBool on) = 0;
    // kSetOutputUnsupported counts as success (velmor::setOutputResult).
    virtual int32_t SetOutput(VBool on) = 0;
    virtual int32_t GetPlayFormat(WaveFormatEx& format) = 0;
    virtual int32_t GetRecordFormat(WaveFormatEx& format) = 0;
    virtual int32_t IsConnected(VBool& connected) = 0;
};

// Where new client objects come from: the simulated recorder, or a test's own.
class IVelmorBackend {
public:
    virtual ~IVelmorBackend() = default;
    // A new client, or nullptr when the recorder cannot be reached now.
    virtual std::unique_ptr<IVelmorClient> createClient() = 0;
    virtual std::unique_ptr<IVelmorChannelClient> createChannelClient() = 0;
};

namespace velmor {

// Installs the process-wide backend (nullptr removes it). The caller keeps ownership
// and must remove it before destroying it.
void installBackend(IVelmorBackend* backend);

}  // namespace velmor

// Creating a client may fail (no backend installed, or the backend refuses):
// the result is then nullptr and callers retry later. Safe from any thread.
std::unique_ptr<IVelmorClient> CoVelmorClient();
std::unique_ptr<IVelmorChannelClient> CoVelmorChannelClient();
