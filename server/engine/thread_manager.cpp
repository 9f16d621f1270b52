// Starting and stopping channel threads, the clean-up after a thread has ended, the
// activity flags of the channel list and the channel requests 2, 4, 5 and 11.

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "channel/folder_file.h"
#include "db/my_query.h"
#include "db/sql_text.h"
#include "engine/engine_slot.h"
#include "program/stored_command.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/channel_rec.h"
#include "wire/codes.h"

namespace {

// "select * from channellist where devicename = ... and channelhardname = ...".
bool selectChannel(TMyQuery& q, const QString& device, const QString& hardName) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral(
        "select * from channellist where devicename = :prmStr and channelhardname = :prmStr2"));
    q.ParamByName(QStringLiteral("prmStr")).SetValue(device);
    q.ParamByName(QStringLiteral("prmStr2")).SetValue(hardName);
    return q.Open();
}

uint32_t nonNegative(int v) {
    return v < 0 ? 0u : static_cast<uint32_t>(v);
}

}  // namespace

ChannelEngine::ChannelEngine(EngineContext context) : ctx_(std::move(context)) {}

ChannelEngine::~ChannelEngine() {
    // Threads still here at destruction are told to stop; their last entry is taken so
    // that they can end.
    for (auto& slot : slots_) {
        if (slot && slot->thread) {
            slot->thread->Terminate();
        }
    }
    for (auto& slot : slots_) {
        while (slot && slot->thread && !slot->thread->isFinished()) {
            if (slot->thread->mailbox().isPending()) {
                slot->thread->mailbox().release();
            }
            QThread::msleep(1);
        }
    }
}

bool ChannelEngine::slotBusy(int index) const {
    return index >= 0 && index < slotCount() && slots_[index] && slots_[index]->thread;
}

int ChannelEngine::runningCount() const {
    int n = 0;
    for (int i = 0; i < slotCount(); ++i) {
        n += slotBusy(i) ? 1 : 0;
    }
    return n;
}

void ChannelEngine::loadPlans() {
    if (plans_.LoadPlans) {
        plans_.LoadPlans();
    }
}

void ChannelEngine::notifyOthers(ConnectionHandle except) {
    notifyAllBut({except});
}

void ChannelEngine::notifyAllBut(const std::vector<ConnectionHandle>& except) {
    ConsoleServer* console = ctx_.console ? ctx_.console() : nullptr;
    if (!console) {
        return;
    }
    for (const TClientRec& c : console->clients()) {
        if (std::find(except.begin(), except.end(), c.SocketHandle) == except.end() && c.holds(1)) {
            console->SendCode(ntfChannelsChanged, c.SocketHandle);
        }
    }
}

void ChannelEngine::notifyAll() {
    notifyOthers(0);
}

bool ChannelEngine::SyncSecretaryActive(bool usePlanLock) {
    std::unique_lock<std::mutex> lock(critSec_, std::defer_lock);
    const bool locked = usePlanLock && lock.try_lock();
    QList<int> codes;
    std::vector<int32_t> running;
    for (const auto& slot : slots_) {
        if (slot && slot->thread) {
            codes << slot->channelCode;
            running.push_back(slot->channelCode);
        }
    }
    if (usePlanLock && plans_.markRunning) {
        plans_.markRunning(running, locked);
    }
    TMyQuery& q = *ctx_.query;
    q.Close();
    q.ClearSQL();
    if (codes.isEmpty()) {
        q.AddSQL(QStringLiteral(
            "update channellist set secretaryactive='false', IsStartedByHand = 'false'"));
        return q.ExecSQL();
    }
    // Both lists are codes of our own slots, built as numbers.
    const QString list = sqltext::numberList(codes);
    q.AddSQL(QStringLiteral("update channellist set secretaryactive='false', "
                            "IsStartedByHand='false' where code not in ") +
             list);
    q.ExecSQL();
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("update channellist set secretaryactive='true' where code in ") + list);
    return q.ExecSQL();
}

