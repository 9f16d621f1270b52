#pragma once
// The state of the simulated recorder: devices, channels, attached clients and
// their queues, and the timeline that moves calls, playback and recording on with
// the clock. One mutex guards it all; the clock is read, never waited on, under it.
//
// The timeline is ordered by time: moving it on fires only what is due, and finding
// the next event looks at its first entry, so serving one client never scans every
// channel. A client waiting for a message sleeps on a condition variable of its own,
// woken when its own queue changes, when the next event of its channel or its own
// playback and recording is due, or when its wait is cancelled.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "sim/sim_config.h"
#include "time/clock.h"
#include "velmor/recorder_message.h"
#include "velmor/velmor_types.h"

namespace sim {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Paces of the simulated line, in clock milliseconds.
constexpr int64_t kRingPeriodMs = 5000;      // one ring every five seconds
constexpr int64_t kBusyPeriodMs = 500;       // busy tone reports
constexpr int64_t kPlayReportMs = 100;       // RM_PLAY_LEFT while audio plays
constexpr int64_t kRingbackDelayMs = 1000;   // first ringback after dialling
constexpr int64_t kRemoteAnswerMs = 3000;    // an answering number picks up
constexpr int64_t kRingbackPeriodMs = 5000;  // ringback of a number that does not answer

// Audio formats: played 8-bit mono 11025 Hz, recorded 16-bit mono 11025 Hz.
WaveFormatEx playFormat();
WaveFormatEx recordFormat();

// How a dialled number responds.
enum class DialResponse { Answer, Busy, NoAnswer };

enum class CallState {
    None,
    Ringing,   // a caller rings
    Talking,   // the line is answered: caller or called party on it
    Busy,      // the other side hung up or the number is busy: busy tone
    Ringback,  // a dialled number rings
};

struct Channel;

// The timeline: what is due when, in time order; at one time a channel's line comes
// before its clients' playback reports, which come before their recording.
enum class Due { Line = 0, PlayReport = 1, Record = 2 };
using Timeline = std::multimap<std::pair<int64_t, Due>, void*>;

// An object's place in the timeline, when it has one.
struct TimelineEntry {
    Timeline::iterator at;
    bool scheduled = false;
};

struct ChannelClientState {
    int id = 0;
    Channel* channel = nullptr;  // null while not attached
    int32_t mode = 0;
    std::deque<TRecorderMessage> queue;
    bool dtmfDetect = false;
    bool recordOn = false;
    bool outputOn = true;
    bool journaled = false;  // has changed something since it attached

    // Playback: bytes queued since playT0, bytes already played, the rest waiting.
    int64_t playT0 = 0;
    int64_t playQueued = 0;
    int64_t playDrained = 0;
    QByteArray playBuffer;
    int64_t playReportDue = kNever;

    // Recording: bytes delivered since recT0.
    int64_t recT0 = 0;
    int64_t recSent = 0;
    int64_t recDue = kNever;

    // Set through SimCore::setPlayReportDue and setRecordDue only.
    TimelineEntry playEntry;
    TimelineEntry recEntry;

    // Waiting for a message: woken when the queue changes or the wait is cancelled.
    std::condition_variable wake;
    bool cancelled = false;  // CancelWait: no wait blocks any more
    bool sleeping = false;
    std::multimap<int64_t, ChannelClientState*>::iterator sleepEntry;
};

struct Channel {
    QString hardName;
    QString displayName;
    QString device;

    bool lineOn = true;
    bool offHook = false;  // the recorder holds the loop
    bool handsetUp = false;

    CallState call = CallState::None;
    QString caller;
    int ringLimit = 0;  // rings before the caller gives up; 0: until answered
    int ringNo = 0;
    bool answersAfterRingback = false;
    // A flash followed by a number put the caller on hold while that number is called; a
    // flash alone returns to the caller.
    bool callerHeld = false;
    int64_t lineDue = kNever;  // set through SimCore::setLineDue only
    TimelineEntry lineEntry;

    std::vector<ChannelClientState*> clients;
    QByteArray played;  // 8-bit samples played since the last attach
    std::deque<QString> journal;
    QByteArray recordSource;  // 16-bit samples the line delivers when recording
};

struct Device {
    QString name;
    int32_t flags = velmor::kDeviceInUse;
    std::list<Channel> channels;
};

struct ClientState {
    int id = 0;
    bool connected = false;
    std::deque<TRecorderMessage> queue;
};

struct DialRule {
    QString prefix;  // "*" alone matches every number
    DialResponse response;
};

class SimCore {
public:
    SimCore(const SimConfig& config, Clock& clock);
    ~SimCore();
    SimCore(const SimCore&) = delete;
    SimCore& operator=(const SimCore&) = delete;

