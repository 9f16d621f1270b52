// The catalogue of programs and subroutines: the lists (7, 9), changing (25, 36),
// adding (26, 37) and deleting (27, 38) an entry.

#include <QFile>

#include "db/channels_store.h"
#include "db/programs_store.h"
#include "db/schedules_store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/prg_rec.h"
#include "requests/programs/handlers.h"
#include "requests/programs/prompt_files.h"
#include "wire/codes.h"

namespace programs {

namespace {

// The record of requests 25, 26, 36 and 37 and the code of requests 27 and 38 both start at byte
// 26 of the message.
constexpr qsizetype kRecordAt = 26;
constexpr qsizetype kCodeAt = 26;

TPrgRec recordOf(const Request& rq) {
    return readPrgRec(rq.message, kRecordAt);
}

void sendList(const Request& rq, int32_t request, const db::Fetched<std::vector<TPrgRec>>& list) {
    rq.server.SendWhole(listReply(request, list, prgrec::kSize, writePrgRec), rq.handle);
}

// Stores a change or an addition and answers it.
void store(const Request& rq, bool stored) {
    // One helper serves all four changes and additions. A failed write answers errQuery, and a
    // success echoes the request's own code as a fixed reply.
    if (!stored) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rq.code()), rq.handle);
}

}  // namespace

void SendPrgList(const Request& rq, const Deps& d) {
    sendList(rq, rqSendPrgList, d.programs.programList());
}

void SendSubrtnList(const Request& rq, const Deps& d) {
    sendList(rq, rqSendSubrtnList, d.programs.subroutineList());
}

void ChangePrg(const Request& rq, const Deps& d) {
    const TPrgRec p = recordOf(rq);
    // The checks run in order and stop at the first refusal, which has already answered. The
    // program must exist, no channel may be running it, and its new name may not belong to another
    // program.
    if (!refuseIfMissing(rq, d.programs.exists(ProgramKind::Program, p.code), errNoProgram) ||
        !notRunning(rq, d, p.code) ||
        !refuseIfFound(rq, d.programs.nameTakenByOther(ProgramKind::Program, p.name, p.code),
                       errProgramExists)) {
        return;
    }
    store(rq, d.programs.update(ProgramKind::Program, p));
}

void AddPrg(const Request& rq, const Deps& d) {
    const TPrgRec p = recordOf(rq);
    // refuseIfFound returns true only when nothing was found, so the insert runs only for a free
    // name.
    if (refuseIfFound(rq, d.programs.nameTaken(ProgramKind::Program, p.name), errProgramExists)) {
        store(rq, d.programs.insert(ProgramKind::Program, p));
    }
}

void DeletePrg(const Request& rq, const Deps& d) {
    const int32_t code = rq.i32(kCodeAt);
    if (!refuseIfMissing(rq, d.programs.exists(ProgramKind::Program, code), errNoProgram)) {
        return;
    }
    const auto use = d.channels.programUse(code);
    // Pairing use.ok with linked keeps a failed channel read a failure. A program still on a
    // channel or named in a schedule is refused.
    if (!refuseIfFound(rq, {use.ok, use.value.linked}, errProgramOnChannel) ||
        !refuseIfFound(rq, d.schedules.programInPlans(code), errProgramInPlan)) {
        return;
    }
    // The prompt names are fetched before any row goes, and a failed read stops here with nothing
    // changed.
    const auto files = d.programs.promptFiles(code);
    if (!readOk(rq, files)) {
        return;
    }
    // The rows go first, together: a failure leaves every row and every file.
    if (!d.programs.deleteProgram(code)) {
        return answer(rq, errQuery);
    }
    // Only names the service could have made are deleted, and only in its prompt folder.
    for (const QString& name : files.value) {
        // A stored name that is not a bare server name gives an empty path and is skipped. A
        // failed remove is not reported.
        const QString path = promptPath(d.audioDir, name);
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
    rq.server.SendMsg(replies::fixed(rqDeletePrg), rq.handle);
}

// Unlike ChangePrg, this makes no running check for a subroutine.
void ChangeSubrtn(const Request& rq, const Deps& d) {
    const TPrgRec p = recordOf(rq);
    if (refuseIfMissing(rq, d.programs.exists(ProgramKind::Subroutine, p.code), errNoSubroutine) &&
        refuseIfFound(rq, d.programs.nameTakenByOther(ProgramKind::Subroutine, p.name, p.code),
                      errSubroutineExists)) {
        store(rq, d.programs.update(ProgramKind::Subroutine, p));
    }
}

void AddSubrtn(const Request& rq, const Deps& d) {
    const TPrgRec p = recordOf(rq);
    if (refuseIfFound(rq, d.programs.nameTaken(ProgramKind::Subroutine, p.name),
                      errSubroutineExists)) {
        store(rq, d.programs.insert(ProgramKind::Subroutine, p));
    }
}

// Existence is checked with subroutineFound, and no channel or schedule use is checked before the
// delete.
void DeleteSubrtn(const Request& rq, const Deps& d) {
    const int32_t code = rq.i32(kCodeAt);
    if (refuseIfMissing(rq, d.programs.subroutineFound(code), errNoSubroutine)) {
        store(rq, d.programs.deleteSubroutine(code));
    }
}

}  // namespace programs
