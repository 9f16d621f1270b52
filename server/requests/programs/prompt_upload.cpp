// Request 34: one prompt file of a program, stored in "Audio Files Bank" under a
// name of the service's making and recorded in AudioFiles. The same console name
// uploaded again for the same program replaces the same file.

#include <QFile>
#include <QRandomGenerator>

#include "db/programs_store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "requests/programs/handlers.h"
#include "requests/programs/prompt_files.h"
#include "requests/programs/request_bodies.h"
#include "wire/codes.h"

namespace programs {

namespace {

constexpr qsizetype kProgramAt = 26;

uint8_t randomByte() {
    return static_cast<uint8_t>(QRandomGenerator::global()->bounded(256));
}

// Writes the prompt; a failure (a full disk, a folder that takes no file) is said on
// standard error with its reason.
bool written(const Deps& d, const QString& path, const QByteArray& bytes) {
    const wholefile::Result result = writePromptFile(path, bytes);
    if (!result) {
        d.promptWrites->failed(path, result.error);
        return false;
    }
    d.promptWrites->succeeded();
    return true;
}

}  // namespace

void SaveAudioFile(const Request& rq, const Deps& d) {
    const std::optional<PromptUpload> up = promptUpload(rq.message);
    if (!up) {
        return answer(rq, errUnknownRequest);
    }
    const int32_t program = rq.i32(kProgramAt);
    // A file for a program that does not exist would belong to nothing and never be
    // deleted.
    if (!refuseIfMissing(rq, d.programs.exists(ProgramKind::Program, program), errNoProgram)) {
        return;
    }
    const auto earlier = d.programs.promptServerName(program, up->clientName);
    if (!readOk(rq, earlier)) {
        return;
    }
    // A file that cannot be written is a request the service could not carry out (-35, as
    // when its row cannot be stored), not a fault in the console's program (-22).
    if (earlier.value) {
        // The earlier file is replaced whole, or left as it was.
        const QString path = promptPath(d.audioDir, *earlier.value);
        if (path.isEmpty()) {
            return answer(rq, errBadAlgorithm);
        }
        if (!written(d, path, up->bytes)) {
            return answer(rq, errQuery);
        }
        return rq.server.SendMsg(replies::fixed(rqSaveAudioFile), rq.handle);
    }

    // A new prompt: the file is in place before its row, and goes again when the
    // row cannot be added, so no row ever names a missing file.
    const QString name = freePromptName(d.audioDir, promptExtension(up->clientName), randomByte);
    const QString path = promptPath(d.audioDir, name);
    if (path.isEmpty()) {
        return answer(rq, errBadAlgorithm);
    }
    if (!written(d, path, up->bytes)) {
        return answer(rq, errQuery);
    }
    if (!d.programs.addPrompt(name, up->clientName, program)) {
        QFile::remove(path);
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rqSaveAudioFile), rq.handle);
}

}  // namespace programs
