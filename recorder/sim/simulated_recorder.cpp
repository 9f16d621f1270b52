/*
 * Carries out the simulator's control operations. Each public operation takes the shared core's
 * mutex, calls pump on the core, checks its input against the device and channel state, changes
 * that state and posts messages to channel or client queues. It then returns a SimResult whose
 * text is a one-line report or an error. locked wraps every change in this lock-and-pump step, and
 * onChannel adds the lookup by hard name, so all channel operations share one "no channel" error.
 * The core is held through a shared_ptr that makeClient and makeChannelClient also receive, so
 * clients can keep using it after the destructor has posted the lost link and set gone.
 */
#include "sim/simulated_recorder.h"

#include "sim/sim_clients.h"
#include "sim/sim_core.h"

namespace sim {

namespace {

// Gives the wording used by status and by ring's refusal; None, and any state not listed in the
// switch, reads as "idle".
const char* callName(CallState s) {
    switch (s) {
        case CallState::Ringing:
            return "ringing";
        case CallState::Talking:
            return "talking";
        case CallState::Busy:
            return "busy tone";
        case CallState::Ringback:
            return "calling out";
        case CallState::None:
            break;
    }
    return "idle";
}

// The one error every onChannel lookup returns, quoting the hard name exactly as it was given.
SimResult noChannel(const QString& ch) {
    return SimResult::error(QStringLiteral("no channel with hard name \"%1\"").arg(ch));
}

SimResult noDevice(const QString& name) {
    return SimResult::error(QStringLiteral("no device named \"%1\"").arg(name));
}

}  // namespace

SimulatedRecorder::SimulatedRecorder(const SimConfig& config, Clock& clock)
    : core_(std::make_shared<SimCore>(config, clock)) {}

SimulatedRecorder::~SimulatedRecorder() {
    // Client objects may outlive this one; they keep the state alive but the
    // link is gone for them.
    dropLink();
    // dropLink takes the mutex on its own, so this lock is taken only after it returns rather than
    // around the call.
    std::lock_guard lock(core_->mutex());
    core_->gone = true;
}

// The flag is read under the lock, but the lock is released before makeClient runs, so the client
// is built without it held; while setCreationFails(true) is in force the result is nullptr.
std::unique_ptr<IVelmorClient> SimulatedRecorder::createClient() {
    {
        std::lock_guard lock(core_->mutex());
        if (core_->creationFails) {
            return nullptr;
        }
    }
    return makeClient(core_);
}

// Same rule as createClient, applied to channel clients.
std::unique_ptr<IVelmorChannelClient> SimulatedRecorder::createChannelClient() {
    {
        std::lock_guard lock(core_->mutex());
        if (core_->creationFails) {
            return nullptr;
        }
    }
    return makeChannelClient(core_);
}

// Every control change runs whole under the core's mutex, with pump called first; the change's
// SimResult is passed back unchanged.
template <typename F>
SimResult SimulatedRecorder::locked(F change) {
    // What the change posts wakes the clients it posts to.
    std::lock_guard lock(core_->mutex());
    core_->pump();
    return change(*core_);
}

template <typename F>
SimResult SimulatedRecorder::onChannel(const QString& name, F change) {
    // change and name are captured by reference, which holds because locked calls this lambda
    // before it returns.
    return locked([&](SimCore& core) {
        Channel* ch = core.findChannel(name);
        return ch ? change(core, *ch) : noChannel(name);
    });
}

// The checks run in this order: line on; channel free (no call, recorder on hook, handset down);
// then rings >= 0 and a caller of at most 31 characters. An empty caller passes. rings 0 means the
// caller never gives up; with rings 2 the tests see ring 1 at 0 ms, ring 2 at 5000 ms and the
// missed call at 10000 ms.
SimResult SimulatedRecorder::ring(const QString& name, const QString& caller, int rings) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        if (!ch.lineOn) {
            return SimResult::error(QStringLiteral("the line of %1 is off").arg(name));
        }
        if (ch.call != CallState::None || ch.offHook || ch.handsetUp) {
            return SimResult::error(
                QStringLiteral("%1 is not free (%2)").arg(name, QLatin1String(callName(ch.call))));
        }
        if (rings < 0 || caller.size() > 31) {
            return SimResult::error(QStringLiteral("bad ring count or caller number"));
        }
        ch.call = CallState::Ringing;
        ch.caller = caller;
        ch.ringLimit = rings;
        ch.ringNo = 0;
        // The line falls due at the current time and is pumped straight away, so ring 1 (and the
        // caller number, if any) is already queued when ring returns.
        core.setLineDue(ch, core.clock().elapsedMs());
        core.pump();
        return SimResult::done(QStringLiteral("%1 rings").arg(name));
    });
}

