/*
 * Holds the simulated recorder and moves it on through a timeline ordered by (time, kind). Line,
 * playback-report and recording events enter it only through the set*Due helpers, which keep one
 * timeline slot per object. pump pops due entries in order and hands each to a fire handler. The
 * handlers post messages to client queues and may reschedule their object. Clients block in sleep
 * on their own condition variable and are listed in sleepers_ so that a clock move can wake them;
 * every call expects mutex_ held except the clock listener, which takes it itself.
 */
#include "sim/sim_core.h"

#include <chrono>

#include "time/tdatetime.h"

namespace sim {

namespace {

// Each channel keeps at most this many journal lines; older ones are dropped from the front.
constexpr int kJournalLines = 10000;
// At most 30 minutes of played audio are kept for listening.
constexpr qsizetype kMaxPlayed = 30 * 60 * 11025;

// Any mode other than kAttachExclusive is journaled as shared.
const char* modeName(int32_t mode) {
    return mode == velmor::kAttachExclusive ? "exclusive" : "shared";
}

}  // namespace

WaveFormatEx playFormat() {
    return WaveFormatEx::pcmMono(11025, 8);
}

WaveFormatEx recordFormat() {
    return WaveFormatEx::pcmMono(11025, 16);
}

// Each channel also records its device's name, so a channel alone can tell which device it belongs
// to.
SimCore::SimCore(const SimConfig& config, Clock& clock) : clock_(clock) {
    for (const SimDeviceConfig& dc : config.devices) {
        Device d;
        d.name = dc.name;
        d.flags = dc.flags;
        for (const SimChannelConfig& cc : dc.channels) {
            Channel ch;
            ch.hardName = cc.hardName;
            ch.displayName = cc.displayName;
            ch.device = dc.name;
            d.channels.push_back(std::move(ch));
        }
        devices_.push_back(std::move(d));
    }
    int n = 0;
    for (const Device& d : devices_) {
        n += static_cast<int>(d.channels.size());
    }
    // Starts past the configured channel count, e.g. the four default channels give 5.
    nextHardNumber = n + 1;
    // A manual clock moves without waking anyone: its sleepers look at it again after
    // every move, as Clock::sleepFor's do. The real clock never calls this; its
    // sleepers wake by their own time-out.
    clockListener_ = clock_.addListener([this] {
        std::lock_guard lock(mutex_);
        pump();
        // Every sleeper is woken, not only those now due, since each one works out its own
        // deadline again.
        for (const auto& [at, c] : sleepers_) {
            c->wake.notify_one();
        }
    });
}

SimCore::~SimCore() {
    // Unhooks from the clock so it never calls into a destroyed SimCore.
    clock_.removeListener(clockListener_);
}

// Each entry holds at most one timeline slot: an old slot is erased before a new one is added, and
// kNever just removes it. `what` is a Channel* or a ChannelClientState*, cast back by kind in
// pump.
void SimCore::schedule(TimelineEntry& entry, int64_t at, Due kind, void* what) {
    if (entry.scheduled) {
        timeline_.erase(entry.at);
        entry.scheduled = false;
    }
    if (at != kNever) {
        entry.at = timeline_.emplace(std::make_pair(at, kind), what);
        entry.scheduled = true;
    }
}

void SimCore::setLineDue(Channel& ch, int64_t at) {
    // Worked out before lineDue is overwritten; kNever is never sooner.
    const bool sooner = at < ch.lineDue;
    ch.lineDue = at;
    schedule(ch.lineEntry, at, Due::Line, &ch);
    // A later or cleared due needs no wake-up: the sleeper just wakes early and looks again.
    if (sooner) {
        // A client asleep on this channel wakes sooner now.
        for (ChannelClientState* c : ch.clients) {
            c->wake.notify_one();
        }
    }
}

void SimCore::setPlayReportDue(ChannelClientState& c, int64_t at) {
    c.playReportDue = at;
    schedule(c.playEntry, at, Due::PlayReport, &c);
}

void SimCore::setRecordDue(ChannelClientState& c, int64_t at) {
    c.recDue = at;
    schedule(c.recEntry, at, Due::Record, &c);
}

// Joins sleepers_ so that clock moves reach it. It returns without saying why it woke, so callers
// loop and check their queue, deadline and cancelled themselves.
void SimCore::sleep(ChannelClientState& c, std::unique_lock<std::mutex>& lock, int64_t wakeAt) {
    c.sleeping = true;
    c.sleepEntry = sleepers_.emplace(wakeAt, &c);
    // Only a real clock with no deadline waits purely for a notify; otherwise the wait lasts the
    // slice the clock allows for the time remaining.
    if (clock_.isReal() && wakeAt == kNever) {
        c.wake.wait(lock);
    } else {
        // A manual clock's sleeper also looks at it now and then (as Clock::sleepFor
        // does), besides being woken when it moves.
        const int64_t remaining =
            wakeAt == kNever ? kNever : std::max<int64_t>(0, wakeAt - clock_.elapsedMs());
        c.wake.wait_for(lock, std::chrono::milliseconds(clock_.realWaitSlice(remaining)));
    }
    // The wait has taken the lock again, so leaving sleepers_ is guarded.
    sleepers_.erase(c.sleepEntry);
    c.sleeping = false;
}

void SimCore::cancelWait(ChannelClientState& c) {
    // The flag stays set for good, and notify_all reaches any thread waiting on this client.
    c.cancelled = true;
    c.wake.notify_all();
}

void SimCore::removeDevice(Device& d) {
    for (Channel& ch : d.channels) {
        // Clients get RM_LINE_OFF and are detached, which also clears their playback and recording
        // slots. With the line due cleared too, the timeline keeps no pointer into channels freed
        // by remove_if.
        cutOff(ch, RM_LINE_OFF);
        setLineDue(ch, kNever);
    }
    // Matched by address, so only this device goes even if another has the same name.
    devices_.remove_if([&](const Device& x) { return &x == &d; });
}

TRecorderMessage SimCore::message(int32_t code, int64_t atMs) const {
    // Turns a clock-elapsed time into wall time by its offset from now. With elapsed 10000 and
    // atMs 9500 it stamps 500 ms before now, so events fired late in pump keep their due time.
    const QDateTime when = clock_.now().addMSecs(atMs - clock_.elapsedMs());
    return TRecorderMessage(code, tdt::fromDateTime(when));
}

Channel* SimCore::findChannel(const QString& hardName) {
    // The first match wins; null when nothing matches.
    for (Device& d : devices_) {
        for (Channel& ch : d.channels) {
            if (ch.hardName == hardName) {
                return &ch;
            }
        }
    }
    return nullptr;
}

Device* SimCore::findDevice(const QString& name) {
    for (Device& d : devices_) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

void SimCore::post(ChannelClientState& c, const TRecorderMessage& m) {
    c.queue.push_back(m);
    // Only a sleeping client needs a notify; an awake one sees the queue under the mutex before it
    // sleeps again.
    if (c.sleeping) {
        c.wake.notify_one();
    }
}

void SimCore::postChannel(Channel& ch, const TRecorderMessage& m) {
    for (ChannelClientState* c : ch.clients) {
        post(*c, m);
    }
}

int SimCore::postKey(Channel& ch, QChar key) {
    // The key's position in kDtmfKeys is the message argument. A key not found there posts nothing
    // and returns 0.
    const int index = QByteArray(velmor::kDtmfKeys).indexOf(key.toLatin1());
    if (index < 0) {
        return 0;
    }
    TRecorderMessage m = message(RM_DTMF, clock_.elapsedMs());
    m.setArg(index);
    // The count of clients that got the key, those with detection on.
    int heard = 0;
    for (ChannelClientState* c : ch.clients) {
        if (c->dtmfDetect) {
            post(*c, m);
            ++heard;
        }
    }
    return heard;
}

void SimCore::postClients(const TRecorderMessage& m) {
    for (auto& [id, c] : clients_) {
        if (c->connected) {
            // Only connected clients receive it, and nothing is woken here because ClientState has
            // no condition variable.
            c->queue.push_back(m);
        }
    }
}

void SimCore::journal(Channel& ch, const QString& line) {
    ch.journal.push_back(line);
    while (ch.journal.size() > kJournalLines) {
        ch.journal.pop_front();
    }
}

void SimCore::noteActing(ChannelClientState& c) {
    // Only the first change after an attach counts; later calls, and clients that are not
    // attached, do nothing.
    if (c.journaled || !c.channel) {
        return;
    }
    c.journaled = true;
    // The played buffer is restarted when a client first acts.
    c.channel->played.clear();
    journal(*c.channel, QStringLiteral("attach ") + QLatin1String(modeName(c.mode)));
}

void SimCore::endCall(Channel& ch) {
    ch.call = CallState::None;
    setLineDue(ch, kNever);
    ch.ringNo = 0;
    ch.caller.clear();
    ch.callerHeld = false;
}

void SimCore::startBusy(Channel& ch, int64_t atMs) {
    ch.call = CallState::Busy;
    setLineDue(ch, atMs);
}

void SimCore::drainPlayback(ChannelClientState& c, int64_t atMs) {
    const int64_t rate = playFormat().nAvgBytesPerSec;
    // Bytes due by atMs since playT0, capped at what was queued. At 11025 B/s, playT0 1000 and
    // atMs 1200 give 2205. With 5000 queued and 0 drained, 2205 bytes leave the buffer front.
    const int64_t target =
        std::min(c.playQueued, std::max<int64_t>(0, atMs - c.playT0) * rate / 1000);
    const int64_t n = target - c.playDrained;
    if (n <= 0) {
        return;
    }
    // Bytes drained while output is off, or with no channel, are dropped without reaching played.
    if (c.outputOn && c.channel && c.channel->played.size() < kMaxPlayed) {
        c.channel->played.append(c.playBuffer.left(n));
    }
    c.playBuffer.remove(0, n);
    c.playDrained = target;
}

void SimCore::stopPlayback(ChannelClientState& c) {
    c.playBuffer.clear();
    c.playQueued = 0;
    c.playDrained = 0;
    setPlayReportDue(c, kNever);
}

void SimCore::detach(ChannelClientState& c, bool keepQueue) {
    if (c.channel) {
        // Leaves the channel's list first, so later posts to the channel skip this client.
        std::erase(c.channel->clients, &c);
        if (c.journaled) {
            journal(*c.channel, QStringLiteral("detach"));
        }
    }
    stopPlayback(c);
    c.channel = nullptr;
    c.mode = 0;
    c.recordOn = false;
    setRecordDue(c, kNever);
    c.dtmfDetect = false;
    // The fields go back to their defaults, with output on again for the next attach.
    c.outputOn = true;
    c.journaled = false;
    // Keeping the queue lets a cut-off client still read the message that cutOff posted.
    if (!keepQueue) {
        c.queue.clear();
    }
}

void SimCore::cutOff(Channel& ch, int32_t code) {
    // Posted before detaching, so the code sits in the queues that detach keeps.
    postChannel(ch, message(code, clock_.elapsedMs()));
    // A copy is needed because detach erases from ch.clients while this loop runs.
    const std::vector<ChannelClientState*> attached = ch.clients;
    for (ChannelClientState* c : attached) {
        detach(*c, true);
    }
}

ClientState& SimCore::newClient() {
    auto c = std::make_unique<ClientState>();
    // One counter serves both kinds of client, so their ids never clash.
    c->id = nextId_++;
    // The object stays put inside its unique_ptr, so this reference holds until the client is
    // dropped.
    ClientState& ref = *c;
    clients_[ref.id] = std::move(c);
    return ref;
}

ChannelClientState& SimCore::newChannelClient() {
    auto c = std::make_unique<ChannelClientState>();
    c->id = nextId_++;
    ChannelClientState& ref = *c;
    channelClients_[ref.id] = std::move(c);
    return ref;
}

ClientState* SimCore::client(int id) {
    auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : it->second.get();
}

ChannelClientState* SimCore::channelClient(int id) {
    auto it = channelClients_.find(id);
    return it == channelClients_.end() ? nullptr : it->second.get();
}

void SimCore::dropClient(int id) {
    clients_.erase(id);
}

void SimCore::dropChannelClient(int id) {
    if (ChannelClientState* c = channelClient(id)) {
        // Detached before it is freed, so no channel list or timeline slot keeps pointing at it.
        detach(*c, false);
    }
    channelClients_.erase(id);
}

DialResponse SimCore::dialResponse(const QString& digits) const {
    // The longest matching prefix wins; "*" counts as length 0, so it is the fallback, and with >=
    // a tie goes to the later rule. With no match the number answers. Rules "*"→NoAnswer,
    // "8"→Busy, "89"→Answer give Answer for "8912", Busy for "800" and NoAnswer for "700".
    DialResponse best = DialResponse::Answer;
    qsizetype bestLen = -1;
    for (const DialRule& r : dialRules_) {
        const bool any = r.prefix == QLatin1String("*");
        const qsizetype len = any ? 0 : r.prefix.size();
        if ((any || digits.startsWith(r.prefix)) && len >= bestLen) {
            best = r.response;
            bestLen = len;
        }
    }
    return best;
}

int32_t SimCore::injected(const char* operation) const {
    auto it = failures_.find(QString::fromLatin1(operation));
    // 0 means no failure is injected for that operation.
    return it == failures_.end() ? 0 : it->second;
}

int64_t SimCore::nextDue() const {
    // The first key is the earliest, since the multimap orders by (time, kind).
    return timeline_.empty() ? kNever : timeline_.begin()->first.first;
}

int64_t SimCore::nextDueFor(const ChannelClientState& c) const {
    return std::min({c.channel ? c.channel->lineDue : kNever, c.playReportDue, c.recDue});
}

void SimCore::pump() {
    const int64_t now = clock_.elapsedMs();
    // Due events fire one at a time in time order, so that messages of different kinds
    // reach a queue in the order they happened even after a long step of time.
    while (!timeline_.empty() && timeline_.begin()->first.first <= now) {
        // Each entry is taken off the timeline before its handler runs, so the handler can
        // reschedule it. A new time at or before now fires within this same loop.
        const auto first = timeline_.begin();
        const int64_t at = first->first.first;
        const Due kind = first->first.second;
        void* what = first->second;
        switch (kind) {
            case Due::Line: {
                Channel& ch = *static_cast<Channel*>(what);
                setLineDue(ch, kNever);
                fireLine(ch, at);
                break;
            }
            case Due::PlayReport: {
                ChannelClientState& c = *static_cast<ChannelClientState*>(what);
                setPlayReportDue(c, kNever);
                firePlayReport(c, at);
                break;
            }
            case Due::Record: {
                ChannelClientState& c = *static_cast<ChannelClientState*>(what);
                setRecordDue(c, kNever);
                fireRecord(c, at);
                break;
            }
        }
    }
}

void SimCore::fireLine(Channel& ch, int64_t atMs) {
    switch (ch.call) {
        case CallState::Ringing: {
            ++ch.ringNo;
            // With ringLimit 3, rings 1 to 3 are posted, and at the fourth due time RM_MISSED_CALL
            // carries the caller and the call ends.
            if (ch.ringLimit > 0 && ch.ringNo > ch.ringLimit) {
                TRecorderMessage m = message(RM_MISSED_CALL, atMs);
                m.setArgText32(ch.caller);
                postChannel(ch, m);
                endCall(ch);
                return;
            }
            TRecorderMessage ring = message(RM_RING, atMs);
            ring.setArg(ch.ringNo);
            postChannel(ch, ring);
            // Caller ID follows only the first ring, and only when a caller is known.
            if (ch.ringNo == 1 && !ch.caller.isEmpty()) {
                TRecorderMessage id = message(RM_CALLER_ID, atMs);
                id.setArgText32(ch.caller);
                postChannel(ch, id);
            }
            setLineDue(ch, atMs + kRingPeriodMs);
            return;
        }
        case CallState::Busy:
            postChannel(ch, message(RM_BUSY, atMs));
            // Busy reports repeat every 500 ms until something else changes the call.
            setLineDue(ch, atMs + kBusyPeriodMs);
            return;
        case CallState::Ringback:
            // The first firing finds ringNo 0 and posts a ringback; the next one, with ringNo
            // above 0, answers.
            if (ch.answersAfterRingback && ch.ringNo > 0) {
                postChannel(ch, message(RM_REMOTE_ANSWER, atMs));
                ch.call = CallState::Talking;
                setLineDue(ch, kNever);
                return;
            }
            ++ch.ringNo;
            postChannel(ch, message(RM_RINGBACK, atMs));
            // An answering number's second firing is due 2000 ms later. So if the first ringback
            // came kRingbackDelayMs after dialling, the answer lands kRemoteAnswerMs after
            // dialling; other numbers ring back every 5000 ms without end.
            setLineDue(ch, atMs + (ch.answersAfterRingback ? kRemoteAnswerMs - kRingbackDelayMs
                                                           : kRingbackPeriodMs));
            return;
        // These states schedule nothing, so a leftover due does nothing.
        case CallState::None:
        case CallState::Talking:
            return;
    }
}

void SimCore::firePlayReport(ChannelClientState& c, int64_t atMs) {
    drainPlayback(c, atMs);
    // With 5000 queued and 2205 drained the report says 2795. Reports come every 100 ms while
    // audio is left; the last one says 0 and stops the reports.
    const int64_t left = c.playQueued - c.playDrained;
    TRecorderMessage m = message(RM_PLAY_LEFT, atMs);
    m.setArg(static_cast<int32_t>(left));
    post(c, m);
    setPlayReportDue(c, left > 0 ? atMs + kPlayReportMs : kNever);
}

void SimCore::fireRecord(ChannelClientState& c, int64_t atMs) {
    // Assumes the client is attached; detach clears recDue, so no record event stays scheduled for
    // a detached client.
    const QByteArray& source = c.channel->recordSource;
    QByteArray chunk = source.mid(c.recSent, TRecorderMessage::kMaxRecordData);
    // Past the end of recordSource the chunk is padded with zero bytes, so chunks keep coming at
    // full size.
    chunk.append(QByteArray(TRecorderMessage::kMaxRecordData - chunk.size(), '\0'));
    TRecorderMessage m = message(RM_RECORD_DATA, atMs);
    m.setRecordData(chunk);
    post(c, m);
    c.recSent += TRecorderMessage::kMaxRecordData;
    // The next chunk is due when the line has delivered its last byte.
    const int64_t rate = recordFormat().nAvgBytesPerSec;
    const int64_t nextEnd = c.recSent + TRecorderMessage::kMaxRecordData;
    // Rounds up so the chunk is never sent before its last byte has arrived. At 22050 B/s, nextEnd
    // 2205 gives 100 ms after recT0 and nextEnd 2206 gives 101 ms.
    setRecordDue(c, c.recT0 + (nextEnd * 1000 + rate - 1) / rate);
}

}  // namespace sim
