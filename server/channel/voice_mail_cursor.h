#pragma once
// The voice-message list of a mailbox as a program walks it: the list the service sent,
// the current message and whether the program tried to go past the last one.

#include <QString>
#include <cstdint>
#include <vector>

#include "channel/thread_mailbox.h"

struct VoiceMailCursor {
    std::vector<TVcMail> VMList;
    int32_t VMIndex = -1;
    bool VMEnd = false;

    void reset();
    // A new list from the service: the first message is current.
    void setList(std::vector<TVcMail> list);
    // "0" for an empty list, "1" when the program went past the end, "2" otherwise;
    // the end mark is cleared.
    QString takeListState();
    void previous();
    void next();
    // The current message's code as text, "0" when there is none.
    QString currentId() const;
    // Forgets the first message with this code; the current index stays inside the list.
    void remove(int32_t code);
};
