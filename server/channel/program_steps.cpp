// The interpreter loop of TThreadSecretary: each command's step, the step results and
// what follows each of them.

#include <limits>

#include "channel/mailbox_codes.h"
#include "channel/step_result.h"
#include "channel/thread_secretary.h"
#include "program/opcode.h"
#include "program/program_check.h"
#include "time/clock.h"

namespace {

// A restart or reattach is held back until this long has passed since InitAlhorimt, so a failing
// program starts again at most once every 5 s.
constexpr int64_t kRestartPeriodMs = 5000;

// A count, time or size parameter: a whole number, 0 or more.
bool toCount(const QString& text, int32_t& out) {
    const std::optional<int32_t> v = textToInt32(text);
    // Text that is not a number, or is below 0, makes the calling step return rcUnknownCommand.
    if (!v || *v < 0) {
        return false;
    }
    out = *v;
    return true;
}

}  // namespace

// Resets the state of one call and leaves the program's variables alone. It clears the type-ahead
// keys, the caller's number, the last voice-message file, the message list and MarkHeard, and sets
// pc_ back to 0.
void TThreadSecretary::InitAlhorimt() {
    typeAhead_.clear();
    rt_.AbonentNumber = QStringLiteral("0");
    LastVMFile.clear();
    vm_.reset();
    rt_.MarkHeard = false;
    // The start time that delayQuickRestart measures from.
    startedAtMs_ = appClock().elapsedMs();
    pc_ = 0;
}

// setErrorText runs on every step, so an empty text clears the previous error. Only results that
// have a text are posted, and that post waits until the service has taken it.
void TThreadSecretary::reportResult(int32_t result) {
    rt_.setErrorText(stepResultText(result));
    if (!rt_.ErrorText.isEmpty()) {
        rt_.postStatusAndWait(stRunError, rt_.ErrorText);
    }
}

void TThreadSecretary::delayQuickRestart() {
    // Example: after 1200 ms of running, the wait is 3800 ms. A stop request ends it early.
    const int64_t ran = appClock().elapsedMs() - startedAtMs_;
    if (ran < kRestartPeriodMs) {
        rt_.WaitTime(kRestartPeriodMs - ran);
    }
}

// Errors are ignored. The channel is put on hook only when the hook state could be read and shows
// off hook.
void TThreadSecretary::putOnHookBestEffort() {
    VBool offHook = kVFalse;
    if (rt_.FChannel && rt_.FChannel->GetHookState(offHook) == 0 && fromVBool(offHook)) {
        rt_.FChannel->OnHook();
    }
}

// Posts the event, puts the channel on hook if it is off, then waits for the loop to open. If the
// hook state cannot be read, the result is rcComError.
int32_t TThreadSecretary::handsetLiftedSequence() {
    rt_.postProgramEvent(evHandsetLifted, {}, 0);
    VBool offHook = kVFalse;
    if (rt_.FChannel->GetHookState(offHook) != 0) {
        return rcComError;
    }
    if (fromVBool(offHook) && rt_.FChannel->OnHook() != 0) {
        return rcOnHookError;
    }
    return waits_.WaitLoopOpen();
}

