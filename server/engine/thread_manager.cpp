// Starting and stopping channel threads, the clean-up after a thread has ended, the
// activity flags of the channel list and the channel requests 2, 4, 5 and 11.

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "channel/folder_file.h"
#include "db/stores.h"
#include "engine/engine_slot.h"
#include "program/stored_command.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/channel_rec.h"
#include "wire/codes.h"

namespace {

// Negative option values become 0, e.g. -5 gives 0 and 300 stays 300.
uint32_t nonNegative(int v) {
    return v < 0 ? 0u : static_cast<uint32_t>(v);
}

}  // namespace

ChannelEngine::ChannelEngine(EngineContext context) : ctx_(std::move(context)) {}

// All threads are told to stop first, then each is waited on in 1 ms steps. While waiting, any
// pending mailbox entry is released, since a thread waits on its entry before it can finish.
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

// Slots emptied by FinishThread stay in the vector; a slot is busy only when it exists and holds a
// thread.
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

// Threads told to stop whose end has not yet been handled by FinishThread.
int ChannelEngine::stoppingCount() const {
    int n = 0;
    for (int i = 0; i < slotCount(); ++i) {
        n += slotBusy(i) && slots_[i]->stopping ? 1 : 0;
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

// Nothing is sent when there is no console server. Only clients holding right 1 and not in the
// exclusion list get the channel-change code.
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

// Collects the channel code of every slot with a thread and writes them as the running set; the
// result is the store's. With usePlanLock, the lock is tried without waiting and markRunning
// learns whether it was taken; the lock is then kept until return. Without it, markRunning is not
// called.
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
    return ctx_.stores->channels.setRunningChannels(codes);
}

// The lowest empty slot is reused before the vector grows, so indexes of running threads never
// move; e.g. with slot 0 busy and slot 1 empty, 1 is chosen.
int ChannelEngine::chooseSlot() {
    for (int i = 0; i < slotCount(); ++i) {
        if (!slotBusy(i)) {
            return i;
        }
    }
    slots_.push_back(std::make_unique<Slot>());
    return slotCount() - 1;
}

// Matches the exact hard name and also finds threads that are still stopping.
ChannelEngine::Slot* ChannelEngine::slotOfChannel(const QString& hardName) {
    for (auto& slot : slots_) {
        if (slot && slot->thread && slot->hardName == hardName) {
            return slot.get();
        }
    }
    return nullptr;
}

// Returns 0 or the first error in this order: query failure, no program, empty blob, unreadable
// blob, then a prompt that cannot be resolved. On an error, out may already be partly filled.
int32_t ChannelEngine::prepareProgram(int32_t programCode, Prepared& out) {
    ProgramsStore& programs = ctx_.stores->programs;
    const auto row = programs.program(programCode);
    if (!row.ok) {
        return errQuery;
    }
    if (!row.value) {
        return errNoProgram;
    }
    const QByteArray& stored = row.value->commands;
    if (stored.isEmpty()) {
        return errNotCompiled;
    }
    // A blob whose count promises more records than it holds is refused, never read past.
    const auto commands = readCommandsBlob(stored, 0);
    if (!commands) {
        return errNotCompiled;
    }
    const TPrgRec& options = row.value->rec;
    out.program = packCommands(*commands);
    out.IsExclusive = options.isExclusive;
    out.OutputOn = options.outputOn;
    out.DTMFDetectOn = options.dtmfDetectOn;
    out.DialTone = options.dialTone;
    out.WaitMessage = nonNegative(options.waitMessage);
    out.PlayOverlap = nonNegative(options.playOverlap);

    // Only opRecordVoiceMail (parameter 2) and opPlayFile (parameter 1) carry a file name; every
    // other record stays as packed.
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
        const auto prompt = programs.promptServerName(programCode, cmd.paramText(param));
        if (!prompt.ok) {
            return errQuery;
        }
        if (!prompt.value) {
            return errNoAudioFile;
        }
        const QString& serverName = *prompt.value;
        // The stored name must be a bare name of a file inside the prompt folder.
        const QString path = pathInFolder(ctx_.audioDir, serverName);
        // A name longer than kParamMaxChars is refused so that it fits the command parameter.
        if (path.isEmpty() || !QFileInfo(path).isFile() || serverName.size() > kParamMaxChars) {
            return errNoAudioFile;
        }
        cmd.setParamText(param, serverName);
        // Record i is rewritten in place at byte 4 + i × kStoredCommandSize, e.g. the third record
        // at 4 + 2 × kStoredCommandSize.
        writeStoredCommand(out.program, 4 + static_cast<qsizetype>(i) * kStoredCommandSize, cmd);
    }
    return 0;
}

