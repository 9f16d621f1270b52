/*
 * Implements the device-level and channel-level recorder client interfaces over one shared
 * SimCore. Each client registers with the core on construction and gets an id. Every operation
 * then takes the core's mutex, pumps pending timed events, and returns an injected result for its
 * operation name if one is set; only then does it run its own body. Channel operations go through
 * act, which also requires an attached channel and, for line operations, a connected line.
 * Messages are queued per client state in the core and read with PeekMessage or awaited with
 * WaitForMessage.
 */
#include "sim/sim_clients.h"

#include <QStringList>

namespace sim {

namespace {

using namespace velmor;

class SimClient : public IVelmorClient {
public:
    // The id is the only link to this client's state in the core; every later operation looks the
    // state up by it, and the destructor drops it under the same lock.
    explicit SimClient(std::shared_ptr<SimCore> core) : core_(std::move(core)) {
        std::lock_guard lock(core_->mutex());
        id_ = core_->newClient().id;
    }
    ~SimClient() override {
        std::lock_guard lock(core_->mutex());
        core_->dropClient(id_);
    }

    // The connection arguments are ignored. Connecting fails only when the core's link is gone or
    // this client is already connected.
    int32_t Connect(int32_t, int32_t, int32_t) override {
        return call("IVelmorClient.Connect", false, [this](ClientState& c) {
            if (core_->gone) {
                return kErrLinkLost;
            }
            if (c.connected) {
                return kErrAlreadyConnected;
            }
            c.connected = true;
            return kOk;
        });
    }
    int32_t Disconnect() override {
        return call("IVelmorClient.Disconnect", false, [](ClientState& c) {
            // Pending messages are discarded even when the client was not connected, before the
            // not-connected result is returned.
            c.queue.clear();
            if (!c.connected) {
                return kErrNotConnected;
            }
            c.connected = false;
            return kOk;
        });
    }
    int32_t PeekMessage(TRecorderMessage& message) override {
        return call("IVelmorClient.PeekMessage", false, [&](ClientState& c) {
            if (c.queue.empty()) {
                return kNoMessage;
            }
            message = c.queue.front();
            c.queue.pop_front();
            return kOk;
        });
    }
    int32_t GetDeviceList(QString& text) override {
        // Device queries need a connection, which call checks. Names are joined with "|" and an
        // empty device list yields an empty string.
        return call("IVelmorClient.GetDeviceList", true, [&](ClientState&) {
            QStringList names;
            for (const Device& d : core_->devices()) {
                names << d.name;
            }
            text = names.join(QLatin1Char('|'));
            return kOk;
        });
    }
    int32_t GetChannelList(const QString& device, int32_t kind, QString& text) override {
        return call("IVelmorClient.GetChannelList", true, [&](ClientState&) {
            const Device* d = core_->findDevice(device);
            if (!d) {
                return kErrNoDevice;
            }
            // The kind is checked only after the device is found, so an unknown device is reported
            // first.
            if (kind != kHardNames && kind != kDisplayNames) {
                return kErrBadArgument;
            }
            QStringList names;
            for (const Channel& ch : d->channels) {
                names << (kind == kHardNames ? ch.hardName : ch.displayName);
            }
            text = names.join(QLatin1Char('|'));
            return kOk;
        });
    }
    int32_t GetDeviceFlags(const QString& device, int32_t& flags) override {
        return call("IVelmorClient.GetDeviceFlags", true, [&](ClientState&) {
            const Device* d = core_->findDevice(device);
            if (!d) {
                return kErrNoDevice;
            }
            flags = d->flags;
            return kOk;
        });
    }
    int32_t IsConnected(VBool& connected) override {
        return call("IVelmorClient.IsConnected", false, [&](ClientState& c) {
            connected = toVBool(c.connected);
            return kOk;
        });
    }

private:
    template <typename F>
    int32_t call(const char* operation, bool needsConnection, F body) {
        std::lock_guard lock(core_->mutex());
        core_->pump();
        ClientState* c = core_->client(id_);
        if (const int32_t injected = core_->injected(operation)) {
            return injected;
        }
        if (needsConnection && !c->connected) {
            return kErrNotConnected;
        }
        return body(*c);
    }