// If the COM object cannot be created or the channel cannot be attached, the method returns before
// stRunStart is posted.
void TThreadSecretary::RunProgram() {
    rt_.NotifyConsole = true;
    if (!retry(&TThreadSecretary::TryCreateCOM,
               QStringLiteral("- СОМ-объект VelmorChannelClient создан успешно")) ||
        !attach()) {
        return;
    }
    waits_.ClearQueue();
    InitAlhorimt();
    result_ = rcSuccess;
    rt_.postStatus(stRunStart, QStringLiteral("Выполнение начато"));

    const int32_t count = static_cast<int32_t>(commands_.size());
    bool actOnResult = count == 0;  // an empty program ends at once
    bool ended = count == 0;
    // The stop request is checked once per pass, so a step that is running finishes first.
    while (!ended && !rt_.stopRequested()) {
        if (!actOnResult) {
            bool branched = false;
            bool exits = false;
            result_ = runStep(commands_[pc_], branched, exits);
            if (exits) {
                break;
            }
            // A fork has already set pc_ to the branch's command. That command runs on the next
            // pass, and the fork's result is neither reported nor judged.
            if (branched) {
                if (pc_ >= 0 && pc_ < count) {
                    continue;
                }
                result_ = rcNoLabel;  // a fork that leads outside the program
            }
        }
        actOnResult = false;
        reportResult(result_);
        // The result is always judged at pc_. After a goto, pc_ holds the label, so the label's
        // NextIndex decides what comes next.
        switch (afterStep(result_)) {
            case AfterStep::Next: {
                const int32_t next = commands_[pc_].NextIndex;
                // A negative NextIndex ends the program normally.
                if (next < 0) {
                    ended = true;
                } else if (next >= count) {
                    result_ = rcNoLabel;  // never run outside the program
                    // The pass that follows runs no step and only reports and judges rcNoLabel.
                    actOnResult = true;
                } else {
                    pc_ = next;
                }
                break;
            }
            // pc_ stays the same, so the same command runs again.
            case AfterStep::Repeat:
                break;
            // The wait happens before hanging up. If a stop arrives during the wait, the loop ends
            // at its top check.
            case AfterStep::Restart:
                delayQuickRestart();
                if (rt_.stopRequested()) {
                    break;
                }
                waits_.HangUp();
                result_ = rcSuccess;
                InitAlhorimt();
                break;
            case AfterStep::Reattach:
                delayQuickRestart();
                if (rt_.stopRequested()) {
                    break;
                }
                // On hook first, so the channel sees the next ring once it is back.
                putOnHookBestEffort();
                rt_.FChannel->Disconnect();
                // The attach runs with NotifyConsole off. If it fails, RunProgram returns at once.
                rt_.NotifyConsole = false;
                if (!attach()) {
                    return;
                }
                rt_.NotifyConsole = true;
                result_ = rcSuccess;
                InitAlhorimt();
                break;
            // The channel was taken off hook by the handset. The program state is reset, and no
            // step runs before the sequence's result is judged.
            case AfterStep::HandsetLifted:
                result_ = handsetLiftedSequence();
                InitAlhorimt();
                actOnResult = true;  // the sequence's result counts as command 0's
                break;
        }
    }
    // The hang-up runs at every exit from the loop: at the end, on opExit and on a stop. stRunDone
    // is posted only for success without a stop.
    waits_.HangUp();
    if (result_ == rcSuccess && !rt_.stopRequested()) {
        rt_.postStatus(stRunDone, QStringLiteral("Выполнение закончено успешно"));
    }
}

int32_t TThreadSecretary::readVar(const QString& name, QString& value) {
    return rt_.Vars.GetVar(name, value);
}

