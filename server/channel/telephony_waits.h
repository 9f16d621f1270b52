#pragma once
// The blocking steps of a channel thread that drive the telephone line and wait for the
// recorder's reports. All of them read the thread's channel object through one common
// wait loop, post every recorder message they consume as an event-log entry, and return
// a step result.

#include <QString>
#include <cstdint>
#include <functional>

#include "channel/channel_runtime.h"

class TelephonyWaits {
public:
    explicit TelephonyWaits(ChannelRuntime& runtime) : rt_(runtime) {}

    int32_t WaitRing(int32_t rings);
    int32_t PickUp();
    int32_t HangUp();
    int32_t DialNumber(const QString& number);
    int32_t InputUntilKey(QString& typeAhead, const QString& variable, const QString& defaultValue,
                          int32_t timeoutSec, QChar endKey);
    int32_t InputCount(QString& typeAhead, const QString& variable, const QString& defaultValue,
                       int32_t timeoutSec, int32_t count);
    int32_t WaitAnswer(const QString& variable, int32_t timeoutSec);
    int32_t Pause(int32_t ms);
    int32_t WaitLoopOpen();
    int32_t ClearQueue();

    // One message as a wait sees it. A handler sets the description (posted when not
    // empty) and the wait's result.
    struct Pass {
        const TRecorderMessage& message;
        int32_t& result;
        QString description;
        bool hideKey = false;  // the key is part of a password
    };
    // Returns false for codes it leaves to DescribeMessage.
    using Handler = std::function<bool(Pass&)>;
    // Called after every pass while the wait goes on, for waits with a time-out.
    using Tick = std::function<void(int32_t& result)>;

    // The common wait loop: runs until the result is no longer 1 or the thread is told to
    // stop. Entries carry `opcode`; their descriptions start with `prefix`. Without a
    // tick the recorder wait has no time-out: only a message or the stop ends it.
    int32_t waitLoop(int32_t opcode, const Handler& handler, const Tick& tick = {},
                     const QString& prefix = {});

    // Handling that most waits share. Each returns true when it took the message.
    bool lineFailure(Pass& pass);
    // RM_HANDSET_LIFTED: described; it ends the wait when the service's handset setting is on.
    bool handsetEndsWait(Pass& pass);
    // DescribeMessage, recording the caller's number and dropping a lost recorder link.
    QString describe(const TRecorderMessage& message);

    // How long a dial may wait for the recorder to finish it.
    static constexpr int32_t kDialTimeoutSec = 60;

private:
    int32_t collectKeys(int32_t opcode, QString& input, const QString& variable,
                        const QString& defaultValue, int32_t timeoutSec,
                        const std::function<bool(QChar key, QString& input)>& addKey);
    int32_t hookWait(int32_t opcode, int32_t loopCode, const QString& description);

    ChannelRuntime& rt_;
};