// Each key is checked before the empty case and the call state, so "1x" is refused for its key
// even with no call. Keys are taken only while Talking, which excludes a call that is still
// calling out.
SimResult SimulatedRecorder::keys(const QString& name, const QString& digits) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        const QString valid = QString::fromLatin1(velmor::kDtmfKeys);
        for (QChar k : digits) {
            if (!valid.contains(k)) {
                return SimResult::error(
                    QStringLiteral("\"%1\" is not a key of 0-9 * # A-D").arg(k));
            }
        }
        if (digits.isEmpty()) {
            return SimResult::error(QStringLiteral("no keys given"));
        }
        if (ch.call != CallState::Talking) {
            return SimResult::error(QStringLiteral("no call is answered on %1").arg(name));
        }
        // heard keeps only what postKey returned for the last key. A positive value picks the
        // "pressed" text; otherwise the reply still succeeds but says detection is off.
        int heard = 0;
        for (QChar k : digits) {
            heard = core.postKey(ch, k);
        }
        return SimResult::done(
            heard > 0 ? QStringLiteral("%1 keys pressed on %2").arg(digits.size()).arg(name)
                      : QStringLiteral("keys pressed on %1, but touch-tone "
                                       "detection is off there")
                            .arg(name));
    });
}

SimResult SimulatedRecorder::hangup(const QString& name) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        const int64_t now = core.clock().elapsedMs();
        switch (ch.call) {
            // A ringing call becomes a missed call at once, carrying the caller number, and then
            // the call is ended.
            case CallState::Ringing: {
                TRecorderMessage m = core.message(RM_MISSED_CALL, now);
                m.setArgText32(ch.caller);
                core.postChannel(ch, m);
                core.endCall(ch);
                return SimResult::done(QStringLiteral("missed call on %1").arg(name));
            }
            case CallState::Talking:
            case CallState::Ringback:
                // Clearing callerHeld leaves a later flash no held caller to go back to, so the
                // busy tone goes on, as the flash test checks.
                ch.callerHeld = false;
                core.startBusy(ch, now);
                core.pump();
                return SimResult::done(QStringLiteral("hung up; busy tone on %1").arg(name));
            // While a busy tone plays, or with no call at all, the hang-up is refused, so a second
            // hangup is an error.
            case CallState::Busy:
            case CallState::None:
                break;
        }
        return SimResult::error(QStringLiteral("no call to hang up on %1").arg(name));
    });
}

