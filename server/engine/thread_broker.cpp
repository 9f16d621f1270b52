// The broker: serves the channel threads' mailbox slots in slot order, writes every
// entry to the event log (diagnostics to the service log), forwards start-up and step
// failures to the consoles of the user who started the channel, and answers the
// threads' voice-mail requests from the database.

#include <QFile>

#include "channel/folder_file.h"
#include "channel/mailbox_codes.h"
#include "db/my_query.h"
#include "db/password_hash.h"
#include "engine/engine_slot.h"
#include "host/service_log.h"
#include "protocol/console_server.h"
#include "text/fixed_text.h"
#include "time/clock.h"
#include "time/tdatetime.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {

constexpr int kEventTextChars = 49;

void start(TMyQuery& q, const QString& sql) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
}

void setStr(TMyQuery& q, const char* name, const QString& v) {
    q.ParamByName(QString::fromLatin1(name)).SetValue(v);
}
void setInt(TMyQuery& q, const char* name, int v) {
    q.ParamByName(QString::fromLatin1(name)).SetValue(v);
}

// The neutral replies a thread gets when its request could not be answered.
void neutralReply(MailboxEntry& e) {
    e.VMList.clear();
    e.MsgParam = QStringLiteral("0");
    e.MsgResult2 = QStringLiteral("0");
    e.MsgFileName.clear();
    e.ResultCode = 0;
}

// A message ID from a thread: a whole positive number, or nothing.
std::optional<int> messageId(const QString& text) {
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok && id > 0 ? std::optional<int>(id) : std::nullopt;
}

bool isRequestCode(int32_t code) {
    return code == rqVoiceMailSaved || (code >= rqDeleteMessage && code <= rqMailCounts) ||
           code == rqMaxLength;
}

}  // namespace

bool ChannelEngine::insertEvent(const Slot& slot, const MailboxEntry& e) {
    TMyQuery& q = *ctx_.query;
    start(q, QStringLiteral("insert into eventlog (date_time, msgtypecode, msgcode, channelcode, "
                            "msg, MsgWithCmd, \"message\") values (:prmDatetime1, :prmInt2, "
                            ":prmInt3, :prmInt4, :prmStr, :prmInt, :prmStr2)"));
    q.ParamByName(QStringLiteral("prmDatetime1")).SetValue(appClock().now());
    setInt(q, "prmInt2", e.MsgType);
    setInt(q, "prmInt3", e.MsgCode);
    setInt(q, "prmInt4", slot.channelCode);
    const bool voiceMail = e.MsgType == mtThread && e.MsgCode == rqVoiceMailSaved;
    setStr(q, "prmStr",
           voiceMail ? QStringLiteral("Создан файл голосовой почты")
                     : e.MsgParam.left(kEventTextChars));
    setInt(q, "prmInt", e.MsgWithCmd);
    QByteArray data(reinterpret_cast<const char*>(e.MsgData.data()), kMsgDataSize);
    const double eventTime = wire::getF64(data, 8);
    setStr(q, "prmStr2", eventTime > 0 ? tdt::dateTime(tdt::toDateTime(eventTime)) : QString());
    return q.ExecSQL();
}

void ChannelEngine::forward(const Slot& slot, const MailboxEntry& e) {
    if (!e.NotifyConsole || slot.login.isEmpty() || e.ErrorText.isEmpty() ||
        e.MsgType != mtThread ||
        (e.MsgCode != stComFailed && e.MsgCode != stChannelFailed && e.MsgCode != stRunError)) {
        return;
    }
    ConsoleServer* console = ctx_.console ? ctx_.console() : nullptr;
    if (!console) {
        return;
    }
    QByteArray m(packet::kFixedSize, '\0');
    wire::putI32(m, packet::kOffLen, packet::kFixedSize);
    wire::putI32(m, packet::kOffCode, ntfChannelError);
    fixedtext::write(m, 26, 100, e.ErrorText);
    fixedtext::write(m, 127, 36, slot.hardName);
    for (const TClientRec& c : console->clients()) {
        if (c.Login == slot.login) {
            console->SendMsg(m, c.SocketHandle);
        }
    }
}

void ChannelEngine::deleteVoiceFile(const QString& storedName) {
    // Only a bare name inside the voice-mail folder is ever removed.
    const QString path = pathInFolder(ctx_.voiceMailDir, storedName.trimmed());
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
}

