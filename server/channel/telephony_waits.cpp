/*
 * Implements the channel thread's blocking line steps on one shared wait loop. waitLoop reads the
 * channel object's queue, hands each message to a step-specific handler that sets the entry text
 * and the result, posts non-empty texts as device events, and runs an optional tick that enforces
 * the step's time-out. The loop leaves once the result is no longer rcWaiting or a stop is
 * requested. lineFailure and handsetEndsWait give the shared handling of a lost line, a lost
 * recorder link and a lifted handset, and describe records the caller's number and drops a lost
 * link. Pause and ClearQueue read the queue directly instead.
 */
#include "channel/telephony_waits.h"

#include "channel/dial_string.h"
#include "channel/mailbox_codes.h"
#include "channel/message_description.h"
#include "channel/step_result.h"
#include "program/opcode.h"
#include "time/clock.h"

namespace {

const QString kLoopClosed = QStringLiteral("Шлейф замкнут, трубка поднята с телефонного аппарата");
const QString kLoopOpen = QStringLiteral("Шлейф разомкнут, трубка положена на аппарат");
const QString kKeyText = QStringLiteral("Определен DTMF сигнал ");
const QString kTimeoutText = QStringLiteral("Время ожидания вышло");
// Shown in place of a key typed into a password input.
const QString kHiddenKey = QStringLiteral("•");

// Milliseconds from the application clock; only differences between two readings are used.
int64_t nowMs() {
    return appClock().elapsedMs();
}

// Whole seconds since `start` exceed the time-out.
bool timedOut(int64_t start, int32_t timeoutSec) {
    // Integer division truncates, so a 5-second time-out ends only once 6000 ms have passed.
    return (nowMs() - start) / 1000 > timeoutSec;
}

}  // namespace

// Side effects happen before the text is built: a caller-ID report replaces AbonentNumber
// (WaitRing resets it to "0"), and a lost link disconnects the channel object.
QString TelephonyWaits::describe(const TRecorderMessage& message) {
    if (message.code() == RM_CALLER_ID) {
        rt_.AbonentNumber = message.argText32();
    } else if (message.code() == RM_LINK_LOST && rt_.FChannel) {
        rt_.FChannel->Disconnect();
    }
    return DescribeMessage(message);
}

bool TelephonyWaits::lineFailure(Pass& pass) {
    // A line-off report needs no side effect, so it is described directly; a lost link goes
    // through describe so the channel object is disconnected.
    if (pass.message.code() == RM_LINE_OFF) {
        pass.description = DescribeMessage(pass.message);
        pass.result = rcLineLost;
        return true;
    }
    if (pass.message.code() == RM_LINK_LOST) {
        pass.description = describe(pass.message);
        pass.result = rcLineLost;
        return true;
    }
    return false;
}

bool TelephonyWaits::handsetEndsWait(Pass& pass) {
    if (pass.message.code() != RM_HANDSET_LIFTED) {
        return false;
    }
    pass.description = DescribeMessage(pass.message);
    // With the handset setting off the message is still consumed and posted, but the result stays
    // rcWaiting and the wait goes on.
    if (rt_.options.PhoneHandsetOn) {
        pass.result = rcHandsetLifted;
    }
    return true;
}

int32_t TelephonyWaits::waitLoop(int32_t opcode, const Handler& handler, const Tick& tick,
                                 const QString& prefix) {
    // Without a channel object the step fails at once with rcComError and posts nothing.
    if (!rt_.FChannel) {
        return rcComError;
    }
    // A wait with a time-out looks at it once per WaitMessage; one without has nothing
    // to do until a message comes or a stop request cuts the wait short.
    const int32_t waitMs =
        tick ? static_cast<int32_t>(rt_.options.WaitMessage) : velmor::kWaitForever;
    int32_t result = rcWaiting;
    // If a stop is already requested the loop never runs and rcWaiting is returned, which
    // afterStep turns into a repeat of the command.
    while (result == rcWaiting && !rt_.stopRequested()) {
        // A nonzero return means nothing arrived within waitMs; the tick still runs below.
        if (rt_.FChannel->WaitForMessage(waitMs) == 0) {
            TRecorderMessage message;
            // A failed read sets rcQueueError, which ends the loop and skips the tick.
            if (rt_.FChannel->PeekMessage(message) != 0) {
                result = rcQueueError;
            } else {
                // Pass holds references, so a handler writes the loop's result directly.
                Pass pass{message, result};
                // A message the handler does not take still goes through describe, keeping the
                // caller-ID and lost-link side effects.
                if (!handler(pass)) {
                    pass.description = describe(message);
                }
                if (!pass.description.isEmpty()) {
                    rt_.PostEvent(mtDevice, message.code(), opcode, prefix + pass.description,
                                  &message, pass.hideKey);
                }
            }
        }
        // The tick runs after every turn, with or without a message, so a time-out is checked at
        // least every WaitMessage milliseconds.
        if (result == rcWaiting && tick) {
            tick(result);
        }
    }
    return result;
}