SimResult SimulatedRecorder::handset(const QString& name, bool up) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        // Asking for the state the handset is already in succeeds but posts nothing.
        if (ch.handsetUp == up) {
            return SimResult::done(
                QStringLiteral("the handset of %1 is already %2")
                    .arg(name, up ? QStringLiteral("up") : QStringLiteral("down")));
        }
        const int64_t now = core.clock().elapsedMs();
        ch.handsetUp = up;
        // With the recorder off hook the loop is already closed, so only the lift is reported.
        // Otherwise the handset closes the loop; on a ringing line it also answers, the state
        // becomes Talking, and kNever stops further rings.
        if (up) {
            if (ch.offHook) {
                core.postChannel(ch, core.message(RM_HANDSET_LIFTED, now));
            } else {
                core.postChannel(ch, core.message(RM_LOOP_CLOSED, now));
                if (ch.call == CallState::Ringing) {
                    ch.call = CallState::Talking;  // a person answered
                    core.setLineDue(ch, kNever);
                }
            }
        } else if (!ch.offHook) {
            core.endCall(ch);
            core.postChannel(ch, core.message(RM_LOOP_OPEN, now));
        }
        return SimResult::done(QStringLiteral("handset of %1 %2")
                                   .arg(name, up ? QStringLiteral("up") : QStringLiteral("down")));
    });
}

SimResult SimulatedRecorder::line(const QString& name, bool on) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        // Only a real change posts a message; switching to the current state returns done with no
        // message. Switching off ends any call before RM_LINE_OFF is posted.
        if (ch.lineOn != on) {
            ch.lineOn = on;
            if (!on) {
                core.endCall(ch);
            }
            core.postChannel(ch,
                             core.message(on ? RM_LINE_ON : RM_LINE_OFF, core.clock().elapsedMs()));
        }
        return SimResult::done(QStringLiteral("line of %1 %2")
                                   .arg(name, on ? QStringLiteral("on") : QStringLiteral("off")));
    });
}

SimResult SimulatedRecorder::dialAnswer(const QString& prefix, DialResponse response) {
    return locked([&](SimCore& core) {
        const QString valid = QString::fromLatin1(velmor::kDtmfKeys);
        // A pattern is either "*" alone or a non-empty run of DTMF keys; inside a longer prefix
        // "*" counts as a key like any other.
        if (prefix.isEmpty() || (prefix != QLatin1String("*") &&
                                 !std::all_of(prefix.begin(), prefix.end(),
                                              [&](QChar c) { return valid.contains(c); }))) {
            return SimResult::error(QStringLiteral("a pattern is a number prefix, or * for all"));
        }
        auto& rules = core.dialRules();
        // At most one rule is kept per prefix: an old rule for the same prefix is dropped, and the
        // new one goes to the end of the list.
        std::erase_if(rules, [&](const DialRule& r) { return r.prefix == prefix; });
        rules.push_back({prefix, response});
        return SimResult::done(
            QStringLiteral("numbers %1 now %2")
                .arg(prefix == QLatin1String("*") ? QStringLiteral("(all)")
                                                  : prefix + QLatin1String("..."),
                     response == DialResponse::Answer ? QStringLiteral("answer")
                     : response == DialResponse::Busy ? QStringLiteral("are busy")
                                                      : QStringLiteral("do not answer")));
    });
}

SimResult SimulatedRecorder::recordSource(const QString& name, const QByteArray& samples16) {
    return onChannel(name, [&](SimCore&, Channel& ch) {
        // Replaces any earlier source; an empty one is accepted. The seconds shown assume 22050
        // bytes a second (16-bit samples at 11025 Hz), so 44100 bytes reads "2.0".
        ch.recordSource = samples16;
        return SimResult::done(QStringLiteral("%1 records %2 seconds of sound")
                                   .arg(name)
                                   .arg(samples16.size() / 22050.0, 0, 'f', 1));
    });
}

