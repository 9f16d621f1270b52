/*
 * Holds what a channel thread shares with the service: the stop flag, the recorder channel client
 * behind a mutex, the program variables and the mailbox. Every posting helper builds its entry
 * through newEntry, which stamps the runtime's current MarkHeard, NotifyConsole and ErrorText on
 * it. post returns at once, while postAndWait blocks the thread until the service releases the
 * entry. requestStop sets the flag, cancels any recorder wait and interrupts the clock, so
 * recorder waits and WaitTime can end early.
 */
#include "channel/channel_runtime.h"

#include <algorithm>

#include "channel/mailbox_codes.h"
#include "channel/step_result.h"
#include "time/clock.h"
#include "wire/byte_io.h"

// The flag is set before the lock is taken, and setChannel checks it after installing a client
// under the same lock. So a stop that races with setChannel always reaches whichever client ends
// up installed.
void ChannelRuntime::requestStop() {
    stop_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(channelMutex_);
        if (FChannel) {
            FChannel->CancelWait();
        }
    }
    appClock().interrupt();
}

void ChannelRuntime::setChannel(std::unique_ptr<IVelmorChannelClient> channel) {
    // `old` is declared before the lock, so the replaced client is destroyed after the mutex is
    // released.
    std::unique_ptr<IVelmorChannelClient> old;
    std::lock_guard lock(channelMutex_);
    old = std::move(FChannel);
    FChannel = std::move(channel);
    if (FChannel && stopRequested()) {
        FChannel->CancelWait();
    }
}

void ChannelRuntime::WaitTime(int64_t ms) {
    appClock().sleepFor(ms, [this] { return stopRequested(); });
}

MailboxEntry ChannelRuntime::newEntry(uint8_t type, int32_t code, int32_t withCmd,
                                      const QString& text) const {
    MailboxEntry e;
    e.MsgType = type;
    e.MsgCode = code;
    e.MsgWithCmd = withCmd;
    e.MsgParam = text;
    e.MarkHeard = MarkHeard;
    e.NotifyConsole = NotifyConsole;
    e.ErrorText = ErrorText;
    return e;
}

void ChannelRuntime::PostEvent(uint8_t type, int32_t code, int32_t withCmd, const QString& text,
                               const TRecorderMessage* message, bool hideKey) {
    MailboxEntry e = newEntry(type, code, withCmd, text);
    if (message) {
        // The recorder's event time (offset 8) is what the service keeps of these bytes.
        const int32_t kind = message->code();
        // MsgData gets 21 bytes of RM_RECORD_DATA, none of RM_RECORD_START, RM_RECORD_END or
        // RM_CHANNEL_RENAMED, and the first 48 bytes of any other message; a full 316-byte message
        // thus yields 48.
        qsizetype count = 0;
        if (kind == RM_RECORD_DATA) {
            count = 21;
        } else if (kind != RM_RECORD_START && kind != RM_RECORD_END && kind != RM_CHANNEL_RENAMED) {
            count = std::min<uint32_t>(static_cast<uint32_t>(message->size()), 48);
        }
        QByteArray bytes = message->bytes().left(count);
        // hideKey zeroes the argument at offset 16 only when the copy reaches past it.
        if (hideKey && bytes.size() >= 20) {
            wire::putI32(bytes, 16, 0);
        }
        std::copy(bytes.cbegin(), bytes.cend(), e.MsgData.begin());
    }
    mailbox.post(e);
}

void ChannelRuntime::PostTrace(const QString& text, int32_t opcode) {
    PostEvent(mtCommand, opcode, 0, text);
}

void ChannelRuntime::postStatus(int32_t code, const QString& text, int32_t withCmd) {
    PostEvent(mtThread, code, withCmd, text);
}

void ChannelRuntime::postStatusAndWait(int32_t code, const QString& text) {
    mailbox.postAndWait(newEntry(mtThread, code, 0, text));
}

void ChannelRuntime::PostDiagnostic(const QString& id, const QString& details) {
    // This blocks the channel thread until the service has taken the diagnostic.
    mailbox.postAndWait(newEntry(mtThread, stDiagnostic, 0, id + QLatin1Char('\r') + details));
}

void ChannelRuntime::PostVoiceMailNotWritten(const QString& id, const QString& details,
                                             const QString& file, const QString& reason) {
    MailboxEntry e = newEntry(mtThread, stDiagnostic, 0, id + QLatin1Char('\r') + details);
    e.MsgFileName = file;
    e.MsgResult2 = reason;
    mailbox.postAndWait(e);
}

void ChannelRuntime::postProgramEvent(int32_t kind, const QString& text, int32_t withCmd) {
    PostEvent(mtEvent, kind, withCmd, text);
}

int32_t ChannelRuntime::LogProgramEvent(int32_t kind, const QString& text, int32_t withCmd) {
    QString expanded;
    const int32_t rc = expandVariables(text, Vars, expanded);
    // An unknown variable posts nothing and returns rcNoVariable.
    if (rc != rcSuccess) {
        return rc;
    }
    postProgramEvent(kind, expanded, withCmd);
    return rcSuccess;
}

MailboxEntry ChannelRuntime::request(int32_t code, int32_t withCmd, const MailboxEntry& arguments,
                                     bool awaited) {
    MailboxEntry e = arguments;
    // The header fields come from newEntry and MsgData is cleared, but every other field of
    // `arguments`, MsgParam included, goes through unchanged.
    const MailboxEntry base = newEntry(mtThread, code, withCmd, arguments.MsgParam);
    e.MsgType = base.MsgType;
    e.MsgCode = base.MsgCode;
    e.MsgWithCmd = base.MsgWithCmd;
    e.MarkHeard = base.MarkHeard;
    e.NotifyConsole = base.NotifyConsole;
    e.ErrorText = base.ErrorText;
    e.MsgData.fill(0);
    if (awaited) {
        return mailbox.postAndWait(e);
    }
    mailbox.post(e);
    // Without waiting, the entry as posted is returned, not a reply.
    return e;
}

void ChannelRuntime::setErrorText(const QString& text) {
    // ErrorText is cut to 100 characters, and newEntry copies it into every later entry.
    ErrorText = text.left(100);
}