    std::shared_ptr<SimCore> core_;
    int id_ = 0;
};

// Any flag other than first, last or only is journaled as "middle". SendAudioData has already
// refused flags out of range.
const char* pieceName(int32_t flag) {
    switch (flag) {
        case kPieceFirst:
            return "first";
        case kPieceLast:
            return "last";
        case kPieceOnly:
            return "only";
        default:
            return "middle";
    }
}

QString onOff(VBool v) {
    return fromVBool(v) ? QStringLiteral("on") : QStringLiteral("off");
}

// A dial string: "0-9 * # A-D", and "F" with two digits for a hook flash.
// Returns false when it holds anything else; `digits` receives the dialled keys
// without the flashes, `afterFlash` the keys after the last flash.
bool parseDial(const QString& number, QString& digits, bool& hasFlash, QString& afterFlash) {
    // The loop fills `digits` with every dialled key but resets `afterFlash` at each flash. For
    // example "12F0045" gives digits "1245", afterFlash "45" and hasFlash true. An "F" must be
    // followed by two decimal digits, and an empty number is refused.
    const QString keys = QString::fromLatin1(kDtmfKeys);
    digits.clear();
    afterFlash.clear();
    hasFlash = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar ch = number.at(i);
        if (ch == QLatin1Char('F')) {
            const auto isDigit = [&](qsizetype k) {
                return k < number.size() && number.at(k) >= QLatin1Char('0') &&
                       number.at(k) <= QLatin1Char('9');
            };
            if (!isDigit(i + 1) || !isDigit(i + 2)) {
                return false;
            }
            hasFlash = true;
            afterFlash.clear();
            i += 2;
            continue;
        }
        if (!keys.contains(ch)) {
            return false;
        }
        digits += ch;
        afterFlash += ch;
    }
    return !number.isEmpty();
}

class SimChannelClient : public IVelmorChannelClient {
public:
    explicit SimChannelClient(std::shared_ptr<SimCore> core) : core_(std::move(core)) {
        std::lock_guard lock(core_->mutex());
        id_ = core_->newChannelClient().id;
    }
    ~SimChannelClient() override {
        std::lock_guard lock(core_->mutex());
        core_->dropChannelClient(id_);
    }

    // Checks run in this order: link gone, already attached, mode, channel, device in use, then
    // locking. Each failure leaves the client detached.
    int32_t Connect(const QString& hardName, int32_t mode, int32_t, int32_t) override {
        return call("IVelmorChannelClient.Connect", Need::Nothing, [&](ChannelClientState& c) {
            if (core_->gone) {
                return kErrLinkLost;
            }
            if (c.channel) {
                return kErrAlreadyConnected;
            }
            if (mode != kAttachShared && mode != kAttachExclusive) {
                return kErrBadArgument;
            }
            Channel* ch = core_->findChannel(hardName);
            if (!ch) {
                return kErrNoChannel;
            }
            const Device* d = core_->findDevice(ch->device);
            if (!d || !(d->flags & kDeviceInUse)) {
                return kErrDeviceInactive;
            }
            // One exclusive client, on either side, blocks attaching; any number of shared clients
            // can share a channel.
            for (const ChannelClientState* other : ch->clients) {
                if (mode == kAttachExclusive || other->mode == kAttachExclusive) {
                    return kErrChannelLocked;
                }
            }
            // Messages left from an earlier attachment are dropped. The channel then keeps a
            // pointer to this client's state so posts to the channel reach it.
            c.queue.clear();
            c.channel = ch;
            c.mode = mode;
            ch->clients.push_back(&c);
            return kOk;
        });
    }

    int32_t Disconnect() override {
        return call("IVelmorChannelClient.Disconnect", Need::Nothing, [&](ChannelClientState& c) {
            const bool attached = c.channel != nullptr;
            // detach is called even when nothing is attached, and the result only reports whether
            // there was an attachment.
            core_->detach(c, false);
            return attached ? kOk : kErrNotConnected;
        });
    }

