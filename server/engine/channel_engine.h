#pragma once
// The service-thread side of the channels: the table of channel-thread slots, the
// broker that serves their mailboxes, starting and stopping a channel's program, the
// channel list kept in step with the recorder, and the once-a-second line poll.
//
// Everything here runs on the service thread. The one thing shared with another
// thread is CritSec(), the lock the schedule thread holds while it scans. The service
// thread takes it only for short, non-blocking work (a few statements and LoadPlans)
// and never waits for the schedule thread while it holds it; the schedule thread in
// turn must not wait for the service thread while holding it. Starts and stops asked
// for by the schedule thread (StartThreadByPlan, StopThreadByPlan) take no lock.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "log/write_failures.h"
#include "protocol/client_rec.h"
#include "time/tdatetime.h"

class ConsoleServer;
class IVelmorClient;
class IVelmorChannelClient;
class TThreadSecretary;
struct EventRow;
struct MailboxEntry;
struct Stores;

// What the engine needs from the service that hosts it.
struct EngineContext {
    Stores* stores = nullptr;  // the service thread's
    std::function<ConsoleServer*()> console;
    std::function<IVelmorClient*()> client;
    std::function<IVelmorChannelClient*()> channelClient;
    std::function<bool()> connectVelmor;
    std::function<int32_t()> lastConnectError;
    std::function<void()> clearLastConnectError;
    std::function<bool()> phoneHandsetOn;
    std::function<int32_t()> flashTime;
    // Asks for a pass of the main loop; called on a channel thread when it posts.
    std::function<void()> wake;
    QString audioDir;
    QString voiceMailDir;
};

// The hooks of the schedule thread, set by the schedule module when it runs.
struct PlanHooks {
    // Re-reads the schedules; called with CritSec held.
    std::function<void()> LoadPlans;
    // The channel codes that have a thread; `locked` says whether CritSec is held.
    std::function<void(const std::vector<int32_t>& running, bool locked)> markRunning;
    // A scan that may be waiting for the service thread is told to end.
    std::function<void()> releaseWaitingScan;
};

// A start asked for by the schedule thread.
struct PlanStartRequest {
    int32_t ReqChannelID = 0;
    int32_t ReqPrgID = 0;
    QString ReqChannelHardName;
    tdt::TDateTime ReqPlannedStart = 0;  // the reading the schedule planned, kept as it is
};

// TLineState of a polled channel.
enum TLineState : uint8_t { lsNoLine = 0, lsHandsetDown = 1, lsHandsetUp = 2, lsUnknown = 3 };

struct TMyChannel {
    QString ChannelHardName;
    uint8_t LineState = lsUnknown;
};

class ChannelEngine {
public:
    explicit ChannelEngine(EngineContext context);
    ~ChannelEngine();
    ChannelEngine(const ChannelEngine&) = delete;
    ChannelEngine& operator=(const ChannelEngine&) = delete;

    // The lock shared with the schedule thread.
    std::mutex& CritSec() { return critSec_; }
    void setPlanHooks(PlanHooks hooks) { plans_ = std::move(hooks); }

    // Start-up: the activity flags from the (empty) slots, then the channel list.
    void prepare();
    // Main loop steps, in the order the loop calls them.
    void GetStateLines(bool reload, bool notify);
    void ProcessThreadEvents();
    void CheckVelmorDevices();
    // Stop: asks every thread to end and serves their mailboxes until every slot is
    // empty; `pause` lets the event loop run between passes.
    void stopAllThreads(const std::function<void()>& pause);

    // Console requests (the handler has checked the rights).
    void StartThread(ConnectionHandle requester, const QString& device, const QString& hardName);
    void StopThread(ConnectionHandle requester, const QString& device, const QString& hardName);
    void SendChannelList(ConnectionHandle requester);
    void SetChannelPrg(ConnectionHandle requester, const QString& device, const QString& hardName,
                       int32_t programCode);

    // Schedule thread requests, served on the service thread while the schedule
    // thread waits; they take no lock.
    bool StartThreadByPlan(const PlanStartRequest& request);
    void StopThreadByPlan(int32_t channelId);

    // Makes channellist.secretaryactive say which channels have a thread; false when
    // a statement failed.
    bool SyncSecretaryActive(bool usePlanLock);
    void UpdateChannelList();

    // For tests and the schedule module.
    int slotCount() const { return static_cast<int>(slots_.size()); }
    bool slotBusy(int index) const;
    int runningCount() const;
    // Threads asked to end that have not ended yet.
    int stoppingCount() const;
    const std::vector<TMyChannel>& LineChannels() const { return lineChannels_; }

private:
    struct Slot;
    struct Prepared;

    // Program preparation shared by both starts: 0 or the error code.
    int32_t prepareProgram(int32_t programCode, Prepared& out);
    int chooseSlot();
    Slot* slotOfChannel(const QString& hardName);
    void place(int index, std::unique_ptr<TThreadSecretary> thread, int32_t channelCode,
               const QString& device, const QString& login);
    void FinishThread(int index);
    // Forwards a start-up or step failure to the consoles of the user who started it.
    void forward(const Slot& slot, const MailboxEntry& entry);
    // Serves one voice-mail request; false when a statement failed (the pass ends).
    bool answerRequest(Slot& slot, MailboxEntry& entry);
    EventRow eventRow(const Slot& slot, const MailboxEntry& entry) const;
    void notifyOthers(ConnectionHandle except);
    void notifyAllBut(const std::vector<ConnectionHandle>& except);
    void notifyAll();
    bool refreshChannelRows();
    void refresh();
    void loadPlans();
    void deleteVoiceFile(const QString& storedName);

    EngineContext ctx_;
    PlanHooks plans_;
    std::mutex critSec_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<TMyChannel> lineChannels_;
    int64_t lastPollTick_ = 0;
    bool polledOnce_ = false;
    // The consoles that stopped the last channel: the line poll's notice passes them by.
    std::vector<ConnectionHandle> notifySkip_;
    // Voice messages the channels could not write, said on the service thread.
    WriteFailures voiceMessageWrites_{QStringLiteral("the voice message")};
};
