// The catalogue of programs and subroutines: the lists (7, 9), changing (25, 36),
// adding (26, 37) and deleting (27, 38) an entry.

#include <QFile>
#include <QSqlDatabase>

#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/prg_rec.h"
#include "requests/programs/handlers.h"
#include "requests/programs/prompt_files.h"
#include "wire/codes.h"

namespace programs {

namespace {

constexpr qsizetype kRecordAt = 26;
constexpr qsizetype kCodeAt = 26;

TPrgRec recordOf(const Request& rq) {
    return readPrgRec(rq.message, kRecordAt);
}

// The list reply of `request` with one record per row of the query.
void sendList(const Request& rq, TMyQuery& q, int32_t request, bool withOptions) {
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(request, ds.RecordCount(), prgrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TPrgRec p;
        p.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        p.name = field(q, "name");
        p.notice = field(q, "notice");
        if (withOptions) {
            p.isExclusive = ds.FieldByName(QStringLiteral("IsExclusive")).AsBoolean();
            p.outputOn = ds.FieldByName(QStringLiteral("OutputOn")).AsBoolean();
            p.dtmfDetectOn = ds.FieldByName(QStringLiteral("DTFMDetectOn")).AsBoolean();
            p.waitMessage = ds.FieldByName(QStringLiteral("WaitMessage")).AsInteger();
            p.playOverlap = ds.FieldByName(QStringLiteral("PlayOverlap")).AsInteger();
            p.dialTone = ds.FieldByName(QStringLiteral("DialTone")).AsBoolean();
        }
        writePrgRec(reply, replies::itemOffset(i, prgrec::kSize), p);
    }
    q.Close();
    rq.server.SendWhole(reply, rq.handle);
}

// Answers `exists` and returns false when another entry of `table` has the name.
bool nameIsFree(const Request& rq, TMyQuery& q, const QString& table, const QString& name,
                int32_t ownCode, int32_t exists) {
    if (!open(rq, q,
              QStringLiteral("select code from %1 where name=:prmStr and code<>:prmInt").arg(table),
              {{"prmStr", name}, {"prmInt", ownCode}})) {
        return false;
    }
    if (!q.DataSet().IsEmpty()) {
        answer(rq, exists);
        return false;
    }
    return true;
}

}  // namespace

void SendPrgList(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    if (open(rq, q,
             QStringLiteral("select name, notice, code, IsExclusive, OutputOn, DTFMDetectOn, "
                            "WaitMessage, PlayOverlap, DialTone from programs"))) {
        sendList(rq, q, rqSendPrgList, true);
    }
}

void SendSubrtnList(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    if (open(rq, q, QStringLiteral("select code, name, notice from Subroutines"))) {
        sendList(rq, q, rqSendSubrtnList, false);
    }
}

void ChangePrg(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const TPrgRec p = recordOf(rq);
    if (!lookUp(rq, q, QStringLiteral("select name from programs where code=:prmInt"), p.code,
                errNoProgram) ||
        !notRunning(rq, q, p.code) ||
        !nameIsFree(rq, q, QStringLiteral("programs"), p.name, p.code, errProgramExists)) {
        return;
    }
    if (!exec(rq, q,
              QStringLiteral("update programs set name=:prmStr, notice=:prmStr2, "
                             "IsExclusive=:prmBool, OutputOn=:prmBool2, DTFMDetectOn=:prmBool3, "
                             "WaitMessage=:prmInt2, PlayOverlap=:prmInt3, DialTone=:prmBool4 "
                             "where code=:prmInt"),
              {{"prmStr", p.name},
               {"prmStr2", p.notice},
               {"prmBool", p.isExclusive},
               {"prmBool2", p.outputOn},
               {"prmBool3", p.dtmfDetectOn},
               {"prmInt2", p.waitMessage},
               {"prmInt3", p.playOverlap},
               {"prmBool4", p.dialTone},
               {"prmInt", p.code}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqChangePrg), rq.handle);
}

void AddPrg(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const TPrgRec p = recordOf(rq);
    if (!open(rq, q, QStringLiteral("select * from programs where name=:prmStr"),
              {{"prmStr", p.name}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        return answer(rq, errProgramExists);
    }
    if (!exec(rq, q,
              QStringLiteral("insert into programs (name, notice, IsExclusive, OutputOn, "
                             "DTFMDetectOn, WaitMessage, PlayOverlap, DialTone) values (:prmStr, "
                             ":prmStr2, :prmBool, :prmBool2, :prmBool3, :prmInt2, :prmInt3, "
                             ":prmBool4)"),
              {{"prmStr", p.name},
               {"prmStr2", p.notice},
               {"prmBool", p.isExclusive},
               {"prmBool2", p.outputOn},
               {"prmBool3", p.dtmfDetectOn},
               {"prmInt2", p.waitMessage},
               {"prmInt3", p.playOverlap},
               {"prmBool4", p.dialTone}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqAddPrg), rq.handle);
}

void DeletePrg(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const int32_t code = rq.i32(kCodeAt);
    if (!lookUp(rq, q, QStringLiteral("select name from programs where code=:prmInt"), code,
                errNoProgram)) {
        return;
    }
    if (!open(rq, q, QStringLiteral("select * from channellist where programcode=:prmInt"),
              {{"prmInt", code}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        return answer(rq, errProgramOnChannel);
    }
    if (!open(rq, q, QStringLiteral("select id from plans where PrgID=:prmInt"),
              {{"prmInt", code}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        return answer(rq, errProgramInPlan);
    }
    if (!open(rq, q, QStringLiteral("select * from AudioFiles where IDPrg=:prmInt"),
              {{"prmInt", code}})) {
        return;
    }
    QStringList files;
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        files << field(q, "NameInServer");
    }

    // The rows go first, together: a failure leaves every row and every file, and
    // no row ever points at a file already deleted.
    QSqlDatabase conn = QSqlDatabase::database(ctx.connectionName(), false);
    const bool inTransaction = conn.isOpen() && conn.transaction();
    auto fail = [&] {
        if (inTransaction) {
            conn.rollback();
        }
    };
    if (!exec(rq, q, QStringLiteral("delete from AudioFiles where IDPrg=:prmInt"),
              {{"prmInt", code}}) ||
        !exec(rq, q, QStringLiteral("delete from programs where code=:prmInt"),
              {{"prmInt", code}})) {
        return fail();
    }
    if (inTransaction && !conn.commit()) {
        conn.rollback();
        return answer(rq, errQuery);
    }
    // Only names the service could have made are deleted, and only in its prompt folder.
    for (const QString& name : files) {
        const QString path = promptPath(ctx.audioDir(), name);
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
    rq.server.SendMsg(replies::fixed(rqDeletePrg), rq.handle);
}

void ChangeSubrtn(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const TPrgRec p = recordOf(rq);
    if (!lookUp(rq, q, QStringLiteral("select name from Subroutines where code=:prmInt"), p.code,
                errNoSubroutine) ||
        !nameIsFree(rq, q, QStringLiteral("Subroutines"), p.name, p.code, errSubroutineExists)) {
        return;
    }
    if (!exec(rq, q,
              QStringLiteral("update Subroutines set name=:prmStr, notice=:prmStr2 where "
                             "code=:prmInt"),
              {{"prmStr", p.name}, {"prmStr2", p.notice}, {"prmInt", p.code}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqChangeSubrtn), rq.handle);
}

void AddSubrtn(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const TPrgRec p = recordOf(rq);
    if (!open(rq, q, QStringLiteral("select * from subroutines where name=:prmStr"),
              {{"prmStr", p.name}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        return answer(rq, errSubroutineExists);
    }
    if (!exec(rq, q,
              QStringLiteral("insert into subroutines (name, notice) values (:prmStr, :prmStr2)"),
              {{"prmStr", p.name}, {"prmStr2", p.notice}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqAddSubrtn), rq.handle);
}

void DeleteSubrtn(const Request& rq, const Context& ctx) {
    TMyQuery& q = ctx.query();
    const int32_t code = rq.i32(kCodeAt);
    if (!lookUp(rq, q, QStringLiteral("select code from Subroutines where code=:prmInt"), code,
                errNoSubroutine) ||
        !exec(rq, q, QStringLiteral("delete from Subroutines where code=:prmInt"),
              {{"prmInt", code}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqDeleteSubrtn), rq.handle);
}

}  // namespace programs