int ChannelEngine::chooseSlot() {
    for (int i = 0; i < slotCount(); ++i) {
        if (!slotBusy(i)) {
            return i;
        }
    }
    slots_.push_back(std::make_unique<Slot>());
    return slotCount() - 1;
}

ChannelEngine::Slot* ChannelEngine::slotOfChannel(const QString& hardName) {
    for (auto& slot : slots_) {
        if (slot && slot->thread && slot->hardName == hardName) {
            return slot.get();
        }
    }
    return nullptr;
}

int32_t ChannelEngine::prepareProgram(int32_t programCode, Prepared& out) {
    TMyQuery& q = *ctx_.query;
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select * from programs where code = :prmInt"));
    q.ParamByName(QStringLiteral("prmInt")).SetValue(programCode);
    if (!q.Open()) {
        return errQuery;
    }
    TMyDataSet& row = q.DataSet();
    if (row.IsEmpty()) {
        return errNoProgram;
    }
    const QByteArray stored = row.FieldByName(QStringLiteral("commands")).AsBytes();
    if (stored.isEmpty()) {
        return errNotCompiled;
    }
    // A blob whose count promises more records than it holds is refused, never read past.
    const auto commands = readCommandsBlob(stored, 0);
    if (!commands) {
        return errNotCompiled;
    }
    out.program = packCommands(*commands);
    out.IsExclusive = row.FieldByName(QStringLiteral("IsExclusive")).AsBoolean();
    out.OutputOn = row.FieldByName(QStringLiteral("OutputOn")).AsBoolean();
    out.DTMFDetectOn = row.FieldByName(QStringLiteral("DTFMDetectOn")).AsBoolean();
    out.DialTone = row.FieldByName(QStringLiteral("DialTone")).AsBoolean();
    out.WaitMessage = nonNegative(row.FieldByName(QStringLiteral("WaitMessage")).AsInteger());
    out.PlayOverlap = nonNegative(row.FieldByName(QStringLiteral("PlayOverlap")).AsInteger());

    TMyQuery& q2 = *ctx_.query2;
    for (size_t i = 0; i < commands->size(); ++i) {
        TStoredCommand cmd = (*commands)[i];
        int param = 0;
        if (cmd.Opcode == opRecordVoiceMail) {
            param = 2;
        } else if (cmd.Opcode == opPlayFile) {
            param = 1;
        } else {
            continue;
        }
        q2.Close();
        q2.ClearSQL();
        q2.AddSQL(QStringLiteral(
            "select * from AudioFiles where NameInClient=:prmStr and IDPrg=:prmInt"));
        q2.ParamByName(QStringLiteral("prmStr")).SetValue(cmd.paramText(param));
        q2.ParamByName(QStringLiteral("prmInt")).SetValue(programCode);
        if (!q2.Open()) {
            return errQuery;
        }
        if (q2.DataSet().IsEmpty()) {
            return errNoAudioFile;
        }
        const QString serverName =
            q2.DataSet().FieldByName(QStringLiteral("NameInServer")).AsString().trimmed();
        // The stored name must be a bare name of a file inside the prompt folder.
        const QString path = pathInFolder(ctx_.audioDir, serverName);
        if (path.isEmpty() || !QFileInfo(path).isFile() || serverName.size() > kParamMaxChars) {
            return errNoAudioFile;
        }
        cmd.setParamText(param, serverName);
        writeStoredCommand(out.program, 4 + static_cast<qsizetype>(i) * kStoredCommandSize, cmd);
    }
    return 0;
}

