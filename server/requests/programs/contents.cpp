// The contents of programs and subroutines: compiled commands (30, 32, 39, 41),
// links (31, 33, 40, 42) and the menu tree's levels (43, 44) and shape (45, 46).
// The service keeps the blobs as sent; only a program's compiled commands are
// checked before they are stored. Blobs are read and sent by the reply workers.

#include "db/programs_store.h"
#include "program/program_check.h"
#include "program/stored_command.h"
#include "program/stored_link.h"
#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "requests/programs/handlers.h"
#include "requests/programs/request_bodies.h"
#include "wire/codes.h"

namespace programs {

namespace {

constexpr qsizetype kOwnerAt = 26;

int32_t missingCode(ProgramKind kind) {
    return kind == ProgramKind::Program ? errNoProgram : errNoSubroutine;
}

// Reads one blob column of the owner and answers with a blob or counted reply.
void sendBlob(const Request& rq, const Deps& d, ProgramKind kind, ProgramBlob column,
              bool counted) {
    answerLater(rq, d.readers,
                [kind, column, counted, request = rq.code(), code = rq.i32(kOwnerAt)](Stores& s) {
                    const auto bytes = s.programs.blob(kind, column, code);
                    if (!bytes.ok) {
                        return packet::makeError(errQuery);
                    }
                    if (!bytes.value) {
                        return packet::makeError(missingCode(kind));
                    }
                    return counted ? replies::counted(request, *bytes.value)
                                   : replies::blob(request, *bytes.value);
                });
}

// Stores `bytes` (already taken from the message) in one blob column of the owner.
// `guard` runs after the look-up and may refuse the request (it answers itself).
template <typename Guard>
void saveBlob(const Request& rq, const Deps& d, ProgramKind kind, ProgramBlob column,
              const std::optional<QByteArray>& bytes, Guard guard) {
    // A count or length that runs past the message, or is negative, stores nothing.
    if (!bytes) {
        return answer(rq, errUnknownRequest);
    }
    const int32_t code = rq.i32(kOwnerAt);
    if (!refuseIfMissing(rq, d.programs.exists(kind, code), missingCode(kind)) || !guard(code)) {
        return;
    }
    if (!d.programs.saveBlob(kind, column, code, *bytes)) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rq.code()), rq.handle);
}

void saveBlob(const Request& rq, const Deps& d, ProgramKind kind, ProgramBlob column,
              const std::optional<QByteArray>& bytes) {
    saveBlob(rq, d, kind, column, bytes, [](int32_t) { return true; });
}

}  // namespace

void SendPrgCommands(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Program, ProgramBlob::Commands, false);
}

void SendPrgLinks(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Program, ProgramBlob::Links, false);
}

void SendSubrtnCommands(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Subroutine, ProgramBlob::Commands, false);
}

void SendSubrtnLinks(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Subroutine, ProgramBlob::Links, false);
}

void SendTreeMenu(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Program, ProgramBlob::TreeMenu, false);
}

void SendTree(const Request& rq, const Deps& d) {
    sendBlob(rq, d, ProgramKind::Program, ProgramBlob::Tree, true);
}

void SavePrgCommands(const Request& rq, const Deps& d) {
    const std::optional<QByteArray> blob = countedRecords(rq.message, kStoredCommandSize);
    saveBlob(rq, d, ProgramKind::Program, ProgramBlob::Commands, blob, [&](int32_t code) {
        if (!notRunning(rq, d, code)) {
            return false;
        }
        if (!CheckProgram(*blob)) {
            answer(rq, errBadAlgorithm);
            return false;
        }
        return true;
    });
}

void SavePrglinks(const Request& rq, const Deps& d) {
    saveBlob(rq, d, ProgramKind::Program, ProgramBlob::Links,
             countedRecords(rq.message, kStoredLinkSize),
             [&](int32_t code) { return notRunning(rq, d, code); });
}

void SaveSubrtnCommands(const Request& rq, const Deps& d) {
    saveBlob(rq, d, ProgramKind::Subroutine, ProgramBlob::Commands,
             countedRecords(rq.message, kStoredCommandSize));
}

void SaveSubrtnLinks(const Request& rq, const Deps& d) {
    saveBlob(rq, d, ProgramKind::Subroutine, ProgramBlob::Links,
             countedRecords(rq.message, kStoredLinkSize));
}

void SaveTreeMenu(const Request& rq, const Deps& d) {
    saveBlob(rq, d, ProgramKind::Program, ProgramBlob::TreeMenu, menuLevels(rq.message));
}

void SaveTree(const Request& rq, const Deps& d) {
    saveBlob(rq, d, ProgramKind::Program, ProgramBlob::Tree, lengthPrefixed(rq.message));
}

}  // namespace programs