// The slot is reset and the thread is configured before it enters the slot, with the handset off
// and a flash time of 100 when the context gives no value. It is resumed only once the slot fields
// are set, so the broker never sees a half-filled slot.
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

// Each failed check answers the request with one code and ends it; the thread is created only
// after every check, program preparation and the store mark have succeeded.
void ChannelEngine::StartThread(ConnectionHandle requester, const QString& device,
                                const QString& hardName) {
    ConsoleServer& console = *ctx_.console();
    ChannelsStore& channels = ctx_.stores->channels;
    // A failed synchronisation answers the request once, with -35, and ends it.
    if (!SyncSecretaryActive(false)) {
        console.SendCode(errQuery, requester);
        return;
    }
    const auto row = channels.channel(device, hardName);
    if (!row.ok) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (!row.value) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    const TChannelRec& channel = *row.value;
    if (!channel.deviceactive) {
        console.SendCode(errDeviceOff, requester);
        return;
    }
    if (channel.LineState == lsNoLine || channel.LineState == lsUnknown) {
        console.SendCode(errNoLine, requester);
        return;
    }
    // A channel that is already active is answered as a successful start, unless its thread is
    // still stopping.
    if (channel.secretaryactive) {
        // A program still stopping has not ended yet: the start did not happen.
        Slot* running = slotOfChannel(hardName);
        if (running && running->stopping) {
            console.SendCode(errChannelBusy, requester);
            return;
        }
        console.SendMsg(replies::fixed(rqStartThread), requester);
        return;
    }

    Prepared prepared;
    // The program is prepared before the row is marked, so a bad program leaves the channel row
    // unchanged.
    if (const int32_t error = prepareProgram(channel.programcode, prepared); error != 0) {
        console.SendCode(error, requester);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(critSec_);
        if (!channels.markStartedByHand(device, hardName)) {
            // No thread was created yet, so none is left behind in a slot.
            console.SendCode(errQuery, requester);
            return;
        }
        loadPlans();
    }
    const int index = chooseSlot();
    // The login comes from the requester's client record, and is empty when the requester is no
    // longer listed.
    const int ci = console.FindClient(requester);
    const QString login = ci >= 0 ? console.clients()[ci].Login : QString();
    place(index,
          std::make_unique<TThreadSecretary>(
              prepared.program, hardName, prepared.IsExclusive, prepared.OutputOn,
              prepared.DTMFDetectOn, prepared.DialTone, prepared.WaitMessage, prepared.PlayOverlap),
          channel.code, channel.devicename, login);
    console.SendMsg(replies::fixed(rqStartThread), requester);
    notifyOthers(requester);
}

// Sends no replies; any failure just returns false. The thread gets an empty login, so its
// failures are not forwarded to any console.
bool ChannelEngine::StartThreadByPlan(const PlanStartRequest& request) {
    ChannelsStore& channels = ctx_.stores->channels;
    const auto row = channels.channelByCode(request.ReqChannelID);
    if (!row.ok || !row.value) {
        return false;
    }
    if (slotOfChannel(request.ReqChannelHardName)) {
        return false;  // the channel already has a thread (running or stopping)
    }
    Prepared prepared;
    if (prepareProgram(request.ReqPrgID, prepared) != 0) {
        return false;
    }
    if (!channels.markStartedByPlan(request.ReqChannelID, request.ReqPrgID,
                                    request.ReqPlannedStart)) {
        return false;
    }
    place(chooseSlot(),
          std::make_unique<TThreadSecretary>(
              prepared.program, request.ReqChannelHardName, prepared.IsExclusive, prepared.OutputOn,
              prepared.DTMFDetectOn, prepared.DialTone, prepared.WaitMessage, prepared.PlayOverlap),
          request.ReqChannelID, row.value->devicename, QString());
    notifyAll();
    return true;
}

