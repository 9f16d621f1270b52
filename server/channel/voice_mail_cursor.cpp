/*
 * Keeps a position in a list of voice mails. setList starts at the first entry, and next and
 * previous move the index within bounds. A step past the last entry sets an end mark that
 * takeListState reports once and clears.
 */
#include "channel/voice_mail_cursor.h"

#include <algorithm>

void VoiceMailCursor::reset() {
    VMList.clear();
    VMIndex = -1;
    VMEnd = false;
}

void VoiceMailCursor::setList(std::vector<TVcMail> list) {
    VMList = std::move(list);
    VMIndex = VMList.empty() ? -1 : 0;
    VMEnd = false;
}

QString VoiceMailCursor::takeListState() {
    const char* state = VMList.empty() ? "0" : (VMEnd ? "1" : "2");
    VMEnd = false;
    return QString::fromLatin1(state);
}

void VoiceMailCursor::previous() {
    if (VMIndex > 0) {
        --VMIndex;
    }
    VMEnd = false;
}

void VoiceMailCursor::next() {
    const int32_t last = static_cast<int32_t>(VMList.size()) - 1;
    if (VMIndex < last) {
        ++VMIndex;
        VMEnd = false;
    } else {
        VMEnd = true;
        // On an empty list last is -1, so the index stays -1 and currentId gives "0".
        VMIndex = last;
    }
}

QString VoiceMailCursor::currentId() const {
    if (VMIndex >= 0 && VMIndex < static_cast<int32_t>(VMList.size())) {
        return QString::number(VMList[VMIndex].code);
    }
    return QStringLiteral("0");
}

void VoiceMailCursor::remove(int32_t code) {
    const auto it = std::find_if(VMList.begin(), VMList.end(),
                                 [code](const TVcMail& m) { return m.code == code; });
    if (it == VMList.end()) {
        return;
    }
    VMList.erase(it);
    // Erasing shifts later entries down: an index of 2 in a list now 2 long steps back to 1 and
    // marks the end.
    if (VMIndex >= static_cast<int32_t>(VMList.size())) {
        --VMIndex;
        VMEnd = true;
    }
}
