#include "requests/voicemail/voicemail_requests.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "channel/folder_file.h"
#include "db/my_query.h"
#include "db/sql_text.h"
#include "host/secretary_service.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/vcmail_rec.h"
#include "requests/voicemail/voice_file.h"
#include "wire/byte_io.h"

namespace {

constexpr int kRightAllMail = 14;
// A chunk larger than this is cut down; the console asks for the rest.
constexpr int32_t kMaxChunk = 16 * 1024 * 1024;

const TClientRec* client(const Request& rq) {
    const int i = rq.server.FindClient(rq.handle);
    return i < 0 ? nullptr : &rq.server.clients()[i];
}

bool ownOnly(const TClientRec& c) {
    return !c.holds(kRightAllMail);
}

// The codes among `codes` that belong to the user with `login`; -1 on failure.
bool ownCodes(TMyQuery& q, const QString& login, const QList<int>& codes, QSet<int>* own) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select a.code from voicemail a, users b where a.usercode=b.code and "
                            "b.login=:prmStr and a.code in ") +
             sqltext::numberList(codes));
    q.ParamByName(QStringLiteral("prmStr")).SetValue(login);
    if (!q.Open()) {
        return false;
    }
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        own->insert(ds.FieldByName(QStringLiteral("code")).AsInteger());
    }
    q.Close();
    return true;
}

void sendVcMailList(const Request& rq, SecretaryService& service) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    TMyQuery& q = service.MyQuery();
    q.Close();
    q.ClearSQL();
    if (ownOnly(*c)) {
        q.AddSQL(
            QStringLiteral("select a.*, b.login from voicemail a, users b where "
                           "a.usercode=b.code and b.login=:prmStr order by a.code"));
        q.ParamByName(QStringLiteral("prmStr")).SetValue(c->Login);
    } else {
        q.AddSQL(
            QStringLiteral("select a.*, b.login from voicemail a, users b where "
                           "a.usercode=b.code order by a.code"));
    }
    if (!q.Open()) {
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendVcMailList, ds.RecordCount(), vcmailrec::kSize);
    qsizetype i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TVcMailListRec v;
        v.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        v.login = ds.FieldByName(QStringLiteral("login")).AsString().trimmed();
        v.userCode = ds.FieldByName(QStringLiteral("usercode")).AsInteger();
        v.dateTime = ds.FieldByName(QStringLiteral("date_time")).AsTDateTime();
        v.length = ds.FieldByName(QStringLiteral("length")).AsTDateTime();
        v.abonentNumber = ds.FieldByName(QStringLiteral("abonentnumber")).AsString().trimmed();
        v.wasHear = ds.FieldByName(QStringLiteral("washear")).AsBoolean();
        writeVcMailListRec(reply, replies::itemOffset(i, vcmailrec::kSize), v);
    }
    q.Close();
    rq.server.SendWhole(reply, rq.handle);
}

