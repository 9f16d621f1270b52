// The voice-mail questions a channel thread asks the service through its mailbox.

#include "channel/mailbox_codes.h"
#include "channel/step_result.h"
#include "channel/thread_secretary.h"
#include "program/opcode.h"

// Without a recorded file the answer is "0" and no request is posted; otherwise the awaited
// reply's ResultCode is the ID.
QString TThreadSecretary::RequestLastVoiceMailID() {
    if (LastVMFile.isEmpty()) {
        return QStringLiteral("0");
    }
    MailboxEntry args;
    args.MsgFileName = LastVMFile;
    const MailboxEntry reply = rt_.request(rqLastMessageID, opGetLastVoiceMailID, args, true);
    return QString::number(reply.ResultCode);
}

// The ID "0" posts nothing. The request is not awaited, and a numeric ID also leaves the local
// list at once.
void TThreadSecretary::RequestDeleteVoiceMail(const QString& id) {
    if (id == QLatin1String("0")) {
        return;
    }
    MailboxEntry args;
    args.MsgParam = id;
    rt_.request(rqDeleteMessage, opDeleteVoiceMail, args, false);
    bool ok = false;
    const int32_t code = id.toInt(&ok);
    if (ok) {
        vm_.remove(code);
    }
}

// The box goes in MsgParam and the password in MsgResult2. The reply's MsgParam is stored in
// `resultVar`, and SetVar's code is the result.
int32_t TThreadSecretary::requestWithResult(int32_t code, int32_t opcode, const QString& box,
                                            const QString& password, const QString& resultVar) {
    MailboxEntry args;
    args.MsgParam = box;
    args.MsgResult2 = password;
    const MailboxEntry reply = rt_.request(code, opcode, args, true);
    return rt_.Vars.SetVar(resultVar, reply.MsgParam);
}

// A box-wide request that is posted but not awaited.
void TThreadSecretary::requestForBox(int32_t code, int32_t opcode, const QString& box) {
    MailboxEntry args;
    args.MsgParam = box;
    rt_.request(code, opcode, args, false);
}

// Awaited; the reply's VMList replaces the list that the navigation steps walk.
void TThreadSecretary::RequestMailList(const QString& box) {
    MailboxEntry args;
    args.MsgParam = box;
    const MailboxEntry reply = rt_.request(rqMailList, opGetMailList, args, true);
    vm_.setList(reply.VMList);
}
