// The broker: serves the channel threads' mailbox slots in slot order, writes every
// entry to the event log (diagnostics to the service log), forwards start-up and step
// failures to the consoles of the user who started the channel, and answers the
// threads' voice-mail requests from the database.

#include <QFile>

#include "channel/folder_file.h"
#include "channel/mailbox_codes.h"
#include "db/password_hash.h"
#include "db/stores.h"
#include "engine/engine_slot.h"
#include "log/service_log.h"
#include "protocol/console_server.h"
#include "text/fixed_text.h"
#include "time/clock.h"
#include "time/tdatetime.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {

constexpr int kEventTextChars = 49;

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

EventRow ChannelEngine::eventRow(const Slot& slot, const MailboxEntry& e) const {
    EventRow row;
    row.dateTime = appClock().now();
    row.msgType = e.MsgType;
    row.msgCode = e.MsgCode;
    row.channelCode = slot.channelCode;
    const bool voiceMail = e.MsgType == mtThread && e.MsgCode == rqVoiceMailSaved;
    row.msg = voiceMail ? QStringLiteral("Создан файл голосовой почты")
                        : e.MsgParam.left(kEventTextChars);
    row.msgWithCmd = e.MsgWithCmd;
    QByteArray data(reinterpret_cast<const char*>(e.MsgData.data()), kMsgDataSize);
    const double eventTime = wire::getF64(data, 8);
    row.message = eventTime > 0 ? tdt::dateTimeText(eventTime) : QString();
    return row;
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
    Stores& db = *ctx_.stores;
    const QString box = e.MsgParam;
    // Listing, playing and deleting need the mailbox whose password this call checked.
    const bool boxVerified = !box.isEmpty() && box == slot.verifiedBox;
    // Whether message `id` may be played or deleted by this thread: a message of the
    // checked mailbox, or the one it recorded itself.
    const auto mayTouch = [&](int id, bool& failed) {
        const auto row = db.voiceMail.owner(id);
        failed = !row.ok;
        if (!row.value) {
            return false;
        }
        return (!slot.verifiedBox.isEmpty() && row.value->mailNo == slot.verifiedBox) ||
               (!slot.lastRecordedFile.isEmpty() && row.value->fileName == slot.lastRecordedFile);
    };

    switch (e.MsgCode) {
        case rqVoiceMailSaved: {
            voiceMessageWrites_.succeeded();
            const auto user = db.users.userCodeOf(e.MsgParam);
            if (!user.ok) {
                return false;
            }
            slot.lastRecordedFile = e.MsgFileName.trimmed();
            if (user.value) {
                return db.voiceMail.add(*user.value, appClock().now(), e.MsgFileName, e.MsgLength,
                                        e.MsgAbonentNumber);
            }
            return db.events.insertUserNotFound(appClock().now(), mtThread, stUserNotFound,
                                                slot.channelCode,
                                                QStringLiteral("Ошибка. Пользователь не найден"));
        }
        case rqDeleteMessage: {
            const auto id = messageId(e.MsgParam);
            bool failed = false;
            if (!id || !mayTouch(*id, failed)) {
                return !failed;
            }
            const auto file = db.voiceMail.fileToDelete(*id);
            if (!file.ok) {
                return false;
            }
            if (file.value) {
                deleteVoiceFile(*file.value);
            }
            return db.voiceMail.remove(*id);
        }
        case rqLastMessageID: {
            const auto code = db.voiceMail.codeOfFile(e.MsgFileName);
            e.ResultCode = code.value;
            return code.ok;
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
            const auto message = db.voiceMail.message(*id);
            if (!message.ok) {
                return false;
            }
            if (message.value) {
                e.MsgFileName = message.value->fileName;
                e.MsgResult2 = tdt::dateTimeText(message.value->dateTimeDays);
                e.MsgLength = message.value->dateTimeDays;
            }
            if (e.MarkHeard && !db.voiceMail.markHeard(*id)) {
                e.MsgFileName.clear();
                e.MsgResult2.clear();
                return false;
            }
            return true;
        }
        case rqBoxExists: {
            e.MsgParam = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            const auto exists = db.users.mailboxExists(box);
            e.MsgParam = exists.value ? QStringLiteral("1") : QStringLiteral("0");
            return exists.ok;
        }
        case rqBoxPassword: {
            e.MsgParam = QStringLiteral("0");
            slot.verifiedBox.clear();
            if (box.isEmpty() || e.MsgResult2.isEmpty()) {
                return true;
            }
            // Mailbox passwords are kept as salted hashes and compared here.
            const auto hash = db.users.mailPasswordHash(box);
            if (!hash.ok) {
                return false;
            }
            if (hash.value && verifyPassword(*hash.value, e.MsgResult2)) {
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
            const bool heardOnly = e.MsgCode == rqDeleteHeard;
            const auto files = db.voiceMail.boxFiles(box, heardOnly);
            if (!files.ok) {
                return false;
            }
            for (const QString& name : files.value) {
                deleteVoiceFile(name);
            }
            return db.voiceMail.removeBox(box, heardOnly);
        }
        case rqBoxHasMail: {
            e.MsgParam = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            const auto has = db.voiceMail.boxHasMail(box);
            e.MsgParam = has.value ? QStringLiteral("1") : QStringLiteral("0");
            return has.ok;
        }
        case rqMailList: {
            e.VMList.clear();
            if (!boxVerified) {
                return true;
            }
            const auto list = db.voiceMail.boxList(box);
            for (const MailboxMessage& m : list.value) {
                e.VMList.push_back({m.code, m.dateTime, m.abonentNumber});
            }
            return list.ok;
        }
        case rqMailCounts: {
            e.MsgParam = QStringLiteral("0");
            e.MsgResult2 = QStringLiteral("0");
            if (box.isEmpty()) {
                return true;
            }
            const auto total = db.voiceMail.boxCount(box, false);
            if (!total.ok) {
                return false;
            }
            if (total.value == 0) {
                return true;
            }
            const auto unheard = db.voiceMail.boxCount(box, true);
            if (!unheard.ok) {
                return false;
            }
            e.MsgResult2 = QString::number(total.value);
            e.MsgParam = QString::number(unheard.value);
            return true;
        }
        case rqMaxLength: {
            const auto length = db.users.maxLengthOfActive(e.MsgParam.trimmed());
            e.MsgParam.clear();
            e.MsgLength = 0;
            if (!length.ok || !length.value) {
                return false;
            }
            // The thread reads the length itself; the text goes with it.
            e.MsgLength = length.value->days;
            if (!length.value->isNull) {
                e.MsgParam = tdt::longTimeText(length.value->days);
            }
            return true;
        }
        default:
            return true;
    }
}

void ChannelEngine::ProcessThreadEvents() {
    // Every row of this pass goes into one transaction. A request's own writes and a
    // thread's end are made outside it, after what came before is committed.
    EventBatch batch(ctx_.stores->events);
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
            // A lost message is also said where an operator sees it when the disk that holds
            // the log is full too.
            if (!e.MsgFileName.isEmpty()) {
                voiceMessageWrites_.failed(e.MsgFileName, e.MsgResult2);
            }
            box.release();
            continue;
        }
        const bool logged = batch.add(eventRow(slot, e));
        forward(slot, e);
        const bool isRequest = e.MsgType == mtThread && isRequestCode(e.MsgCode);
        const bool ends = e.MsgType == mtThread && e.MsgCode == stThreadEnd;
        if (isRequest || ends || !logged) {
            batch.commit();
        }
        if (!logged && !ends) {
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
        if (ends) {
            FinishThread(i);
            continue;
        }
        box.release();
    }
}
