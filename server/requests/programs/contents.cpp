// The contents of programs and subroutines: compiled commands (30, 32, 39, 41),
// links (31, 33, 40, 42) and the menu tree's levels (43, 44) and shape (45, 46).
// The service keeps the blobs as sent; only a program's compiled commands are
// checked before they are stored.

#include "program/program_check.h"
#include "program/stored_command.h"
#include "program/stored_link.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "requests/programs/handlers.h"
#include "requests/programs/request_bodies.h"
#include "wire/codes.h"

namespace programs {

namespace {

constexpr qsizetype kOwnerAt = 26;

enum class Owner { Program, Subroutine };

QString lookUpSql(Owner owner) {
    return owner == Owner::Program
               ? QStringLiteral("select name from programs where code=:prmInt")
               : QStringLiteral("select name from subroutines where code=:prmInt");
}

int32_t missingCode(Owner owner) {
    return owner == Owner::Program ? errNoProgram : errNoSubroutine;
}

// Reads one blob column of the owner and answers with a blob or counted reply.
void sendBlob(const Request& rq, const Context& ctx, Owner owner, const char* column,
              bool counted) {
    TMyQuery& q = ctx.query();
    const QString table =
        owner == Owner::Program ? QStringLiteral("programs") : QStringLiteral("subroutines");
    if (!lookUp(rq, q,
                QStringLiteral("select %1 from %2 where code=:prmInt")
                    .arg(QString::fromLatin1(column), table),
                rq.i32(kOwnerAt), missingCode(owner))) {
        return;
    }
    const QByteArray bytes = q.DataSet().FieldByName(QString::fromLatin1(column)).AsBytes();
    q.Close();
    const int32_t request = rq.code();
    rq.server.SendWhole(counted ? replies::counted(request, bytes) : replies::blob(request, bytes),
                        rq.handle);
}

// Stores `bytes` (already taken from the message) in one blob column of the owner.
// `guard` runs after the look-up and may refuse the request (it answers itself).
template <typename Guard>
void saveBlob(const Request& rq, const Context& ctx, Owner owner, const char* column,
              const std::optional<QByteArray>& bytes, Guard guard) {
    // A count or length that runs past the message, or is negative, stores nothing.
    if (!bytes) {
        return answer(rq, errUnknownRequest);
    }
    TMyQuery& q = ctx.query();
    const int32_t code = rq.i32(kOwnerAt);
    if (!lookUp(rq, q, lookUpSql(owner), code, missingCode(owner)) || !guard(q, code)) {
        return;
    }
    const QString table =
        owner == Owner::Program ? QStringLiteral("programs") : QStringLiteral("subroutines");
    if (!execWithBytes(rq, q,
                       QStringLiteral("update %1 set %2=:prmVarBytes where code=:prmInt")
                           .arg(table, QString::fromLatin1(column)),
                       {{"prmInt", code}}, *bytes)) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rq.code()), rq.handle);
}

void saveBlob(const Request& rq, const Context& ctx, Owner owner, const char* column,
              const std::optional<QByteArray>& bytes) {
    saveBlob(rq, ctx, owner, column, bytes, [](TMyQuery&, int32_t) { return true; });
}

}  // namespace

void SendPrgCommands(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Program, "commands", false);
}

void SendPrgLinks(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Program, "links", false);
}

void SendSubrtnCommands(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Subroutine, "commands", false);
}

void SendSubrtnLinks(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Subroutine, "links", false);
}

void SendTreeMenu(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Program, "treemenu", false);
}

void SendTree(const Request& rq, const Context& ctx) {
    sendBlob(rq, ctx, Owner::Program, "tree", true);
}

void SavePrgCommands(const Request& rq, const Context& ctx) {
    const std::optional<QByteArray> blob = countedRecords(rq.message, kStoredCommandSize);
    saveBlob(rq, ctx, Owner::Program, "commands", blob, [&](TMyQuery& q, int32_t code) {
        if (!notRunning(rq, q, code)) {
            return false;
        }
        if (!CheckProgram(*blob)) {
            answer(rq, errBadAlgorithm);
            return false;
        }
        return true;
    });
}

void SavePrglinks(const Request& rq, const Context& ctx) {
    saveBlob(rq, ctx, Owner::Program, "links", countedRecords(rq.message, kStoredLinkSize),
             [&](TMyQuery& q, int32_t code) { return notRunning(rq, q, code); });
}

void SaveSubrtnCommands(const Request& rq, const Context& ctx) {
    saveBlob(rq, ctx, Owner::Subroutine, "commands",
             countedRecords(rq.message, kStoredCommandSize));
}

void SaveSubrtnLinks(const Request& rq, const Context& ctx) {
    saveBlob(rq, ctx, Owner::Subroutine, "links", countedRecords(rq.message, kStoredLinkSize));
}

void SaveTreeMenu(const Request& rq, const Context& ctx) {
    saveBlob(rq, ctx, Owner::Program, "treemenu", menuLevels(rq.message));
}

void SaveTree(const Request& rq, const Context& ctx) {
    saveBlob(rq, ctx, Owner::Program, "tree", lengthPrefixed(rq.message));
}

}  // namespace programs
