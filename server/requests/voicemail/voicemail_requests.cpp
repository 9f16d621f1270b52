#include "requests/voicemail/voicemail_requests.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

#include "channel/folder_file.h"
#include "db/voice_mail_store.h"
#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/vcmail_rec.h"
#include "requests/answers.h"
#include "requests/voicemail/voice_file.h"
#include "wire/byte_io.h"

namespace voicemail {

namespace {

constexpr int kRightAllMail = 14;
// A chunk larger than this is cut down; the console asks for the rest.
constexpr int32_t kMaxChunk = 16 * 1024 * 1024;

// The login whose messages alone the connection reaches (right 15 without 14), or
// nothing when it reaches every message. Taken when the request arrives.
std::optional<QString> ownLoginOf(const TClientRec& c) {
    return c.holds(kRightAllMail) ? std::nullopt : std::optional<QString>(c.Login);
}

bool holds(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

const TClientRec* client(const Request& rq) {
    const int i = rq.server.FindClient(rq.handle);
    return i < 0 ? nullptr : &rq.server.clients()[i];
}

void sendVcMailList(const Request& rq, const Deps& d) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    answerLater(rq, d.readers, [own = ownLoginOf(*c)](Stores& s) {
        return listReply(rqSendVcMailList, s.voiceMail.list(own), vcmailrec::kSize,
                         writeVcMailListRec);
    });
}

// What a worker found for a chunk request: the reply, and whether the message is
// still to be marked as heard before the reply goes out.
struct Chunk {
    QByteArray reply;
    int32_t markHeard = 0;  // the message's code, or 0
};

Chunk readChunk(Stores& s, const QString& folder, const std::optional<QString>& own, int32_t code,
                int32_t offset, int32_t wanted) {
    const auto fail = [](int32_t error) { return Chunk{packet::makeError(error), 0}; };
    if (own) {
        const auto mine = s.voiceMail.codesOf(*own, {code});
        if (!mine.ok) {
            return fail(errQuery);
        }
        if (!holds(mine.value, code)) {
            return fail(errNoRights);
        }
    }
    const auto file = s.voiceMail.file(code);
    if (!file.ok) {
        return fail(errQuery);
    }
    const QString name = file.value ? file.value->fileName : QString();
    const QString path = QDir(folder).filePath(name);
    if (!file.value || !isBareFileName(name) || !QFile::exists(path)) {
        return fail(errNoAudioFile);
    }
    const auto chunk = readVoiceChunk(path, offset, wanted);
    if (!chunk) {
        // The file is there but is not a voice message the service wrote.
        return fail(errNoAudioFile);
    }
    const qsizetype b = chunk->bytes.size();
    QByteArray reply = packet::make(successCode(rqSendChunkVcMail), packet::kKindRequest,
                                    std::max<qsizetype>(packet::kFixedSize, 57 + b));
    wire::putI32(reply, 30, chunk->dataSize);
    wire::putU8(reply, 34, chunk->reachesEnd ? 1 : 0);
    reply.replace(35, 18, chunk->format);
    wire::putI32(reply, 53, static_cast<int32_t>(b));
    reply.replace(57, b, chunk->bytes);
    // A request for no bytes only looks at the format and the size, which a console
    // checks before it plays: nothing of the message has been heard yet.
    return {reply, file.value->heard || wanted <= 0 ? 0 : code};
}

void sendChunkVcMail(const Request& rq, const Deps& d) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    const int32_t code = rq.i32(26);
    const int32_t offset = rq.i32(30);
    const int32_t wanted = std::min(rq.i32(53), kMaxChunk);
    answerLater(
        rq, d.readers,
        [own = ownLoginOf(*c), folder = d.folder, code, offset, wanted](Stores& s) {
            return readChunk(s, folder, own, code, offset, wanted);
        },
        [&store = d.voiceMail](Chunk chunk, const DeferredReply& reply) {
            // The message becomes heard on the service thread, before its bytes go out.
            if (chunk.markHeard != 0 && !store.markHeard(chunk.markHeard)) {
                return reply.sendCode(errQuery);
            }
            reply.sendWhole(chunk.reply);
        });
}

void deleteVcMail(const Request& rq, const Deps& d) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    const int32_t n = rq.i32(26);
    const qsizetype len = std::min<qsizetype>(rq.message.size(), rq.i32(0));
    if (n < 0 || 30 + qsizetype(n) * 4 > len) {
        return answer(rq, errUnknownRequest);
    }
    // A request without codes names nothing to delete: refused as a failed statement.
    if (n == 0) {
        return answer(rq, errQuery);
    }
    QList<int> codes;
    for (int32_t i = 0; i < n; ++i) {
        codes << rq.i32(30 + qsizetype(i) * 4);
    }
    VoiceMailStore& store = d.voiceMail;
    if (const auto own = ownLoginOf(*c)) {
        const auto mine = store.codesOf(*own, codes);
        // Codes of messages that no longer exist are no one's; only another user's
        // existing message refuses the request.
        const auto existing = mine.ok ? store.existing(codes) : db::Fetched<std::vector<int>>{};
        if (!readOk(rq, existing)) {
            return;
        }
        for (const int code : existing.value) {
            if (!holds(mine.value, code)) {
                return answer(rq, errNoRights);
            }
        }
    }
    const auto files = store.fileNames(codes);
    if (!readOk(rq, files)) {
        return;
    }
    if (!files.value.empty()) {
        // Rows first, in one statement: a failure leaves rows and files both in place.
        if (!store.remove(codes)) {
            return answer(rq, errQuery);
        }
        const QDir dir(d.folder);
        for (const QString& name : files.value) {
            if (isBareFileName(name)) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    rq.server.SendMsg(replies::fixed(rqDeleteVcMail), rq.handle);
}

}  // namespace

void registerHandlers(RequestTable& table, const Deps& deps) {
    table.add(rqSendVcMailList, [deps](const Request& rq) { sendVcMailList(rq, deps); });
    table.add(rqSendChunkVcMail, [deps](const Request& rq) { sendChunkVcMail(rq, deps); });
    table.add(rqDeleteVcMail, [deps](const Request& rq) { deleteVcMail(rq, deps); });
}

}  // namespace voicemail
