/*
 * Runs a compiled secretary program on its own low-priority QThread. Execute first declares the
 * program's variables, then runs the program unless a stop came in. It posts stStopped if a stop
 * was requested, disconnects the channel when the channel reports it is connected, and posts
 * stThreadEnd, waiting until that entry is taken. Channel start-up goes through retry. The steps
 * connect, check the line and tune the channel, and each one repeats every 5000 ms until it
 * succeeds or a stop is requested. Resume starts the thread only once; Terminate just raises the
 * stop request, and WaitFor or the destructor joins the thread.
 */
#include "channel/thread_secretary.h"

#include "channel/mailbox_codes.h"
#include "channel/step_result.h"
#include "program/opcode.h"

TThreadSecretary::TThreadSecretary(const QByteArray& program, const QString& channelHardName,
                                   bool isExclusive, bool outputOn, bool dtmfDetectOn,
                                   bool dialTone, uint32_t waitMessage, uint32_t playOverlap)
    : commands_(copyProgram(program)) {
    ChannelOptions& o = rt_.options;
    // Hard names longer than velmor::kMaxHardNameLen characters are cut.
    o.ChannelHardName = channelHardName.left(velmor::kMaxHardNameLen);
    o.IsExclusive = isExclusive;
    o.OutputOn = outputOn;
    o.DTMFDetectOn = dtmfDetectOn;
    o.DialTone = dialTone;
    o.WaitMessage = waitMessage;
    o.PlayOverlap = playOverlap;
    o.FlashTime = 100;
    // The keys of the variable that a mailbox password check reads are a password.
    for (const RunCommand& cmd : commands_) {
        if (cmd.Opcode == opCheckBoxPassword) {
            // The second parameter of each mailbox password check names a variable that is stored
            // as a password variable.
            rt_.passwordVars.insert(cmd.P(2));
        }
    }
}

TThreadSecretary::~TThreadSecretary() {
    if (thread_) {
        Terminate();
        thread_->wait();
    }
}

void TThreadSecretary::Resume() {
    // A second Resume does nothing, so a finished thread is never restarted.
    if (thread_) {
        return;
    }
    thread_.reset(QThread::create([this] { Execute(); }));
    thread_->start(QThread::LowPriority);
}

void TThreadSecretary::Terminate() {
    rt_.requestStop();
}

void TThreadSecretary::WaitFor() {
    if (thread_) {
        thread_->wait();
    }
}

bool TThreadSecretary::isFinished() const {
    return thread_ && thread_->isFinished();
}

void TThreadSecretary::Execute() {
    CompileVars();
    // A stop that arrives while variables are declared skips the program entirely.
    if (!rt_.stopRequested()) {
        RunProgram();
    }
    if (rt_.stopRequested()) {
        rt_.postStatus(stStopped, QStringLiteral("Выполнение прекращено"));
    }
    if (rt_.FChannel) {
        VBool connected = kVFalse;
        if (rt_.FChannel->IsConnected(connected) == 0 && fromVBool(connected)) {
            rt_.FChannel->Disconnect();
        }
        rt_.setChannel(nullptr);
    }
    // The thread waits until its end entry is taken, so that entry is the last thing posted before
    // the thread returns.
    rt_.postStatusAndWait(stThreadEnd, QStringLiteral("Автосекретарь завершил работу"));
}

void TThreadSecretary::CompileVars() {
    rt_.postStatus(stCompileStart,
                   QStringLiteral("-=============== Компиляция начата ===============-"));
    // The variables are cleared before they are declared again, so every run starts with empty
    // values.
    rt_.Vars.clear();
    for (const RunCommand& cmd : commands_) {
        if (rt_.stopRequested()) {
            return;
        }
        const int param = declaredParam(cmd.Opcode);
        // declaredParam gives the parameter index that names a declared variable; 0 or less means
        // the opcode declares none.
        if (param > 0) {
            rt_.Vars.DeclareVar(cmd.P(param), QString());
        }
    }
    rt_.postStatus(stCompileDone, QStringLiteral("Компиляция успешно завершена"));
}

bool TThreadSecretary::TryCreateCOM(QString& failure, int32_t& status) {
    rt_.setChannel(CoVelmorChannelClient());
    if (rt_.FChannel) {
        return true;
    }
    failure = QStringLiteral("Не удалось создать СОМ-объект VelmorChannelClient");
    // A null client is reported as a create failure, which is then retried like the other steps.
    status = stComFailed;
    return false;
}

bool TThreadSecretary::TryConnectToChannel(QString& failure, int32_t& status) {
    const ChannelOptions& o = rt_.options;
    const int32_t rc = rt_.FChannel->Connect(
        o.ChannelHardName, o.IsExclusive ? velmor::kAttachExclusive : velmor::kAttachShared, 0, 0);
    if (rc == 0) {
        return true;
    }
    failure = QStringLiteral("Не удалось подключиться к каналу($") + velmor::resultHex(rc) +
              QLatin1Char(')');
    status = stChannelFailed;
    return false;
}

bool TThreadSecretary::WaitOnLineChannel(QString& failure, int32_t& status) {
    VBool connected = kVFalse;
    const int32_t rc = rt_.FChannel->GetLineState(connected);
    // The status is set before both failure branches, so each of them reports stChannelFailed.
    status = stChannelFailed;
    if (rc != 0) {
        failure = QStringLiteral("Ошибка вызова функции GetLineState ($") + velmor::resultHex(rc) +
                  QLatin1Char(')');
        return false;
    }
    if (!fromVBool(connected)) {
        failure = QStringLiteral("Телефонная линия не подключена");
        return false;
    }
    return true;
}

bool TThreadSecretary::TryTuneChannel(QString& failure, int32_t& status) {
    // DTMF detection is set only if output succeeded, so the first nonzero code is the one
    // reported.
    int32_t rc = velmor::setOutputResult(rt_.FChannel->SetOutput(toVBool(rt_.options.OutputOn)));
    if (rc == 0) {
        rc = rt_.FChannel->SetDTMFDetect(toVBool(rt_.options.DTMFDetectOn));
    }
    if (rc == 0) {
        return true;
    }
    failure =
        QStringLiteral("Не удалось настроить канал ($") + velmor::resultHex(rc) + QLatin1Char(')');
    status = stChannelFailed;
    return false;
}

bool TThreadSecretary::retry(StartStep step, const QString& successText) {
    const bool notifyOnEntry = rt_.NotifyConsole;
    bool first = true;
    while (!rt_.stopRequested()) {
        QString failure;
        int32_t status = 0;
        if ((this->*step)(failure, status)) {
            rt_.NotifyConsole = notifyOnEntry;
            rt_.postStatus(stProgress, successText);
            return true;
        }
        // Only the first failure of a loop reaches the console that started the channel.
        rt_.NotifyConsole = first && notifyOnEntry;
        first = false;
        rt_.setErrorText(failure);
        // The error is handed over before the 5-second pause begins.
        rt_.postStatusAndWait(status, rt_.ErrorText);
        rt_.WaitTime(5000);
    }
    rt_.NotifyConsole = notifyOnEntry;
    return false;
}

bool TThreadSecretary::attach() {
    // The steps run in order and each retries on its own, so a line-check failure does not redo
    // Connect. A stop during any step skips the steps after it.
    return retry(&TThreadSecretary::TryConnectToChannel,
                 QStringLiteral("- Подключились к каналу успешно")) &&
           retry(&TThreadSecretary::WaitOnLineChannel,
                 QStringLiteral("- Телефонная линия подключена")) &&
           retry(&TThreadSecretary::TryTuneChannel, QStringLiteral("- Канал настроен успешно"));
}
