#pragma once
// The state that the steps of one channel thread share: its options, its recorder
// channel object, the stop request, the program's variables, the caller's number and the
// mailbox with the routines that post to it. Used only on the channel thread, except for
// the stop request and the mailbox.

#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "channel/thread_mailbox.h"
#include "channel/thread_vars.h"
#include "velmor/velmor_client.h"

struct ChannelOptions {
    QString ChannelHardName;  // the recorder's name of the channel, at most 36 characters
    bool IsExclusive = false;
    bool OutputOn = true;
    bool DTMFDetectOn = true;
    bool DialTone = true;
    uint32_t WaitMessage = 100;  // ms: the time-out of every wait for a recorder message
    uint32_t PlayOverlap = 500;  // bytes: playback is refilled when no more are queued
    bool PhoneHandsetOn = false;
    int32_t FlashTime = 100;  // ms
    QString AudioDir;
    QString VoiceMailDir;
};

class ChannelRuntime {
public:
    ChannelOptions options;
    // The thread's recorder channel object: called on the channel thread only, set and
    // dropped with setChannel() so that a stop request can cut its waits short.
    std::unique_ptr<IVelmorChannelClient> FChannel;
    TVars Vars;
    QString AbonentNumber = QStringLiteral("0");
    // Variables whose keys are a mailbox password; their keys never reach the log.
    QSet<QString> passwordVars;

    ThreadMailbox mailbox;
    bool NotifyConsole = false;
    QString ErrorText;  // at most 100 characters
    bool MarkHeard = false;

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    // Any thread: sets the stop request, cuts the recorder wait in progress short and
    // wakes every wait on the clock, so that each sees it at once.
    void requestStop();
    // Channel thread: replaces (or, with null, drops) the channel object. A new one's
    // waits are cut short at once when the stop was asked for already.
    void setChannel(std::unique_ptr<IVelmorChannelClient> channel);

    // Sleeps `ms` in steps of the clock, ending early on a stop request.
    void WaitTime(int64_t ms);

    // The one way to post an entry. A recorder message's first bytes go with it;
    // `hideKey` blanks its argument (a password key).
    void PostEvent(uint8_t type, int32_t code, int32_t withCmd, const QString& text,
                   const TRecorderMessage* message = nullptr, bool hideKey = false);
    void PostTrace(const QString& text, int32_t opcode);
    void postStatus(int32_t code, const QString& text, int32_t withCmd = 0);
    // Posts a status and blocks until the service has taken it.
    void postStatusAndWait(int32_t code, const QString& text);
    // An identifier such as "ID=0007", a carriage return and the details; awaited.
    void PostDiagnostic(const QString& id, const QString& details);
    // The diagnostic of a voice message that could not be written, with its file and the
    // system's reason, which the service says on standard error; awaited.
    void PostVoiceMailNotWritten(const QString& id, const QString& details, const QString& file,
                                 const QString& reason);
    // Posts a program event of this kind with the text as given.
    void postProgramEvent(int32_t kind, const QString& text, int32_t withCmd);
    // Expands variable references in the text first; a missing variable posts nothing
    // and gives rcNoVariable.
    int32_t LogProgramEvent(int32_t kind, const QString& text, int32_t withCmd);

    // Posts a request and, when `awaited`, blocks for the service's reply.
    MailboxEntry request(int32_t code, int32_t withCmd, const MailboxEntry& arguments,
                         bool awaited);

    // Sets ErrorText (cut to 100 characters).
    void setErrorText(const QString& text);

private:
    MailboxEntry newEntry(uint8_t type, int32_t code, int32_t withCmd, const QString& text) const;
    std::atomic<bool> stop_{false};
    // Guards FChannel's changes against a stop request reaching into it.
    std::mutex channelMutex_;
};