int32_t TelephonyWaits::WaitRing(int32_t rings) {
    rt_.AbonentNumber = QStringLiteral("0");
    // The ring count comes from the message argument; with rings 0 any ring ends the wait, e.g.
    // rings 3 posts the incoming-call event on ring 1 and succeeds on ring 3.
    return waitLoop(opWaitRing, [&](Pass& p) {
        switch (p.message.code()) {
            case RM_RING: {
                const int32_t k = p.message.arg();
                p.description = DescribeMessage(p.message);
                if (k == rings || rings == 0) {
                    p.result = rcSuccess;
                }
                // The incoming-call event is posted only on the first ring; rings of 1 or less
                // also end the wait there.
                if (k == 1) {
                    rt_.postProgramEvent(evIncomingCall, {}, opWaitRing);
                    if (rings <= 1) {
                        p.result = rcSuccess;
                    }
                }
                return true;
            }
            case RM_MISSED_CALL:
                p.description = DescribeMessage(p.message);
                rt_.postProgramEvent(evMissedCall, {}, opWaitRing);
                p.result = rcMissedCall;
                return true;
            // A closed loop while waiting for rings means a handset was lifted, which ends the
            // wait with rcHandsetLifted.
            case RM_LOOP_CLOSED:
                p.description = kLoopClosed;
                p.result = rcHandsetLifted;
                return true;
            default:
                return lineFailure(p);
        }
    });
}

// Waits until the recorder reports the given loop state, or until a line failure or stop ends the
// wait.
int32_t TelephonyWaits::hookWait(int32_t opcode, int32_t loopCode, const QString& description) {
    return waitLoop(opcode, [&](Pass& p) {
        if (p.message.code() == loopCode) {
            p.description = description;
            p.result = rcSuccess;
            return true;
        }
        return lineFailure(p);
    });
}

int32_t TelephonyWaits::PickUp() {
    VBool offHook = kVFalse;
    // The hook state is read first; a line already off hook succeeds without sending a command or
    // waiting.
    if (!rt_.FChannel || rt_.FChannel->GetHookState(offHook) != 0) {
        return rcComError;
    }
    if (fromVBool(offHook)) {
        return rcSuccess;
    }
    if (rt_.FChannel->OffHook() != 0) {
        return rcOffHookError;
    }
    return hookWait(opPickUp, RM_LOOP_CLOSED, kLoopClosed);
}

int32_t TelephonyWaits::HangUp() {
    VBool offHook = kVFalse;
    if (!rt_.FChannel || rt_.FChannel->GetHookState(offHook) != 0) {
        return rcComError;
    }
    // A line already on hook succeeds at once.
    if (!fromVBool(offHook)) {
        return rcSuccess;
    }
    if (rt_.FChannel->OnHook() != 0) {
        return rcOnHookError;
    }
    return hookWait(opHangUp, RM_LOOP_OPEN, kLoopOpen);
}