void ChannelEngine::place(int index, std::unique_ptr<TThreadSecretary> thread, int32_t channelCode,
                          const QString& device, const QString& login) {
    Slot& slot = *slots_[index];
    slot = Slot{};
    thread->SlotIndex = index;
    thread->ChannelCode = channelCode;
    thread->DeviceName = device.left(channelrec::kDeviceNameChars);
    thread->Login = login;
    ChannelOptions& o = thread->options();
    o.AudioDir = ctx_.audioDir;
    o.VoiceMailDir = ctx_.voiceMailDir;
    o.PhoneHandsetOn = ctx_.phoneHandsetOn ? ctx_.phoneHandsetOn() : false;
    o.FlashTime = ctx_.flashTime ? ctx_.flashTime() : 100;
    thread->mailbox().setWakeHandler(ctx_.wake);
    slot.channelCode = channelCode;
    slot.hardName = thread->ChannelHardName();
    slot.login = login;
    slot.thread = std::move(thread);
    slot.thread->Resume();
}

void ChannelEngine::StartThread(ConnectionHandle requester, const QString& device,
                                const QString& hardName) {
    ConsoleServer& console = *ctx_.console();
    // A failed synchronisation answers the request once, with -35, and ends it.
    if (!SyncSecretaryActive(false)) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyQuery& q = *ctx_.query;
    if (!selectChannel(q, device, hardName)) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyDataSet& row = q.DataSet();
    if (row.IsEmpty()) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    if (!row.FieldByName(QStringLiteral("deviceactive")).AsBoolean()) {
        console.SendCode(errDeviceOff, requester);
        return;
    }
    const int lineState = row.FieldByName(QStringLiteral("LineState")).AsInteger();
    if (lineState == lsNoLine || lineState == lsUnknown) {
        console.SendCode(errNoLine, requester);
        return;
    }
    const int32_t code = row.FieldByName(QStringLiteral("code")).AsInteger();
    if (row.FieldByName(QStringLiteral("secretaryactive")).AsBoolean()) {
        // A program still stopping has not ended yet: the start did not happen.
        Slot* running = slotOfChannel(hardName);
        if (running && running->stopping) {
            console.SendCode(errChannelBusy, requester);
            return;
        }
        console.SendMsg(replies::fixed(rqStartThread), requester);
        return;
    }
    const QString rowDevice = row.FieldByName(QStringLiteral("devicename")).AsString().trimmed();
    const int32_t programCode = row.FieldByName(QStringLiteral("programcode")).AsInteger();

    Prepared prepared;
    if (const int32_t error = prepareProgram(programCode, prepared); error != 0) {
        console.SendCode(error, requester);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(critSec_);
        q.Close();
        q.ClearSQL();
        q.AddSQL(QStringLiteral(
            "update channellist set secretaryactive='true', IsStartedByHand='true', "
            "WasStart = null where devicename=:prmStr and channelhardname=:prmStr2"));
        q.ParamByName(QStringLiteral("prmStr")).SetValue(device);
        q.ParamByName(QStringLiteral("prmStr2")).SetValue(hardName);
        if (!q.ExecSQL()) {
            // No thread was created yet, so none is left behind in a slot.
            console.SendCode(errQuery, requester);
            return;
        }
        loadPlans();
    }
    const int index = chooseSlot();
    const int ci = console.FindClient(requester);
    const QString login = ci >= 0 ? console.clients()[ci].Login : QString();
    place(index,
          std::make_unique<TThreadSecretary>(
              prepared.program, hardName, prepared.IsExclusive, prepared.OutputOn,
              prepared.DTMFDetectOn, prepared.DialTone, prepared.WaitMessage, prepared.PlayOverlap),
          code, rowDevice, login);
    console.SendMsg(replies::fixed(rqStartThread), requester);
    notifyOthers(requester);
}

