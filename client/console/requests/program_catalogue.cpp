/*
 * Builds the catalogue-changing requests. Create and change put a whole program record in the
 * body; delete puts only a code there. Every request goes through the shared requestDone handling,
 * which decides from the reply whether the service confirmed it and returns that.
 */
#include "program_catalogue.h"

#include "list_request.h"
#include "wire/codes.h"

namespace {

// The record is written at the body offset of a fixed-size message (offset 26 in the tests), so
// the request never grows beyond the fixed size.
bool sendRec(ConsoleSession& session, int32_t requestCode, const TPrgRec& rec) {
    QByteArray m = packet::make(requestCode);
    writePrgRec(m, packet::kOffBody, rec);
    return consolerequests::requestDone(session, m);
}

bool sendCode(ConsoleSession& session, int32_t requestCode, int32_t code) {
    QByteArray m = packet::make(requestCode);
    wire::putI32(m, packet::kOffBody, code);
    return consolerequests::requestDone(session, m);
}

}  // namespace

TPrgRec newProgramRec(const QString& name) {
    TPrgRec rec;
    // A longer name is cut, not refused: a 40-character name is sent as its first 30.
    rec.name = name.left(prgrec::kNameChars);
    rec.outputOn = true;
    rec.dtmfDetectOn = true;
    rec.waitMessage = 100;
    rec.playOverlap = 500;
    rec.dialTone = true;
    return rec;
}

bool CreateProgram(ConsoleSession& session, const QString& name) {
    return sendRec(session, rqAddPrg, newProgramRec(name));
}

// A new subroutine carries only its cut name. All other fields keep the record's defaults, none of
// the program options set above.
bool CreateSubroutine(ConsoleSession& session, const QString& name) {
    TPrgRec rec;
    rec.name = name.left(prgrec::kNameChars);
    return sendRec(session, rqAddSubrtn, rec);
}

bool ChangeProgram(ConsoleSession& session, const TPrgRec& rec) {
    return sendRec(session, rqChangePrg, rec);
}

bool ChangeSubroutine(ConsoleSession& session, const TPrgRec& rec) {
    return sendRec(session, rqChangeSubrtn, rec);
}

bool DeleteProgram(ConsoleSession& session, int32_t code) {
    return sendCode(session, rqDeletePrg, code);
}

bool DeleteSubroutine(ConsoleSession& session, int32_t code) {
    return sendCode(session, rqDeleteSubrtn, code);
}
