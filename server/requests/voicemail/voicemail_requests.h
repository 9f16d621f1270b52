#pragma once
// Requests 28 (the voice-mail list), 29 (one chunk of a message's sound) and 35
// (deleting messages). With right 14 a console reaches every message; with right
// 15 alone only the logged-in user's own. The list and the chunks are built by the
// reply workers; what they change (a message heard, messages deleted) is written
// on the service thread.

#include <QString>

#include "requests/reply_workers.h"

class RequestTable;
class VoiceMailStore;

namespace voicemail {

struct Deps {
    VoiceMailStore& voiceMail;  // the service thread's
    ReplyWorkers& readers;
    QString folder;  // "Voice Mail Bank"
};

void registerHandlers(RequestTable& table, const Deps& deps);

}  // namespace voicemail