int32_t TelephonyWaits::DialNumber(const QString& number) {
    // A blank number counts as dialled without touching the line.
    if (number.trimmed().isEmpty()) {
        return rcSuccess;
    }
    // The number is posted before and after conversion so the log shows what buildDialString made
    // of it.
    rt_.PostEvent(mtCommand, 0, opDial, QStringLiteral("Перед преобр-ем: ") + number);
    const DialString dial = buildDialString(number, rt_.Vars, rt_.options.FlashTime);
    if (dial.result != rcSuccess) {
        return dial.result;
    }
    // Conversion may leave nothing to dial, which also counts as success.
    if (dial.text.isEmpty()) {
        return rcSuccess;
    }
    rt_.PostEvent(mtCommand, 0, opDial, QStringLiteral("После преобр-я: ") + dial.text);
    if (!rt_.FChannel) {
        return rcComError;
    }
    // DialTone selects waiting for a dial tone before dialling.
    const int32_t mode = rt_.options.DialTone ? velmor::kDialAfterTone : velmor::kDialNow;
    if (rt_.FChannel->Dial(dial.text, mode) != 0) {
        return rcDialError;
    }
    // A hook flash alone is done once the recorder took it: a channel's transfer relies on
    // it with recorders that report no digit for a flash.
    if (dial.text == QLatin1String("F10")) {
        return rcSuccess;
    }
    // The dial ends when every digit has been reported, when the recorder says it is done
    // (a flash is not reported as a digit), or, failing both, after a time-out.
    int digits = 0;
    int busy = 0;
    const int64_t start = nowMs();
    auto dialled = [&](int32_t& result) {
        rt_.postProgramEvent(evNumberDialled, dial.text, opDial);
        result = rcSuccess;
    };
    return waitLoop(
        opDial,
        [&](Pass& p) {
            switch (p.message.code()) {
                case RM_DTMF:
                    p.description = DescribeMessage(p.message);
                    // Each reported digit counts; e.g. with expectedDigits 4 the fourth report
                    // ends the dial, while expectedDigits 0 leaves only the done report or the
                    // time-out.
                    if (++digits >= dial.expectedDigits && dial.expectedDigits > 0) {
                        dialled(p.result);
                    }
                    return true;
                case RM_DIAL_DONE:
                    p.description = DescribeMessage(p.message);
                    dialled(p.result);
                    return true;
                case RM_BUSY:
                    p.description = DescribeMessage(p.message);
                    // Busy reports are tolerated until the eleventh, which ends the dial with
                    // rcBusy.
                    if (++busy >= 11) {
                        p.result = rcBusy;
                    }
                    return true;
                default:
                    return lineFailure(p);
            }
        },
        [&](int32_t& result) {
            // The time-out runs from the start of the dial, not from the last report, so the dial
            // fails after 61 seconds.
            if (timedOut(start, kDialTimeoutSec)) {
                result = rcDialError;
            }
        });
}

int32_t TelephonyWaits::collectKeys(int32_t opcode, QString& input, const QString& variable,
                                    const QString& defaultValue, int32_t timeoutSec,
                                    const std::function<bool(QChar, QString&)>& addKey) {
    // For a password variable each key is posted as a bullet and the entry is marked to hide it.
    const bool secret = rt_.passwordVars.contains(variable);
    int64_t lastKey = nowMs();
    return waitLoop(
        opcode,
        [&](Pass& p) {
            switch (p.message.code()) {
                case RM_DTMF: {
                    // Every key restarts the time-out, so timeoutSec limits the pause between
                    // keys, not the whole input.
                    lastKey = nowMs();
                    const QString key = dtmfKey(p.message.arg());
                    p.description = kKeyText + (secret ? kHiddenKey : key);
                    p.hideKey = secret;
                    // addKey adds the key and decides whether input is complete; a code dtmfKey
                    // maps to no key is posted but adds nothing.
                    if (!key.isEmpty() && addKey(key.at(0), input)) {
                        p.result = rcSuccess;
                    }
                    return true;
                }
                case RM_BUSY:
                    p.description = DescribeMessage(p.message);
                    p.result = rcBusy;
                    return true;
                default:
                    return handsetEndsWait(p) || lineFailure(p);
            }
        },
        [&](int32_t& result) {
            // On a time-out the typed keys are dropped, the variable gets defaultValue, and the
            // step still succeeds.
            if (timedOut(lastKey, timeoutSec)) {
                rt_.postStatus(stTimeout, kTimeoutText, opcode);
                input = defaultValue;
                result = rcSuccess;
            }
        });
}

int32_t TelephonyWaits::InputUntilKey(QString& typeAhead, const QString& variable,
                                      const QString& defaultValue, int32_t timeoutSec,
                                      QChar endKey) {
    QString input = typeAhead;
    // Keys come after the type-ahead; e.g. type-ahead "12", keys 3 and # with end key # give
    // "123". A type-ahead that already ends with the end key skips the wait.
    if (typeAhead.isEmpty() || typeAhead.back() != endKey) {
        const int32_t rc = collectKeys(opInputUntilKey, input, variable, defaultValue, timeoutSec,
                                       [endKey](QChar key, QString& in) {
                                           if (key == endKey) {
                                               return true;
                                           }
                                           in += key;
                                           return false;
                                       });
        if (rc != rcSuccess) {
            return rc;
        }
    }
    return rt_.Vars.SetVar(variable, input);
}