    int32_t WaitForMessage(int32_t ms) override {
        // Going through call first returns an injected failure for WaitForMessage at once. The
        // trivial body makes the check pass in the normal case.
        if (const int32_t r = call("IVelmorChannelClient.WaitForMessage", Need::Nothing,
                                   [](ChannelClientState&) { return kOk; })) {
            return r;
        }
        Clock& clock = core_->clock();
        std::unique_lock lock(core_->mutex());
        ChannelClientState& c = *core_->channelClient(id_);
        // A negative timeout waits until a message or a cancel. Otherwise the deadline is absolute
        // on the core's clock: 500 ms asked at 1000 gives 1500.
        const int64_t deadline = ms < 0 ? kNever : clock.elapsedMs() + ms;
        for (;;) {
            // Each round pumps before looking at the queue, so an event that fell due while
            // sleeping posts before the deadline check.
            core_->pump();
            if (!c.queue.empty()) {
                return kOk;
            }
            if (c.cancelled || clock.elapsedMs() >= deadline) {
                return kNoMessage;
            }
            // Woken by a message for this client, a cancel, or the next event that can
            // post to it.
            core_->sleep(c, lock, std::min(deadline, core_->nextDueFor(c)));
        }
    }

    void CancelWait() override {
        // Cancelling neither pumps nor consults injected results; it only marks this client's wait
        // as cancelled.
        std::lock_guard lock(core_->mutex());
        core_->cancelWait(*core_->channelClient(id_));
    }

    int32_t PeekMessage(TRecorderMessage& message) override {
        return call("IVelmorChannelClient.PeekMessage", Need::Nothing, [&](ChannelClientState& c) {
            if (c.queue.empty()) {
                return kNoMessage;
            }
            message = c.queue.front();
            c.queue.pop_front();
            return kOk;
        });
    }

    int32_t Dial(const QString& number, int32_t mode) override {
        return act(
            "IVelmorChannelClient.Dial", Need::Line, [&](ChannelClientState& c, Channel& ch) {
                QString digits;
                QString afterFlash;
                bool flash = false;
                // The mode and the dial string are checked before the hook state, so a bad number
                // on hook reports a bad argument.
                if ((mode != kDialNow && mode != kDialAfterTone) ||
                    !parseDial(number, digits, flash, afterFlash)) {
                    return kErrBadArgument;
                }
                if (!ch.offHook) {
                    return kErrNotOffHook;
                }
                core_->noteActing(c);
                core_->journal(ch, QStringLiteral("dial %1 mode %2").arg(number).arg(mode));
                const int64_t now = core_->clock().elapsedMs();
                const QString keys = QString::fromLatin1(kDtmfKeys);
                // Each key is posted as an RM_DTMF message whose argument is the key's index in
                // kDtmfKeys. All keys and the closing RM_DIAL_DONE carry the same time and go to
                // this client only.
                for (QChar key : digits) {
                    TRecorderMessage m = core_->message(RM_DTMF, now);
                    m.setArg(static_cast<int32_t>(keys.indexOf(key)));
                    core_->post(c, m);
                }
                core_->post(c, core_->message(RM_DIAL_DONE, now));
                // Keys sent into a call in progress are only tones; after a flash, or on
                // a free line, they call a number, which answers as its rule says, the
                // caller waiting on hold meanwhile. A flash alone then returns to the
                // caller: the number called, its busy tone or its ringback, are gone.
                const bool callsNumber =
                    !afterFlash.isEmpty() && (flash || ch.call == CallState::None);
                // This branch needs a flash with no keys after it and a held caller; a lone flash
                // with nobody held changes no call state. Examples: on a free line "123" calls a
                // number; while talking, "5" is only a tone, but "F005" holds the caller and calls
                // "5".
                if (flash && afterFlash.isEmpty() && ch.callerHeld) {
                    ch.callerHeld = false;
                    ch.call = CallState::Talking;
                    ch.ringNo = 0;
                    core_->setLineDue(ch, kNever);
                } else if (callsNumber && ch.call != CallState::Busy) {
                    // Once held, the caller stays held through further calls.
                    ch.callerHeld = ch.callerHeld || (flash && ch.call == CallState::Talking);
                    ch.ringNo = 0;
                    // The response rule is chosen by the keys after the last flash, not the whole
                    // dialled string.
                    const DialResponse response = core_->dialResponse(afterFlash);
                    switch (response) {
                        case DialResponse::Busy:
                            core_->startBusy(ch, now + kBusyPeriodMs);
                            break;
                        case DialResponse::Answer:
                        case DialResponse::NoAnswer:
                            ch.call = CallState::Ringback;
                            ch.answersAfterRingback = response == DialResponse::Answer;
                            core_->setLineDue(ch, now + kRingbackDelayMs);
                            break;
                    }
                }
                return kOk;
            });
    }