bool ChannelEngine::StartThreadByPlan(const PlanStartRequest& request) {
    TMyQuery& q = *ctx_.query;
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select * from channellist where code=:prmInt"));
    q.ParamByName(QStringLiteral("prmInt")).SetValue(request.ReqChannelID);
    if (!q.Open() || q.DataSet().IsEmpty()) {
        return false;
    }
    if (slotOfChannel(request.ReqChannelHardName)) {
        return false;  // the channel already has a thread (running or stopping)
    }
    const QString device =
        q.DataSet().FieldByName(QStringLiteral("devicename")).AsString().trimmed();
    Prepared prepared;
    if (prepareProgram(request.ReqPrgID, prepared) != 0) {
        return false;
    }
    q.Close();
    q.ClearSQL();
    q.AddSQL(
        QStringLiteral("update channellist set secretaryactive='true', "
                       "IsStartedByHand='false', WasStart=:prmDateTime1, programcode=:prmInt "
                       "where code=:prmInt2"));
    q.ParamByName(QStringLiteral("prmDateTime1")).SetValue(request.ReqPlannedStart);
    q.ParamByName(QStringLiteral("prmInt")).SetValue(request.ReqPrgID);
    q.ParamByName(QStringLiteral("prmInt2")).SetValue(request.ReqChannelID);
    if (!q.ExecSQL()) {
        return false;
    }
    place(chooseSlot(),
          std::make_unique<TThreadSecretary>(
              prepared.program, request.ReqChannelHardName, prepared.IsExclusive, prepared.OutputOn,
              prepared.DTMFDetectOn, prepared.DialTone, prepared.WaitMessage, prepared.PlayOverlap),
          request.ReqChannelID, device, QString());
    notifyAll();
    return true;
}

void ChannelEngine::StopThread(ConnectionHandle requester, const QString& device,
                               const QString& hardName) {
    ConsoleServer& console = *ctx_.console();
    if (!SyncSecretaryActive(false)) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyQuery& q = *ctx_.query;
    if (!selectChannel(q, device, hardName)) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (q.DataSet().IsEmpty()) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    if (!q.DataSet().FieldByName(QStringLiteral("secretaryactive")).AsBoolean()) {
        console.SendCode(errNotStarted, requester);
        return;
    }
    Slot* slot = slotOfChannel(hardName);
    if (!slot) {
        console.SendCode(errRunningNotFound, requester);
        return;
    }
    // The reply 104 is sent by FinishThread once the thread has ended, to every
    // console that asked.
    slot->stopSockets.push_back(requester);
    slot->stopping = true;
    slot->thread->Terminate();
}

void ChannelEngine::StopThreadByPlan(int32_t channelId) {
    for (auto& slot : slots_) {
        if (slot && slot->thread && slot->channelCode == channelId) {
            slot->stopping = true;
            slot->thread->Terminate();
            return;
        }
    }
}

void ChannelEngine::FinishThread(int index) {
    Slot& slot = *slots_[index];
    if (plans_.releaseWaitingScan) {
        plans_.releaseWaitingScan();
    }
    std::vector<ConnectionHandle> stoppers = slot.stopSockets;
    ConsoleServer* console = ctx_.console ? ctx_.console() : nullptr;
    {
        std::lock_guard<std::mutex> lock(critSec_);
        TMyQuery& q = *ctx_.query;
        q.Close();
        q.ClearSQL();
        q.AddSQL(
            QStringLiteral("update ChannelList set secretaryactive='false', "
                           "IsStartedByHand='false', WasStart=null where code=:prmInt"));
        q.ParamByName(QStringLiteral("prmInt")).SetValue(slot.channelCode);
        if (!q.ExecSQL()) {
            for (ConnectionHandle h : stoppers) {
                if (console) {
                    console->SendCode(errQuery, h);
                }
            }
            stoppers.clear();
        }
        loadPlans();
    }
    const QString hardName = slot.hardName.trimmed();
    // Its last entry is taken; the thread then ends at once.
    slot.thread->mailbox().release();
    slot.thread->WaitFor();
    slot = Slot{};
    for (ConnectionHandle h : stoppers) {
        if (console) {
            console->SendMsg(replies::fixed(rqStopThread), h);
        }
    }
    notifySkip_ = stoppers;
    for (TMyChannel& c : lineChannels_) {
        if (c.ChannelHardName == hardName) {
            c.LineState = lsNoLine;
            break;
        }
    }
}

