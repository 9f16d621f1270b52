/*
 * Posting blocks until the slot is free and calls the wake handler only after the lock is
 * released. This matters because a handler on the posting thread, like the test broker, calls
 * isPending, entry and release, which all take the same non-recursive mutex.
 */
#include "channel/thread_mailbox.h"

void ThreadMailbox::post(const MailboxEntry& entry) {
    std::function<void()> wake;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !pending_; });
        entry_ = entry;
        pending_ = true;
        wake = wake_;
    }
    if (wake) {
        wake();
    }
}

MailboxEntry ThreadMailbox::postAndWait(const MailboxEntry& entry) {
    post(entry);
    std::unique_lock lock(mutex_);
    // If the wake handler already released the slot on this thread, this wait returns at once.
    freed_.wait(lock, [this] { return !pending_; });
    return entry_;
}

bool ThreadMailbox::isPending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

MailboxEntry ThreadMailbox::entry() const {
    std::lock_guard lock(mutex_);
    return entry_;
}

void ThreadMailbox::release(const std::function<void(MailboxEntry&)>& writeReply) {
    {
        std::lock_guard lock(mutex_);
        if (writeReply) {
            // The reply is written under the lock before the slot is freed, so the poster never
            // sees a half-written reply.
            writeReply(entry_);
        }
        pending_ = false;
    }
    freed_.notify_all();
}

void ThreadMailbox::setWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}