// Returns the step's result. `branched` is set when pc_ now points to a fork's branch, and `exits`
// is set for opExit.
int32_t TThreadSecretary::runStep(const RunCommand& cmd, bool& branched, bool& exits) {
    auto trace = [&](const QString& text) { rt_.PostTrace(text, cmd.Opcode); };
    int32_t n = 0;
    int32_t m = 0;
    QString value;
    switch (cmd.Opcode) {
        // Structural markers do nothing and pass on the previous result unchanged.
        case opBegin:
        case opEnd:
        case opEndIf:
        case opLabel:
            return result_;
        case opWaitRing: {
            trace(QStringLiteral("Ожидать дозвон"));
            if (!toCount(cmd.P(1), n)) {
                return rcUnknownCommand;
            }
            // Waits for the ring, picks up, then pauses 500 ms. The first failure is returned and
            // the later steps are skipped.
            int32_t rc = waits_.WaitRing(n);
            if (rc == rcSuccess) {
                rc = waits_.PickUp();
            }
            if (rc == rcSuccess) {
                rc = waits_.Pause(500);
            }
            return rc;
        }
        case opPlayFile:
            trace(QStringLiteral("Проиграть звуковой файл"));
            return audio_.PlayFile(cmd.P(1), typeAhead_);
        case opInputUntilKey: {
            trace(QStringLiteral("Ожидать ввода абонента"));
            if (!toCount(cmd.P(3), n)) {
                return rcUnknownCommand;
            }
            // The end key is the first character of P2. An empty P2 gives a null QChar.
            const QChar endKey = cmd.P(2).isEmpty() ? QChar() : cmd.P(2).at(0);
            const int32_t rc = waits_.InputUntilKey(typeAhead_, cmd.P(1), cmd.P(4), n, endKey);
            // Keys typed ahead are used once, whether the input succeeded or failed.
            typeAhead_.clear();
            return rc;
        }
        case opIfEqual: {
            trace(QStringLiteral("Сравнить переменную"));
            const int32_t rc = readVar(cmd.P(1), value);
            if (rc != rcSuccess) {
                return rc;
            }
            // P2 was upper-cased by copyProgram but the variable's value was not, and the
            // comparison is case-sensitive.
            if (value == cmd.P(2)) {
                trace(QStringLiteral("Обнаружено равенство. Выполнить команды"));
                // The branch index is not checked here. RunProgram turns an index outside the
                // program into rcNoLabel.
                pc_ = cmd.YesIndex;
            } else {
                trace(QStringLiteral("Обнаружено неравенство. Выполнить команды \"ИНАЧЕ\""));
                pc_ = cmd.NoIndex;
            }
            branched = true;
            return rcSuccess;
        }
        case opExit:
            trace(QStringLiteral("Выйти из программы"));
            exits = true;
            return result_;
        case opGoto:
            trace(QStringLiteral("Перейти к метке"));
            // PairIndex is the label that the goto names. A missing label gives rcNoLabel.
            if (cmd.PairIndex < 0 || cmd.PairIndex >= static_cast<int32_t>(commands_.size())) {
                return rcNoLabel;
            }
            pc_ = cmd.PairIndex;  // the label's NextIndex runs next
            return rcSuccess;
        case opDial:
            trace(QStringLiteral("Набрать номер"));
            return waits_.DialNumber(cmd.P(1));
        case opPickUp:
            trace(QStringLiteral("Взять трубку"));
            return waits_.PickUp();
        case opHangUp:
            trace(QStringLiteral("Положить трубку"));
            return waits_.HangUp();
        case opInputCount: {
            trace(QStringLiteral("Ожидать ввода абонента"));
            if (!toCount(cmd.P(3), n) || !toCount(cmd.P(2), m)) {
                return rcUnknownCommand;
            }
            const int32_t rc = waits_.InputCount(typeAhead_, cmd.P(1), cmd.P(4), n, m);
            typeAhead_.clear();
            return rc;
        }
        case opWaitAnswer:
            trace(QStringLiteral("Ожидать, пока абонент не возьмет трубку"));
            if (!toCount(cmd.P(2), n)) {
                return rcUnknownCommand;
            }
            return waits_.WaitAnswer(cmd.P(1), n);
        case opClearQueue:
            trace(QStringLiteral("Очистить очередь сообщений"));
            return waits_.ClearQueue();
        case opPause:
            trace(QStringLiteral("Выдержать паузу"));
            if (!toCount(cmd.P(1), n)) {
                return rcUnknownCommand;
            }
            return waits_.Pause(n);
        case opRecordVoiceMail:
            trace(QStringLiteral("Сохранить сообщ. для пользователя"));
            return audio_.RecordVoiceMail(cmd.P(1), cmd.P(2), LastVMFile);
        case opRestart:
            trace(QStringLiteral("Перейти в начало"));
            // pc_ returns to 0, and the result is then judged at command 0.
            InitAlhorimt();
            return rcSuccess;
        case opGetANI:
            trace(QStringLiteral("Получить номер ANI"));
            return rt_.Vars.SetVar(cmd.P(1), rt_.AbonentNumber);
        case opGetLastVoiceMailID: {
            trace(QStringLiteral("Получить ID последнего ГС"));
            // The ID comes from an awaited service request before MarkHeard is cleared.
            const int32_t rc = rt_.Vars.SetVar(cmd.P(1), RequestLastVoiceMailID());
            rt_.MarkHeard = false;
            return rc;
        }
        case opDeleteVoiceMail: {
            const int32_t rc = readVar(cmd.P(1), value);
            // The trace is posted even when the variable could not be read. In that case no
            // request is sent.
            trace(QStringLiteral("Удалить ГС; ID=") + value);
            if (rc == rcSuccess) {
                RequestDeleteVoiceMail(value);
            }
            return rc;
        }
        case opPlayVoiceMail: {
            const int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Прослушать ГС; ID=") + value);
            if (rc != rcSuccess) {
                return rc;
            }
            return audio_.PlayVoiceMail(value, cmd.P(2), typeAhead_);
        }
        case opBoxExists: {
            const int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Существует ли ящик №") + value);
            if (rc != rcSuccess) {
                return rc;
            }
            // The service's answer is written to the variable named in P2.
            return requestWithResult(rqBoxExists, opBoxExists, value, {}, cmd.P(2));
        }
        case opCheckBoxPassword: {
            QString password;
            int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Проверить пароль ящика №") + value);
            if (rc == rcSuccess) {
                rc = readVar(cmd.P(2), password);
            }
            if (rc == rcSuccess) {
                rc =
                    requestWithResult(rqBoxPassword, opCheckBoxPassword, value, password, cmd.P(3));
            }
            // MarkHeard is set whether the password check succeeded or not.
            rt_.MarkHeard = true;
            return rc;
        }
        case opDeleteAllVoiceMail:
        case opDeleteHeardVoiceMail: {
            // Both deletions share one path. Only the request code differs.
            const bool all = cmd.Opcode == opDeleteAllVoiceMail;
            const int32_t rc = readVar(cmd.P(1), value);
            trace((all ? QStringLiteral("Удалить все ГС для ящика №")
                       : QStringLiteral("Удалить прослушанные ГС для ящика №")) +
                  value);
            if (rc == rcSuccess) {
                requestForBox(all ? rqDeleteAll : rqDeleteHeard, cmd.Opcode, value);
            }
            return rc;
        }
        case opIsBoxEmpty: {
            const int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Пустой ли ящик №") + value);
            if (rc != rcSuccess) {
                return rc;
            }
            return requestWithResult(rqBoxHasMail, opIsBoxEmpty, value, {}, cmd.P(2));
        }
        case opGetMailList: {
            const int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Получить список ГС ящика №") + value);
            if (rc == rcSuccess) {
                RequestMailList(value);
            }
            return rc;
        }
        case opIsListEnd:
            trace(QStringLiteral("Конец списка или список пуст?"));
            // takeListState gives the list's state as text for the program to compare.
            return rt_.Vars.SetVar(cmd.P(1), vm_.takeListState());
        case opPrevMessage:
            trace(QStringLiteral("Перейти к предыдущему сообщению"));
            vm_.previous();
            return rcSuccess;
        case opNextMessage:
            trace(QStringLiteral("Перейти к следующему сообщению"));
            vm_.next();
            return rcSuccess;
        case opGetMessageID:
            trace(QStringLiteral("Получить ID сообщения из списка"));
            return rt_.Vars.SetVar(cmd.P(1), vm_.currentId());
        case opSayMessageCounts: {
            const int32_t rc = readVar(cmd.P(1), value);
            trace(QStringLiteral("Получить кол-во сообщений для ящика №") + value);
            if (rc != rcSuccess) {
                return rc;
            }
            MailboxEntry args;
            args.MsgParam = value;
            const MailboxEntry reply = rt_.request(rqMailCounts, opSayMessageCounts, args, true);
            // The two counts come back in MsgParam and MsgResult2, and the audio step says them.
            return audio_.SayMessageCounts(reply.MsgParam, reply.MsgResult2, typeAhead_);
        }
        case opLogEvent:
            trace(QStringLiteral("Зафиксировать событие"));
            // Kinds 0 to 255 belong to the program's own log command.
            if (!toCount(cmd.P(1), n) || n > 255) {
                return rcUnknownCommand;
            }
            // Variable references in P2 are expanded. A missing variable gives rcNoVariable and
            // posts nothing.
            return rt_.LogProgramEvent(n, cmd.P(2), opLogEvent);
        case opCreateVar:
            trace(QStringLiteral("Создать переменную"));
            // Variables are not created at run time. This step only passes on the previous result.
            return result_;
        case opSetVar:
            trace(QStringLiteral("Установить значение переменной"));
            return rt_.Vars.SetVar(cmd.P(1), cmd.P(2));
        case opIncVar: {
            trace(QStringLiteral("INC(") + cmd.P(1) + QLatin1Char(')'));
            const int32_t rc = readVar(cmd.P(1), value);
            if (rc != rcSuccess) {
                return rc;
            }
            const std::optional<int32_t> v = textToInt32(value);
            // Examples: "41" becomes "42", while "abc" or "2147483647" becomes "0" so that the
            // value never overflows.
            if (v && *v < std::numeric_limits<int32_t>::max()) {
                const QString next = QString::number(*v + 1);
                trace(QStringLiteral("Результат INC: ") + next);
                return rt_.Vars.SetVar(cmd.P(1), next);
            }
            trace(QStringLiteral("Ошибка выполнения INC(") + value +
                  QStringLiteral("). Результат: 0"));
            return rt_.Vars.SetVar(cmd.P(1), QStringLiteral("0"));
        }
        default:
            // Any opcode not handled above fails the step.
            return rcUnknownCommand;
    }
}