void ChannelEngine::SendChannelList(ConnectionHandle requester) {
    ConsoleServer& console = *ctx_.console();
    if (!SyncSecretaryActive(true)) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyQuery& q = *ctx_.query;
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral(
        "select a.*, b.name from channellist a left join programs b on a.programcode=b.code"));
    if (!q.Open()) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendChannelList, ds.RecordCount(), channelrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        TChannelRec rec;
        rec.devicename = ds.FieldByName(QStringLiteral("devicename")).AsString().trimmed();
        rec.channelhardname =
            ds.FieldByName(QStringLiteral("channelhardname")).AsString().trimmed();
        rec.channelusername =
            ds.FieldByName(QStringLiteral("channelusername")).AsString().trimmed();
        rec.PrgName = ds.FieldByName(QStringLiteral("name")).AsString().trimmed();
        rec.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        rec.programcode = ds.FieldByName(QStringLiteral("programcode")).AsInteger();
        rec.secretaryactive = ds.FieldByName(QStringLiteral("secretaryactive")).AsBoolean();
        rec.deviceactive = ds.FieldByName(QStringLiteral("deviceactive")).AsBoolean();
        rec.IsStartedByHand = ds.FieldByName(QStringLiteral("IsStartedByHand")).AsBoolean();
        rec.LineState = ds.FieldByName(QStringLiteral("LineState")).AsInteger();
        writeChannelRec(reply, replies::itemOffset(i, channelrec::kSize), rec);
    }
    console.SendWhole(reply, requester);
}

void ChannelEngine::SetChannelPrg(ConnectionHandle requester, const QString& device,
                                  const QString& hardName, int32_t programCode) {
    ConsoleServer& console = *ctx_.console();
    TMyQuery& q = *ctx_.query;
    if (!selectChannel(q, device, hardName)) {
        console.SendCode(errQuery, requester);
        return;
    }
    TMyDataSet& row = q.DataSet();
    if (row.IsEmpty()) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    if (row.FieldByName(QStringLiteral("secretaryactive")).AsBoolean()) {
        console.SendCode(errChannelBusy, requester);
        return;
    }
    const int lineState = row.FieldByName(QStringLiteral("LineState")).AsInteger();
    if ((lineState == lsNoLine || lineState == lsUnknown) && programCode > 0) {
        console.SendCode(errNoLine, requester);
        return;
    }
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select name from programs where code = :prmInt"));
    q.ParamByName(QStringLiteral("prmInt")).SetValue(programCode);
    if (!q.Open()) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (q.DataSet().IsEmpty() && programCode >= 1) {
        console.SendCode(errNoProgram, requester);
        return;
    }
    q.Close();
    q.ClearSQL();
    if (programCode < 0) {
        q.AddSQL(
            QStringLiteral("update channellist set programcode=null where devicename = "
                           ":prmStr and channelhardname = :prmStr2"));
    } else {
        q.AddSQL(
            QStringLiteral("update channellist set programcode=:prmInt where devicename = "
                           ":prmStr and channelhardname = :prmStr2"));
        q.ParamByName(QStringLiteral("prmInt")).SetValue(programCode);
    }
    q.ParamByName(QStringLiteral("prmStr")).SetValue(device);
    q.ParamByName(QStringLiteral("prmStr2")).SetValue(hardName);
    if (!q.ExecSQL()) {
        console.SendCode(errQuery, requester);
        return;
    }
    console.SendMsg(replies::fixed(rqSetChannelPrg), requester);
    notifyOthers(requester);
}

void ChannelEngine::stopAllThreads(const std::function<void()>& pause) {
    for (auto& slot : slots_) {
        if (slot && slot->thread) {
            slot->stopping = true;
            slot->thread->Terminate();
        }
    }
    while (runningCount() > 0) {
        ProcessThreadEvents();
        if (pause) {
            pause();
        }
    }
}