SimResult SimulatedRecorder::addDevice(const QString& name, int channels, int32_t flags) {
    return locked([&](SimCore& core) {
        // A name already in use is refused as well as one validName rejects. flags are stored
        // without any check.
        if (!validName(name, velmor::kMaxDeviceNameLen) || core.findDevice(name)) {
            return SimResult::error(QStringLiteral("bad or existing device name \"%1\"").arg(name));
        }
        if (channels < 1 || channels > 64) {
            return SimResult::error(QStringLiteral("a device has 1 to 64 channels"));
        }
        Device d;
        d.name = name;
        d.flags = flags;
        QStringList hard;
        for (int i = 0; i < channels; ++i) {
            QString h;
            // nextHardNumber only grows, and names already taken are skipped, so a number is never
            // handed out twice. On the default config the first added channels are CH5 and CH6.
            do {
                h = QStringLiteral("CH%1").arg(core.nextHardNumber++);
            } while (core.findChannel(h));
            Channel ch;
            ch.hardName = h;
            // The display name takes the digits after "CH": CH5 gets "Линия 5".
            ch.displayName = QStringLiteral("Линия %1").arg(h.mid(2));
            ch.device = name;
            d.channels.push_back(std::move(ch));
            hard << h;
        }
        core.devices().push_back(std::move(d));
        // Device list changes go to client queues only, not to channel queues.
        core.postClients(core.message(RM_DEVICE_LIST_CHANGED, core.clock().elapsedMs()));
        return SimResult::done(QStringLiteral("device \"%1\" added: %2").arg(name, hard.join(' ')));
    });
}

SimResult SimulatedRecorder::removeDevice(const QString& name) {
    return locked([&](SimCore& core) {
        Device* d = core.findDevice(name);
        if (!d) {
            return noDevice(name);
        }
        // The reply quotes name rather than d, which is not used again after removeDevice.
        core.removeDevice(*d);
        core.postClients(core.message(RM_DEVICE_LIST_CHANGED, core.clock().elapsedMs()));
        return SimResult::done(QStringLiteral("device \"%1\" removed").arg(name));
    });
}

SimResult SimulatedRecorder::renameDevice(const QString& name, const QString& newName) {
    return locked([&](SimCore& core) {
        Device* d = core.findDevice(name);
        if (!d) {
            return noDevice(name);
        }
        // Renaming a device to its own name is refused, because findDevice(newName) then finds
        // that same device.
        if (!validName(newName, velmor::kMaxDeviceNameLen) || core.findDevice(newName)) {
            return SimResult::error(
                QStringLiteral("bad or existing device name \"%1\"").arg(newName));
        }
        d->name = newName;
        // Each channel stores its device's name, so every channel is updated along with the
        // device.
        for (Channel& ch : d->channels) {
            ch.device = newName;
        }
        core.postClients(core.message(RM_DEVICE_LIST_CHANGED, core.clock().elapsedMs()));
        return SimResult::done(QStringLiteral("device \"%1\" is now \"%2\"").arg(name, newName));
    });
}

SimResult SimulatedRecorder::renameChannel(const QString& name, const QString& displayName) {
    return onChannel(name, [&](SimCore& core, Channel& ch) {
        if (!validName(displayName, kMaxDisplayNameLen)) {
            return SimResult::error(
                QStringLiteral("a display name has 1 to 35 characters, no \"|\""));
        }
        // The old display name goes into the message before it is overwritten, and the same
        // message is posted to both client and channel queues.
        TRecorderMessage m = core.message(RM_CHANNEL_RENAMED, core.clock().elapsedMs());
        m.setArgText36(ch.displayName);
        m.setText36At52(displayName);
        ch.displayName = displayName;
        core.postClients(m);
        core.postChannel(ch, m);
        return SimResult::done(QStringLiteral("%1 is now \"%2\"").arg(name, displayName));
    });
}

SimResult SimulatedRecorder::setDeviceFlags(const QString& name, int32_t flags) {
    return locked([&](SimCore& core) {
        Device* d = core.findDevice(name);
        if (!d) {
            return noDevice(name);
        }
        // Only a change from in use to not in use cuts the channels off, each with RM_LINE_OFF;
        // setting the bit again leaves the channels as they are. RM_DEVICE_EVENTS is posted even
        // when the flags did not change.
        const bool wasInUse = d->flags & velmor::kDeviceInUse;
        d->flags = flags;
        if (wasInUse && !(flags & velmor::kDeviceInUse)) {
            for (Channel& ch : d->channels) {
                core.cutOff(ch, RM_LINE_OFF);
            }
        }
        core.postClients(core.message(RM_DEVICE_EVENTS, core.clock().elapsedMs()));
        return SimResult::done(QStringLiteral("device \"%1\" flags %2").arg(name).arg(flags));
    });
}