    int32_t SendAudioData(const QByteArray& samples, int32_t flag) override {
        return act("IVelmorChannelClient.SendAudioData", Need::Line,
                   [&](ChannelClientState& c, Channel& ch) {
                       // Flags outside kPieceMiddle to kPieceOnly are refused before anything is
                       // journaled.
                       if (flag < kPieceMiddle || flag > kPieceOnly) {
                           return kErrBadArgument;
                       }
                       core_->noteActing(c);
                       core_->journal(ch, QStringLiteral("audio %1 %2")
                                              .arg(samples.size())
                                              .arg(QLatin1String(pieceName(flag))));
                       const int64_t now = core_->clock().elapsedMs();
                       // Playback is first brought up to now. If everything queued has already
                       // played, the stream restarts with its start time at now, so the new
                       // samples are not timed from an old start.
                       core_->drainPlayback(c, now);
                       if (c.playQueued == c.playDrained) {
                           core_->stopPlayback(c);
                           c.playT0 = now;
                       }
                       c.playBuffer.append(samples);
                       c.playQueued += samples.size();
                       // The progress report timer is armed only when none is pending, so repeated
                       // sends do not push it back.
                       if (c.playReportDue == kNever) {
                           core_->setPlayReportDue(c, now + kPlayReportMs);
                       }
                       return kOk;
                   });
    }

    int32_t StopAudio() override {
        // Unlike sending audio, stopping needs only the attachment and works with the line off.
        return act("IVelmorChannelClient.StopAudio", Need::Attach,
                   [&](ChannelClientState& c, Channel& ch) {
                       core_->noteActing(c);
                       core_->journal(ch, QStringLiteral("stop-audio"));
                       core_->drainPlayback(c, core_->clock().elapsedMs());
                       core_->stopPlayback(c);
                       return kOk;
                   });
    }

    int32_t OffHook() override {
        return act(
            "IVelmorChannelClient.OffHook", Need::Line, [&](ChannelClientState& c, Channel& ch) {
                core_->noteActing(c);
                core_->journal(ch, QStringLiteral("off-hook"));
                ch.offHook = true;
                // Going off hook answers a ringing call and cancels its pending line event.
                if (ch.call == CallState::Ringing) {
                    ch.call = CallState::Talking;
                    core_->setLineDue(ch, kNever);
                }
                // The loop-closed message goes to every client attached to the channel, not just
                // the caller of OffHook.
                core_->postChannel(ch, core_->message(RM_LOOP_CLOSED, core_->clock().elapsedMs()));
                return kOk;
            });
    }

    int32_t OnHook() override {
        return act("IVelmorChannelClient.OnHook", Need::Attach,
                   [&](ChannelClientState& c, Channel& ch) {
                       core_->noteActing(c);
                       core_->journal(ch, QStringLiteral("on-hook"));
                       ch.offHook = false;
                       // A handset still up keeps the loop closed and the call going.
                       if (!ch.handsetUp) {
                           // Only with the handset down does hanging up end the call and post the
                           // loop-open message to all attached clients.
                           core_->endCall(ch);
                           core_->postChannel(
                               ch, core_->message(RM_LOOP_OPEN, core_->clock().elapsedMs()));
                       }
                       return kOk;
                   });
    }

    int32_t GetHandsetState(VBool& lifted) override {
        // These state reads neither journal nor mark the client as acting.
        return act("IVelmorChannelClient.GetHandsetState", Need::Attach,
                   [&](ChannelClientState&, Channel& ch) {
                       lifted = toVBool(ch.handsetUp);
                       return kOk;
                   });
    }
    int32_t GetLineState(VBool& connected) override {
        return act("IVelmorChannelClient.GetLineState", Need::Attach,
                   [&](ChannelClientState&, Channel& ch) {
                       connected = toVBool(ch.lineOn);
                       return kOk;
                   });
    }
    int32_t GetHookState(VBool& offHook) override {
        return act("IVelmorChannelClient.GetHookState", Need::Attach,
                   [&](ChannelClientState&, Channel& ch) {
                       offHook = toVBool(ch.offHook);
                       return kOk;
                   });
    }

    int32_t SetDTMFDetect(VBool on) override {
        return act("IVelmorChannelClient.SetDTMFDetect", Need::Attach,
                   [&](ChannelClientState& c, Channel& ch) {
                       core_->noteActing(c);
                       core_->journal(ch, QStringLiteral("dtmf-detect ") + onOff(on));
                       // Detection is a per-client setting, so clients sharing a channel can
                       // differ.
                       c.dtmfDetect = fromVBool(on);
                       return kOk;
                   });
    }