int32_t TelephonyWaits::InputCount(QString& typeAhead, const QString& variable,
                                   const QString& defaultValue, int32_t timeoutSec, int32_t count) {
    QString input = typeAhead;
    // Enough type-ahead is cut to count keys without waiting; e.g. count 4 turns "123456" into
    // "1234".
    if (input.size() >= count) {
        input.truncate(count);
    } else {
        const int32_t rc = collectKeys(opInputCount, input, variable, defaultValue, timeoutSec,
                                       [count](QChar key, QString& in) {
                                           in += key;
                                           return in.size() >= count;
                                       });
        if (rc != rcSuccess) {
            return rc;
        }
    }
    return rt_.Vars.SetVar(variable, input);
}

int32_t TelephonyWaits::WaitAnswer(const QString& variable, int32_t timeoutSec) {
    rt_.postProgramEvent(evWaitAnswer, {}, opWaitAnswer);
    const int64_t start = nowMs();
    // The variable is set first; the event is posted only when that succeeds, and a failing SetVar
    // result ends the wait.
    auto settle = [&](const QString& value, int32_t event) {
        const int32_t rc = rt_.Vars.SetVar(variable, value);
        if (rc == rcSuccess) {
            rt_.postProgramEvent(event, {}, opWaitAnswer);
        }
        return rc;
    };
    return waitLoop(
        opWaitAnswer,
        [&](Pass& p) {
            switch (p.message.code()) {
                // The variable gets "0" for an answer, "1" for busy and "2" for a time-out.
                case RM_REMOTE_ANSWER:
                    p.description = DescribeMessage(p.message);
                    p.result = settle(QStringLiteral("0"), evAnswered);
                    return true;
                case RM_BUSY:
                    p.description = DescribeMessage(p.message);
                    p.result = settle(QStringLiteral("1"), evNoAnswer);
                    return true;
                // The end of talk ends the wait with success and leaves the variable unchanged.
                case RM_TALK_END:
                    p.description = DescribeMessage(p.message);
                    p.result = rcSuccess;
                    return true;
                default:
                    return handsetEndsWait(p) || lineFailure(p);
            }
        },
        [&](int32_t& result) {
            if (timedOut(start, timeoutSec)) {
                rt_.postStatus(stTimeout, kTimeoutText + QLatin1Char(' '), opWaitAnswer);
                result = settle(QStringLiteral("2"), evNoAnswer);
            }
        });
}

int32_t TelephonyWaits::Pause(int32_t ms) {
    if (!rt_.FChannel) {
        return rcComError;
    }
    const int64_t start = nowMs();
    int32_t result = rcSuccess;
    // Polling every 50 ms keeps the pause close to ms; a stop request ends it early with the
    // result so far.
    while (nowMs() - start < ms && !rt_.stopRequested()) {
        if (rt_.FChannel->WaitForMessage(50) != 0) {
            continue;
        }
        TRecorderMessage message;
        // A read error is remembered but the pause goes on until its time is up.
        if (rt_.FChannel->PeekMessage(message) != 0) {
            result = rcQueueError;
            continue;
        }
        // Line loss, a lost link and a lifted handset (with the setting on) return at once without
        // posting the message.
        switch (message.code()) {
            case RM_LINE_OFF:
                return rcLineLost;
            case RM_LINK_LOST:
                rt_.FChannel->Disconnect();
                return rcLineLost;
            case RM_HANDSET_LIFTED:
                if (rt_.options.PhoneHandsetOn) {
                    return rcHandsetLifted;
                }
                break;
            default:
                break;
        }
        const QString description = describe(message);
        if (!description.isEmpty()) {
            rt_.PostEvent(mtDevice, message.code(), opPause, description, &message);
        }
    }
    return result;
}

// Opcode 0 and the "WCE " prefix mark these entries; with no tick the wait lasts until the loop
// opens, the line fails or a stop is requested.
int32_t TelephonyWaits::WaitLoopOpen() {
    return waitLoop(
        0,
        [&](Pass& p) {
            if (p.message.code() == RM_LOOP_OPEN) {
                p.description = kLoopOpen;
                p.result = rcSuccess;
                return true;
            }
            return lineFailure(p);
        },
        {}, QStringLiteral("WCE "));
}

int32_t TelephonyWaits::ClearQueue() {
    if (!rt_.FChannel) {
        return rcComError;
    }
    TRecorderMessage message;
    int32_t rc = 0;
    // Reads until the queue reports an error; only kNoMessage, an empty queue, counts as success.
    while ((rc = rt_.FChannel->PeekMessage(message)) == 0) {
    }
    return rc == velmor::kNoMessage ? rcSuccess : rcComError;
}