QStringList SimulatedRecorder::status() {
    std::lock_guard lock(core_->mutex());
    core_->pump();
    QStringList out;
    for (const Device& d : core_->devices()) {
        out << QStringLiteral("device \"%1\" flags %2%3")
                   .arg(d.name)
                   .arg(d.flags)
                   .arg((d.flags & velmor::kDeviceInUse) ? QString()
                                                         : QStringLiteral(" (not in use)"));
        for (const Channel& ch : d.channels) {
            // Exclusive attachments are counted only to decide whether to add " exclusive"; a
            // channel line reads e.g. "  CH1 "Линия 1" line on, on hook, handset down, idle,
            // attached 1 exclusive".
            int exclusive = 0;
            for (const ChannelClientState* c : ch.clients) {
                exclusive += c->mode == velmor::kAttachExclusive;
            }
            QString attached = ch.clients.empty()
                                   ? QStringLiteral("no")
                                   : QStringLiteral("%1").arg(ch.clients.size()) +
                                         (exclusive ? QStringLiteral(" exclusive") : QString());
            out << QStringLiteral("  %1 \"%2\" line %3, %4, handset %5, %6, attached %7")
                       .arg(ch.hardName, ch.displayName,
                            ch.lineOn ? QStringLiteral("on") : QStringLiteral("off"),
                            ch.offHook ? QStringLiteral("off hook") : QStringLiteral("on hook"),
                            ch.handsetUp ? QStringLiteral("up") : QStringLiteral("down"),
                            QLatin1String(callName(ch.call)), attached);
        }
    }
    return out;
}

bool SimulatedRecorder::journal(const QString& name, QStringList& lines) {
    std::lock_guard lock(core_->mutex());
    core_->pump();
    const Channel* ch = core_->findChannel(name);
    if (!ch) {
        return false;
    }
    // When false is returned, lines is left as it was passed in.
    lines = QStringList(ch->journal.begin(), ch->journal.end());
    return true;
}

bool SimulatedRecorder::played(const QString& name, QByteArray& samples8) {
    std::lock_guard lock(core_->mutex());
    core_->pump();
    Channel* ch = core_->findChannel(name);
    if (!ch) {
        return false;
    }
    // Playback of every attached client is drained up to the current clock before the copy, so the
    // bytes returned include what has played by now; the tests see 5512 bytes after 500 ms.
    for (ChannelClientState* c : ch->clients) {
        core_->drainPlayback(*c, core_->clock().elapsedMs());
    }
    samples8 = ch->played;
    return true;
}

void SimulatedRecorder::dropLink() {
    std::lock_guard lock(core_->mutex());
    const int64_t now = core_->clock().elapsedMs();
    // Clients are told first and marked disconnected, then every channel of every device is cut
    // off with RM_LINK_LOST; pump is not called here.
    core_->postClients(core_->message(RM_LINK_LOST, now));
    for (const auto& [id, c] : core_->clients()) {
        c->connected = false;
    }
    for (Device& d : core_->devices()) {
        for (Channel& ch : d.channels) {
            core_->cutOff(ch, RM_LINK_LOST);
        }
    }
}

void SimulatedRecorder::setFailure(const QString& operation, int32_t code) {
    std::lock_guard lock(core_->mutex());
    // Code 0 clears the operation's failure; any other code replaces what it answered before.
    if (code == 0) {
        core_->failures().erase(operation);
    } else {
        core_->failures()[operation] = code;
    }
}

void SimulatedRecorder::setCreationFails(bool fails) {
    std::lock_guard lock(core_->mutex());
    core_->creationFails = fails;
}

}  // namespace sim
