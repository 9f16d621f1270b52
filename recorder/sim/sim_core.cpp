#include "sim/sim_core.h"

#include "time/tdatetime.h"

namespace sim {

namespace {

constexpr int kJournalLines = 10000;
// At most 30 minutes of played audio are kept for listening.
constexpr qsizetype kMaxPlayed = 30 * 60 * 11025;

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
    nextHardNumber = n + 1;
}

TRecorderMessage SimCore::message(int32_t code, int64_t atMs) const {
    const QDateTime when = clock_.now().addMSecs(atMs - clock_.elapsedMs());
    return TRecorderMessage(code, tdt::fromDateTime(when));
}

Channel* SimCore::findChannel(const QString& hardName) {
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
}

void SimCore::postChannel(Channel& ch, const TRecorderMessage& m) {
    for (ChannelClientState* c : ch.clients) {
        post(*c, m);
    }
}

int SimCore::postKey(Channel& ch, QChar key) {
    const int index = QByteArray(velmor::kDtmfKeys).indexOf(key.toLatin1());
    if (index < 0) {
        return 0;
    }
    TRecorderMessage m = message(RM_DTMF, clock_.elapsedMs());
    m.setArg(index);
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
    if (c.journaled || !c.channel) {
        return;
    }
    c.journaled = true;
    c.channel->played.clear();
    journal(*c.channel, QStringLiteral("attach ") + QLatin1String(modeName(c.mode)));
}

void SimCore::endCall(Channel& ch) {
    ch.call = CallState::None;
    ch.lineDue = kNever;
    ch.ringNo = 0;
    ch.caller.clear();
}

void SimCore::startBusy(Channel& ch, int64_t atMs) {
    ch.call = CallState::Busy;
    ch.lineDue = atMs;
}

void SimCore::drainPlayback(ChannelClientState& c, int64_t atMs) {
    const int64_t rate = playFormat().nAvgBytesPerSec;
    const int64_t target =
        std::min(c.playQueued, std::max<int64_t>(0, atMs - c.playT0) * rate / 1000);
    const int64_t n = target - c.playDrained;
    if (n <= 0) {
        return;
    }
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
    c.playReportDue = kNever;
}

void SimCore::detach(ChannelClientState& c, bool keepQueue) {
    if (c.channel) {
        std::erase(c.channel->clients, &c);
        if (c.journaled) {
            journal(*c.channel, QStringLiteral("detach"));
        }
    }
    stopPlayback(c);
    c.channel = nullptr;
    c.mode = 0;
    c.recordOn = false;
    c.recDue = kNever;
    c.dtmfDetect = false;
    c.outputOn = true;
    c.journaled = false;
    if (!keepQueue) {
        c.queue.clear();
    }
}

void SimCore::cutOff(Channel& ch, int32_t code) {
    postChannel(ch, message(code, clock_.elapsedMs()));
    const std::vector<ChannelClientState*> attached = ch.clients;
    for (ChannelClientState* c : attached) {
        detach(*c, true);
    }
}

ClientState& SimCore::newClient() {
    auto c = std::make_unique<ClientState>();
    c->id = nextId_++;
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
        detach(*c, false);
    }
    channelClients_.erase(id);
}

DialResponse SimCore::dialResponse(const QString& digits) const {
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
    return it == failures_.end() ? 0 : it->second;
}

int64_t SimCore::nextDue() const {
    int64_t due = kNever;
    for (const Device& d : devices_) {
        for (const Channel& ch : d.channels) {
            due = std::min(due, ch.lineDue);
            for (const ChannelClientState* c : ch.clients) {
                due = std::min({due, c->playReportDue, c->recDue});
            }
        }
    }
    return due;
}

void SimCore::pump() {
    const int64_t now = clock_.elapsedMs();
    // Fire due events one at a time in time order, so that messages of different
    // kinds reach a queue in the order they happened even after a long step of time.
    for (;;) {
        int64_t best = kNever;
        Channel* lineOf = nullptr;
        ChannelClientState* playOf = nullptr;
        ChannelClientState* recOf = nullptr;
        for (Device& d : devices_) {
            for (Channel& ch : d.channels) {
                if (ch.lineDue < best) {
                    best = ch.lineDue;
                    lineOf = &ch;
                    playOf = recOf = nullptr;
                }
                for (ChannelClientState* c : ch.clients) {
                    if (c->playReportDue < best) {
                        best = c->playReportDue;
                        playOf = c;
                        lineOf = nullptr;
                        recOf = nullptr;
                    }
                    if (c->recDue < best) {
                        best = c->recDue;
                        recOf = c;
                        lineOf = nullptr;
                        playOf = nullptr;
                    }
                }
            }
        }
        if (best > now) {
            return;
        }
        if (lineOf) {
            fireLine(*lineOf, best);
        } else if (playOf) {
            firePlayReport(*playOf, best);
        } else if (recOf) {
            fireRecord(*recOf, best);
        }
    }
}

void SimCore::fireLine(Channel& ch, int64_t atMs) {
    switch (ch.call) {
        case CallState::Ringing: {
            ++ch.ringNo;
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
            if (ch.ringNo == 1 && !ch.caller.isEmpty()) {
                TRecorderMessage id = message(RM_CALLER_ID, atMs);
                id.setArgText32(ch.caller);
                postChannel(ch, id);
            }
            ch.lineDue = atMs + kRingPeriodMs;
            return;
        }
        case CallState::Busy:
            postChannel(ch, message(RM_BUSY, atMs));
            ch.lineDue = atMs + kBusyPeriodMs;
            return;
        case CallState::Ringback:
            if (ch.answersAfterRingback && ch.ringNo > 0) {
                postChannel(ch, message(RM_REMOTE_ANSWER, atMs));
                ch.call = CallState::Talking;
                ch.lineDue = kNever;
                return;
            }
            ++ch.ringNo;
            postChannel(ch, message(RM_RINGBACK, atMs));
            ch.lineDue = atMs + (ch.answersAfterRingback ? kRemoteAnswerMs - kRingbackDelayMs
                                                         : kRingbackPeriodMs);
            return;
        case CallState::None:
        case CallState::Talking:
            ch.lineDue = kNever;
            return;
    }
}

void SimCore::firePlayReport(ChannelClientState& c, int64_t atMs) {
    drainPlayback(c, atMs);
    const int64_t left = c.playQueued - c.playDrained;
    TRecorderMessage m = message(RM_PLAY_LEFT, atMs);
    m.setArg(static_cast<int32_t>(left));
    post(c, m);
    c.playReportDue = left > 0 ? atMs + kPlayReportMs : kNever;
}

void SimCore::fireRecord(ChannelClientState& c, int64_t atMs) {
    const QByteArray& source = c.channel->recordSource;
    QByteArray chunk = source.mid(c.recSent, TRecorderMessage::kMaxRecordData);
    chunk.append(QByteArray(TRecorderMessage::kMaxRecordData - chunk.size(), '\0'));
    TRecorderMessage m = message(RM_RECORD_DATA, atMs);
    m.setRecordData(chunk);
    post(c, m);
    c.recSent += TRecorderMessage::kMaxRecordData;
    // The next chunk is due when the line has delivered its last byte.
    const int64_t rate = recordFormat().nAvgBytesPerSec;
    const int64_t nextEnd = c.recSent + TRecorderMessage::kMaxRecordData;
    c.recDue = c.recT0 + (nextEnd * 1000 + rate - 1) / rate;
}

}  // namespace sim