// No success reply is sent here. Repeated stop requests each add their connection, and every one
// gets 104 once the thread ends.
void ChannelEngine::StopThread(ConnectionHandle requester, const QString& device,
                               const QString& hardName) {
    ConsoleServer& console = *ctx_.console();
    if (!SyncSecretaryActive(false)) {
        console.SendCode(errQuery, requester);
        return;
    }
    const auto row = ctx_.stores->channels.channel(device, hardName);
    if (!row.ok) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (!row.value) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    if (!row.value->secretaryactive) {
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

// Stops the first thread running that channel code; no console waits for a reply.
void ChannelEngine::StopThreadByPlan(int32_t channelId) {
    for (auto& slot : slots_) {
        if (slot && slot->thread && slot->channelCode == channelId) {
            slot->stopping = true;
            slot->thread->Terminate();
            return;
        }
    }
}

// Called when the broker takes a thread's end entry. If the store cannot mark the channel stopped,
// the waiting consoles get -35 instead and are dropped from the 104 list. The hard name is copied
// before the slot is reset.
void ChannelEngine::FinishThread(int index) {
    Slot& slot = *slots_[index];
    if (plans_.releaseWaitingScan) {
        plans_.releaseWaitingScan();
    }
    std::vector<ConnectionHandle> stoppers = slot.stopSockets;
    ConsoleServer* console = ctx_.console ? ctx_.console() : nullptr;
    {
        std::lock_guard<std::mutex> lock(critSec_);
        if (!ctx_.stores->channels.markStopped(slot.channelCode)) {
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
    // These consoles already have their 104, so the next line-poll notification skips them.
    notifySkip_ = stoppers;
    for (TMyChannel& c : lineChannels_) {
        if (c.ChannelHardName == hardName) {
            // Setting no line makes the next poll find a difference, so the channel's real state
            // is written and announced.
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
    const auto list = ctx_.stores->channels.channelList();
    if (!list.ok) {
        console.SendCode(errQuery, requester);
        return;
    }
    console.SendWhole(
        replies::listOf(rqSendChannelList, list.value, channelrec::kSize, writeChannelRec),
        requester);
}

// A program code of 0 or less passes the program check. It also passes the line check, so a
// channel without a line can still have its program cleared; e.g. code 0 on a channel with no line
// is accepted.
void ChannelEngine::SetChannelPrg(ConnectionHandle requester, const QString& device,
                                  const QString& hardName, int32_t programCode) {
    ConsoleServer& console = *ctx_.console();
    Stores& db = *ctx_.stores;
    const auto row = db.channels.channel(device, hardName);
    if (!row.ok) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (!row.value) {
        console.SendCode(errBadDeviceChannel, requester);
        return;
    }
    if (row.value->secretaryactive) {
        console.SendCode(errChannelBusy, requester);
        return;
    }
    const int lineState = row.value->LineState;
    if ((lineState == lsNoLine || lineState == lsUnknown) && programCode > 0) {
        console.SendCode(errNoLine, requester);
        return;
    }
    const auto program = db.programs.exists(ProgramKind::Program, programCode);
    if (!program.ok) {
        console.SendCode(errQuery, requester);
        return;
    }
    if (!program.value && programCode >= 1) {
        console.SendCode(errNoProgram, requester);
        return;
    }
    if (!db.channels.setProgram(device, hardName, programCode)) {
        console.SendCode(errQuery, requester);
        return;
    }
    console.SendMsg(replies::fixed(rqSetChannelPrg), requester);
    notifyOthers(requester);
}

// Threads end only when the broker handles their end entry through FinishThread, so broker passes
// run until no slot holds a thread, with the optional pause between passes.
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