bool ChannelEngine::answerRequest(Slot& slot, MailboxEntry& e) {
    TMyQuery& q = *ctx_.query;
    const QString box = e.MsgParam;
    // Listing, playing and deleting need the mailbox whose password this call checked.
    const bool boxVerified = !box.isEmpty() && box == slot.verifiedBox;
    // Whether message `id` may be played or deleted by this thread: a message of the
    // checked mailbox, or the one it recorded itself.
    const auto mayTouch = [&](int id, bool& failed) {
        start(q, QStringLiteral("select a.filename, b.mailno from voicemail a left join users b "
                                "on a.usercode=b.code where a.code=:prmInt"));
        setInt(q, "prmInt", id);
        if (!q.Open()) {
            failed = true;
            return false;
        }
        if (q.DataSet().IsEmpty()) {
            return false;
        }
        const QString file =
            q.DataSet().FieldByName(QStringLiteral("filename")).AsString().trimmed();
        const QString mailNo =
            q.DataSet().FieldByName(QStringLiteral("mailno")).AsString().trimmed();
        return (!slot.verifiedBox.isEmpty() && mailNo == slot.verifiedBox) ||
               (!slot.lastRecordedFile.isEmpty() && file == slot.lastRecordedFile);
    };

    switch (e.MsgCode) {
        case rqVoiceMailSaved: {
            start(q, QStringLiteral("select * from users where login=upper(:prmStr)"));
            setStr(q, "prmStr", e.MsgParam);
            if (!q.Open()) {
                return false;
            }
            slot.lastRecordedFile = e.MsgFileName.trimmed();
            if (!q.DataSet().IsEmpty()) {
                const int user = q.DataSet().FieldByName(QStringLiteral("code")).AsInteger();
                start(q,
                      QStringLiteral("insert into voicemail (usercode, date_time, filename, "
                                     "\"length\", abonentnumber, washear) values (:prmInt, "
                                     ":prmDateTime1, :prmStr, :prmDateTime2, :prmStr2, 'false')"));
                setInt(q, "prmInt", user);
                q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(appClock().now());
                setStr(q, "prmStr", e.MsgFileName);
                q.ParamByName(QStringLiteral("prmDateTime2")).SetValue(e.MsgLength);
                setStr(q, "prmStr2", e.MsgAbonentNumber);
                return q.ExecSQL();
            }
            start(q, QStringLiteral("insert into eventlog (date_time, msgtypecode, msgcode, "
                                    "channelcode, msg) values (:prmDatetime1, :prmInt2, :prmInt3, "
                                    ":prmInt4, :prmStr)"));
            q.ParamByName(QStringLiteral("prmDatetime1")).SetValue(appClock().now());
            setInt(q, "prmInt2", mtThread);
            setInt(q, "prmInt3", stUserNotFound);
            setInt(q, "prmInt4", slot.channelCode);
            setStr(q, "prmStr", QStringLiteral("Ошибка. Пользователь не найден"));
            return q.ExecSQL();
        }
        case rqDeleteMessage: {
            const auto id = messageId(e.MsgParam);
            bool failed = false;
            if (!id || !mayTouch(*id, failed)) {
                return !failed;
            }
            start(q, QStringLiteral("select * from voicemail where code=:prmInt"));
            setInt(q, "prmInt", *id);
            if (!q.Open()) {
                return false;
            }
            if (!q.DataSet().IsEmpty()) {
                deleteVoiceFile(q.DataSet().FieldByName(QStringLiteral("filename")).AsString());
            }
            start(q, QStringLiteral("delete from voicemail where code=:prmInt"));
            setInt(q, "prmInt", *id);
            return q.ExecSQL();
        }
        case rqLastMessageID: {
            e.ResultCode = 0;
            start(q, QStringLiteral("select code from voicemail where filename=:prmStr"));
            setStr(q, "prmStr", e.MsgFileName);
            if (!q.Open()) {
                return false;
            }
            if (!q.DataSet().IsEmpty()) {
                e.ResultCode = q.DataSet().FieldByName(QStringLiteral("code")).AsInteger();
            }
            return true;
        }
        case rqGetMessage: {
            e.MsgFileName.clear();
            e.MsgResult2.clear();
            e.MsgLength = 0;  // the date the thread speaks, as a number
            const auto id = messageId(e.MsgParam);
            bool failed = false;
            if (!id || !mayTouch(*id, failed)) {
                return !failed;
            }
            start(q,
                  QStringLiteral("select filename, date_time from voicemail where code=:prmInt"));
            setInt(q, "prmInt", *id);
            if (!q.Open()) {
                return false;
            }
            if (!q.DataSet().IsEmpty()) {
                e.MsgFileName =
                    q.DataSet().FieldByName(QStringLiteral("filename")).AsString().trimmed();
                e.MsgResult2 = tdt::dateTime(
                    q.DataSet().FieldByName(QStringLiteral("date_time")).AsDateTime());
                e.MsgLength = q.DataSet().FieldByName(QStringLiteral("date_time")).AsTDateTime();
            }
            if (e.MarkHeard) {
                start(q, QStringLiteral("update voicemail set washear='true' where code=:prmInt"));
                setInt(q, "prmInt", *id);
                if (!q.ExecSQL()) {
                    e.MsgFileName.clear();
                    e.MsgResult2.clear();
                    return false;
                }
            }
            return true;
        }
        case rqBoxExists:
            e.MsgParam = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            start(q, QStringLiteral("select * from users where mailno=:prmStr"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            e.MsgParam = q.DataSet().IsEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            return true;
        case rqBoxPassword: {
            e.MsgParam = QStringLiteral("0");
            slot.verifiedBox.clear();
            if (box.isEmpty() || e.MsgResult2.isEmpty()) {
                return true;
            }
            // Mailbox passwords are kept as salted hashes and compared here.
            start(q, QStringLiteral("select MailPassword from users where mailno=:prmStr"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            if (!q.DataSet().IsEmpty() &&
                verifyPassword(q.DataSet().FieldByName(QStringLiteral("MailPassword")).AsString(),
                               e.MsgResult2)) {
                e.MsgParam = QStringLiteral("1");
                slot.verifiedBox = box;
            }
            e.MsgResult2.clear();
            return true;
        }
        case rqDeleteAll:
        case rqDeleteHeard: {
            if (!boxVerified) {
                return true;
            }
            const QString heard =
                e.MsgCode == rqDeleteHeard ? QStringLiteral("washear='true' and ") : QString();
            const QString where =
                QStringLiteral("usercode in (select code from users where mailno=:prmStr)");
            start(q, QStringLiteral("select * from voicemail where ") + heard + where);
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
                deleteVoiceFile(ds.FieldByName(QStringLiteral("filename")).AsString());
            }
            start(q, QStringLiteral("delete from voicemail where ") + heard + where);
            setStr(q, "prmStr", box);
            return q.ExecSQL();
        }
        case rqBoxHasMail:
            e.MsgParam = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            start(q, QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code "
                                    "and mailno=:prmStr"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            e.MsgParam = q.DataSet().IsEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            return true;
        case rqMailList:
            e.VMList.clear();
            if (!boxVerified) {
                return true;
            }
            start(q, QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code "
                                    "and mailno=:prmStr order by a.date_time desc"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
                e.VMList.push_back(
                    {ds.FieldByName(QStringLiteral("code")).AsInteger(),
                     ds.FieldByName(QStringLiteral("date_time")).AsTDateTime(),
                     ds.FieldByName(QStringLiteral("abonentnumber")).AsString().trimmed()});
            }
            return true;
        case rqMailCounts: {
            e.MsgParam = QStringLiteral("0");
            e.MsgResult2 = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            start(q, QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code "
                                    "and mailno=:prmStr"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            const int total = q.DataSet().RecordCount();
            if (total == 0) {
                return true;
            }
            start(q, QStringLiteral("select a.* from voicemail a, users b where a.usercode=b.code "
                                    "and a.washear='false' and mailno=:prmStr"));
            setStr(q, "prmStr", box);
            if (!q.Open()) {
                return false;
            }
            e.MsgResult2 = QString::number(total);
            e.MsgParam = QString::number(q.DataSet().RecordCount());
            return true;
        }
        case rqMaxLength:
            start(q, QStringLiteral("select maxlength from users where login=:prmStr and "
                                    "users.\"active\"='true'"));
            setStr(q, "prmStr", e.MsgParam.trimmed());
            e.MsgParam.clear();
            e.MsgLength = 0;
            if (!q.Open() || q.DataSet().IsEmpty()) {
                return false;
            }
            // The thread reads the length itself; the text goes with it.
            e.MsgLength = q.DataSet().FieldByName(QStringLiteral("maxlength")).AsTDateTime();
            if (!q.DataSet().FieldByName(QStringLiteral("maxlength")).IsNull()) {
                e.MsgParam = tdt::longTime(tdt::toDateTime(
                    q.DataSet().FieldByName(QStringLiteral("maxlength")).AsTDateTime()));
            }
            return true;
        default:
            return true;
    }
}

void ChannelEngine::ProcessThreadEvents() {
    for (int i = 0; i < slotCount(); ++i) {
        if (!slotBusy(i)) {
            continue;
        }
        Slot& slot = *slots_[i];
        ThreadMailbox& box = slot.thread->mailbox();
        if (!box.isPending()) {
            continue;
        }
        MailboxEntry e = box.entry();
        if (e.MsgType == mtThread && e.MsgCode == stDiagnostic) {
            WriteLogMsg(QStringLiteral("Ошибка в потоке"), QStringLiteral("Канал ") + slot.hardName,
                        QString(), e.MsgParam);
            box.release();
            continue;
        }
        const bool logged = insertEvent(slot, e);
        forward(slot, e);
        const bool isRequest = e.MsgType == mtThread && isRequestCode(e.MsgCode);
        if (!logged && !(e.MsgType == mtThread && e.MsgCode == stThreadEnd)) {
            // The request still counts when the event log cannot take its row: a
            // recorded message is listed all the same.
            if (isRequest && e.MsgCode == rqVoiceMailSaved) {
                answerRequest(slot, e);
            }
            neutralReply(e);
            box.release([&e](MailboxEntry& m) { m = e; });
            return;
        }
        if (isRequest) {
            if (!answerRequest(slot, e)) {
                if (e.MsgCode != rqMaxLength) {
                    neutralReply(e);
                }
                box.release([&e](MailboxEntry& m) { m = e; });
                return;
            }
            box.release([&e](MailboxEntry& m) { m = e; });
            continue;
        }
        if (e.MsgType == mtThread && e.MsgCode == stThreadEnd) {
            FinishThread(i);
            continue;
        }
        box.release();
    }
}