    int32_t SetRecordData(VBool on) override {
        return act(
            "IVelmorChannelClient.SetRecordData", Need::Attach,
            [&](ChannelClientState& c, Channel& ch) {
                core_->noteActing(c);
                core_->journal(ch, QStringLiteral("record-data ") + onOff(on));
                c.recordOn = fromVBool(on);
                if (c.recordOn) {
                    // The first record message is due once kMaxRecordData bytes' worth of time has
                    // passed, rounded up to a whole millisecond. For example 1000 bytes at 22050
                    // bytes a second is 45.35 ms, and the formula gives 46.
                    const int64_t rate = recordFormat().nAvgBytesPerSec;
                    c.recT0 = core_->clock().elapsedMs();
                    c.recSent = 0;
                    core_->setRecordDue(
                        c, c.recT0 + (TRecorderMessage::kMaxRecordData * 1000 + rate - 1) / rate);
                } else {
                    // Switching recording off cancels the pending record event.
                    core_->setRecordDue(c, kNever);
                }
                return kOk;
            });
    }

    int32_t SetOutput(VBool on) override {
        return act("IVelmorChannelClient.SetOutput", Need::Attach,
                   [&](ChannelClientState& c, Channel& ch) {
                       core_->noteActing(c);
                       // The request is journaled before the device's kNoOutputSwitch flag is
                       // checked. When the flag is set, the unsupported result leaves outputOn
                       // unchanged.
                       core_->journal(ch, QStringLiteral("output ") + onOff(on));
                       const Device* d = core_->findDevice(ch.device);
                       if (d && (d->flags & kNoOutputSwitch)) {
                           return kSetOutputUnsupported;
                       }
                       c.outputOn = fromVBool(on);
                       return kOk;
                   });
    }

    int32_t GetPlayFormat(WaveFormatEx& format) override {
        return act("IVelmorChannelClient.GetPlayFormat", Need::Attach,
                   [&](ChannelClientState&, Channel&) {
                       // The format is fixed and needs no channel state; the attachment is still
                       // required.
                       format = playFormat();
                       return kOk;
                   });
    }
    int32_t GetRecordFormat(WaveFormatEx& format) override {
        return act("IVelmorChannelClient.GetRecordFormat", Need::Attach,
                   [&](ChannelClientState&, Channel&) {
                       format = recordFormat();
                       return kOk;
                   });
    }
    int32_t IsConnected(VBool& connected) override {
        return call("IVelmorChannelClient.IsConnected", Need::Nothing, [&](ChannelClientState& c) {
            connected = toVBool(c.channel != nullptr);
            return kOk;
        });
    }

private:
    // Nothing: works detached too; Attach: needs the channel; Line: also the line on.
    // Reads and queue operations are Nothing or Attach.
    enum class Need { Nothing, Attach, Line };

    // What an operation posts wakes the clients it posts to; nobody else is woken.
    template <typename F>
    int32_t call(const char* operation, Need, F body) {
        // The Need argument is not used here; attach and line checks happen in act. Unlike the
        // device client, the channel client's state lookup needs no connection check.
        std::lock_guard lock(core_->mutex());
        core_->pump();
        ChannelClientState* c = core_->channelClient(id_);
        const int32_t result = core_->injected(operation);
        return result != 0 ? result : body(*c);
    }

    // An operation on the attached channel; Need::Line also wants the line connected.
    template <typename F>
    int32_t act(const char* operation, Need need, F body) {
        // The attachment is checked before the line, so a detached client always gets
        // not-connected, even for line operations.
        return call(operation, need, [&](ChannelClientState& c) {
            if (!c.channel) {
                return kErrNotConnected;
            }
            if (need == Need::Line && !c.channel->lineOn) {
                return kErrLineOff;
            }
            return body(c, *c.channel);
        });
    }

    std::shared_ptr<SimCore> core_;
    int id_ = 0;
};

}  // namespace

std::unique_ptr<IVelmorClient> makeClient(const std::shared_ptr<SimCore>& core) {
    // Each call makes a new client with its own id in the shared core; destroying it removes that
    // state.
    return std::make_unique<SimClient>(core);
}

std::unique_ptr<IVelmorChannelClient> makeChannelClient(const std::shared_ptr<SimCore>& core) {
    return std::make_unique<SimChannelClient>(core);
}

}  // namespace sim