void sendChunkVcMail(const Request& rq, SecretaryService& service) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    const int32_t code = rq.i32(26);
    const int32_t offset = rq.i32(30);
    const int32_t wanted = std::min(rq.i32(53), kMaxChunk);
    TMyQuery& q = service.MyQuery();
    if (ownOnly(*c)) {
        QSet<int> own;
        if (!ownCodes(q, c->Login, {code}, &own)) {
            rq.server.SendCode(errQuery, rq.handle);
            return;
        }
        if (!own.contains(code)) {
            rq.server.SendCode(errNoRights, rq.handle);
            return;
        }
    }
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select filename, washear from voicemail where code=:prmInt"));
    q.ParamByName(QStringLiteral("prmInt")).SetValue(code);
    if (!q.Open()) {
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    TMyDataSet& ds = q.DataSet();
    const QString name = ds.FieldByName(QStringLiteral("filename")).AsString().trimmed();
    const bool heard = ds.FieldByName(QStringLiteral("washear")).AsBoolean();
    const bool found = !ds.IsEmpty();
    q.Close();
    const QString path = QDir(service.voiceMailDir()).filePath(name);
    if (!found || !isBareFileName(name) || !QFile::exists(path)) {
        rq.server.SendCode(errNoAudioFile, rq.handle);
        return;
    }
    const auto chunk = readVoiceChunk(path, offset, wanted);
    if (!chunk) {
        // The file is there but is not a voice message the service wrote.
        rq.server.SendCode(errNoAudioFile, rq.handle);
        return;
    }
    if (!heard) {
        q.ClearSQL();
        q.AddSQL(QStringLiteral("update voicemail set washear='true' where code=:prmInt"));
        q.ParamByName(QStringLiteral("prmInt")).SetValue(code);
        if (!q.ExecSQL()) {
            rq.server.SendCode(errQuery, rq.handle);
            return;
        }
    }
    const qsizetype b = chunk->bytes.size();
    QByteArray reply = packet::make(successCode(rqSendChunkVcMail), packet::kKindRequest,
                                    std::max<qsizetype>(packet::kFixedSize, 57 + b));
    wire::putI32(reply, 30, chunk->dataSize);
    wire::putU8(reply, 34, chunk->reachesEnd ? 1 : 0);
    reply.replace(35, 18, chunk->format);
    wire::putI32(reply, 53, static_cast<int32_t>(b));
    reply.replace(57, b, chunk->bytes);
    rq.server.SendWhole(reply, rq.handle);
}

void deleteVcMail(const Request& rq, SecretaryService& service) {
    const TClientRec* c = client(rq);
    if (!c) {
        return;
    }
    const int32_t n = rq.i32(26);
    const qsizetype len = std::min<qsizetype>(rq.message.size(), rq.i32(0));
    if (n < 0 || 30 + qsizetype(n) * 4 > len) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    QList<int> codes;
    for (int32_t i = 0; i < n; ++i) {
        codes << rq.i32(30 + qsizetype(i) * 4);
    }
    TMyQuery& q = service.MyQuery();
    if (ownOnly(*c)) {
        QSet<int> own;
        if (!ownCodes(q, c->Login, codes, &own)) {
            rq.server.SendCode(errQuery, rq.handle);
            return;
        }
        // Codes of messages that no longer exist are no one's; only another user's
        // existing message refuses the request.
        q.ClearSQL();
        q.AddSQL(QStringLiteral("select code from voicemail where code in ") +
                 sqltext::numberList(codes));
        if (!q.Open()) {
            rq.server.SendCode(errQuery, rq.handle);
            return;
        }
        for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
            if (!own.contains(ds.FieldByName(QStringLiteral("code")).AsInteger())) {
                q.Close();
                rq.server.SendCode(errNoRights, rq.handle);
                return;
            }
        }
        q.Close();
    }
    const QString list = sqltext::numberList(codes);
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select filename from voicemail where code in ") + list);
    if (!q.Open()) {
        rq.server.SendCode(errQuery, rq.handle);
        return;
    }
    QStringList files;
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        files << ds.FieldByName(QStringLiteral("filename")).AsString().trimmed();
    }
    q.Close();
    if (!files.isEmpty()) {
        // Rows first, in one statement: a failure leaves rows and files both in place.
        q.ClearSQL();
        q.AddSQL(QStringLiteral("delete from voicemail where code in ") + list);
        if (!q.ExecSQL()) {
            rq.server.SendCode(errQuery, rq.handle);
            return;
        }
        const QDir dir(service.voiceMailDir());
        for (const QString& name : files) {
            if (isBareFileName(name)) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    rq.server.SendMsg(replies::fixed(rqDeleteVcMail), rq.handle);
}

}  // namespace

void registerVoiceMailRequests(RequestTable& table, SecretaryService& service) {
    table.add(rqSendVcMailList, [&service](const Request& rq) { sendVcMailList(rq, service); });
    table.add(rqSendChunkVcMail, [&service](const Request& rq) { sendChunkVcMail(rq, service); });
    table.add(rqDeleteVcMail, [&service](const Request& rq) { deleteVcMail(rq, service); });
}