    Clock& clock() { return clock_; }
    std::mutex& mutex() { return mutex_; }

    // Everything below expects mutex() to be held.

    // Moves the timeline up to the clock's present.
    void pump();
    // The earliest pending timeline event, kNever when none.
    int64_t nextDue() const;
    // The earliest event that can post to this client: its channel's line, its own
    // playback report and recording; kNever when none.
    int64_t nextDueFor(const ChannelClientState& c) const;

    // Timeline changes (kNever: nothing due).
    void setLineDue(Channel& ch, int64_t at);
    void setPlayReportDue(ChannelClientState& c, int64_t at);
    void setRecordDue(ChannelClientState& c, int64_t at);

    // Blocks the client's thread on `lock` (of mutex()) until it is woken or, on the
    // clock, `wakeAt` has come (kNever: only when woken). May wake early.
    void sleep(ChannelClientState& c, std::unique_lock<std::mutex>& lock, int64_t wakeAt);
    // Ends the client's waits for good.
    void cancelWait(ChannelClientState& c);
    // Removes a device, its channels off the timeline.
    void removeDevice(Device& d);

    Channel* findChannel(const QString& hardName);
    Device* findDevice(const QString& name);
    std::list<Device>& devices() { return devices_; }

    // Posts to every attached client of the channel; the key variant only to
    // clients with touch-tone detection on.
    void postChannel(Channel& ch, const TRecorderMessage& m);
    int postKey(Channel& ch, QChar key);
    void postClients(const TRecorderMessage& m);  // every connected IVelmorClient
    void post(ChannelClientState& c, const TRecorderMessage& m);
    TRecorderMessage message(int32_t code, int64_t atMs) const;

    void journal(Channel& ch, const QString& line);
    // A client that changes something is written to the journal from then on.
    void noteActing(ChannelClientState& c);

    // Call progress.
    void endCall(Channel& ch);
    void startBusy(Channel& ch, int64_t atMs);
    static bool loopClosed(const Channel& ch) { return ch.offHook || ch.handsetUp; }

    // Playback and recording of one client.
    void drainPlayback(ChannelClientState& c, int64_t atMs);
    void stopPlayback(ChannelClientState& c);

    // Detaches a client, keeping its queue (link lost, device gone) or dropping it.
    void detach(ChannelClientState& c, bool keepQueue);
    // Detaches every client of the channel after posting `code` to them.
    void cutOff(Channel& ch, int32_t code);

    // Clients.
    ClientState& newClient();
    ChannelClientState& newChannelClient();
    ClientState* client(int id);
    ChannelClientState* channelClient(int id);
    void dropClient(int id);
    void dropChannelClient(int id);
    const std::map<int, std::unique_ptr<ClientState>>& clients() const { return clients_; }
    const std::map<int, std::unique_ptr<ChannelClientState>>& channelClients() const {
        return channelClients_;
    }

    DialResponse dialResponse(const QString& digits) const;
    std::vector<DialRule>& dialRules() { return dialRules_; }

    // Injected results for tests: "IVelmorChannelClient.OffHook" -> code; 0 removes.
    std::map<QString, int32_t>& failures() { return failures_; }
    int32_t injected(const char* operation) const;

    bool creationFails = false;
    bool gone = false;  // the recorder was shut down; clients can no longer connect
    int nextHardNumber = 1;

private:
    void schedule(TimelineEntry& entry, int64_t at, Due kind, void* what);
    void fireLine(Channel& ch, int64_t atMs);
    void firePlayReport(ChannelClientState& c, int64_t atMs);
    void fireRecord(ChannelClientState& c, int64_t atMs);

    Clock& clock_;
    mutable std::mutex mutex_;
    std::list<Device> devices_;
    std::map<int, std::unique_ptr<ClientState>> clients_;
    std::map<int, std::unique_ptr<ChannelClientState>> channelClients_;
    std::vector<DialRule> dialRules_;
    std::map<QString, int32_t> failures_;
    int nextId_ = 1;
    Timeline timeline_;
    // Clients asleep in a wait, by the clock time they must wake at.
    std::multimap<int64_t, ChannelClientState*> sleepers_;
    int clockListener_ = 0;
};

}  // namespace sim
