#pragma once
// The one-slot mailbox between a channel thread and the service thread. The channel
// thread fills the slot and raises it; the service thread reads the entry, writes any
// reply fields and frees it. A mutex guards the fields and a condition variable wakes the
// channel thread when its slot is free again: it blocks there, it never spins.

#include <QString>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "time/tdatetime.h"

// One voice message of a mailbox list.
struct TVcMail {
    int32_t code = 0;
    tdt::TDateTime date_time = 0;
    QString abonentnumber;
};

inline constexpr int kMsgDataSize = 49;

struct MailboxEntry {
    uint8_t MsgType = 0;
    int32_t MsgCode = 0;
    QString MsgParam;    // the text, a request's first argument, the first reply
    QString MsgResult2;  // a second argument (password) or a second reply
    QString MsgFileName;
    tdt::TDateTime MsgLength = 0;  // length of a recorded message, days
    QString MsgAbonentNumber;
    std::array<uint8_t, kMsgDataSize> MsgData{};  // first bytes of a recorder message
    int32_t MsgWithCmd = 0;                       // the opcode the entry belongs to
    int32_t ResultCode = 0;                       // reply of rqLastMessageID
    std::vector<TVcMail> VMList;                  // reply of rqMailList
    bool MarkHeard = false;                       // messages fetched for playing become heard

    // The thread's state when the entry was posted, for the service's forwarding of
    // start-up and step failures to the console that started the channel.
    bool NotifyConsole = false;
    QString ErrorText;
};

class ThreadMailbox {
public:
    // Channel thread: waits until the slot is free, fills it and raises it.
    void post(const MailboxEntry& entry);
    // Channel thread: posts and then waits until the service has taken the entry;
    // returns the entry with the reply fields the service wrote.
    MailboxEntry postAndWait(const MailboxEntry& entry);

    // Service thread: whether an entry waits, and a copy of it.
    bool isPending() const;
    MailboxEntry entry() const;
    // Service thread: writes the reply fields (when given) and frees the slot.
    void release(const std::function<void(MailboxEntry&)>& writeReply = {});

    // Called on the posting thread after every post, so the service thread can be woken.
    void setWakeHandler(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    bool pending_ = false;
    MailboxEntry entry_;
    std::function<void()> wake_;
};
