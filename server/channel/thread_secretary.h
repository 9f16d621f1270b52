#pragma once
// TThreadSecretary: the thread that runs one compiled call-flow program on one recorder
// channel. It creates its own channel object, attaches, waits for the telephone line,
// tunes the channel and interprets the program command by command until the program
// ends or the thread is told to stop. It reports everything through its one-slot mailbox.
//
// Life: constructed with the program and its options, given the service's fields, then
// Resume(). Terminate() asks it to stop; every wait sees the request. Its last entry is
// stThreadEnd, which it waits for the service to take: the service releases that entry
// and then joins the thread (WaitFor) before destroying it.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel/channel_audio.h"
#include "channel/channel_runtime.h"
#include "channel/program_copy.h"
#include "channel/telephony_waits.h"
#include "channel/voice_mail_cursor.h"

class TThreadSecretary {
public:
    TThreadSecretary(const QByteArray& program, const QString& channelHardName, bool isExclusive,
                     bool outputOn, bool dtmfDetectOn, bool dialTone, uint32_t waitMessage,
                     uint32_t playOverlap);
    ~TThreadSecretary();
    TThreadSecretary(const TThreadSecretary&) = delete;
    TThreadSecretary& operator=(const TThreadSecretary&) = delete;

    // Set by the service between construction and Resume().
    int32_t SlotIndex = -1;
    int32_t ChannelCode = 0;
    QString DeviceName;
    QString Login;  // of the console user who switched the channel on; empty for a schedule
    qintptr StopSocket = 0;
    // AudioDir, VoiceMailDir, PhoneHandsetOn and FlashTime are set here.
    ChannelOptions& options() { return rt_.options; }

    // Starts the thread (once), one step below normal priority.
    void Resume();
    // Asks the thread to stop; every loop and wait sees it.
    void Terminate();
    // Waits until the thread has ended (the service must have taken stThreadEnd).
    void WaitFor();
    bool isFinished() const;

    ThreadMailbox& mailbox() { return rt_.mailbox; }
    const QString& ChannelHardName() const { return rt_.options.ChannelHardName; }
    const std::vector<RunCommand>& Commands() const { return commands_; }

private:
    friend class ThreadSecretaryProbe;

    void Execute();
    void CompileVars();
    void RunProgram();

    // Start-up steps; each returns the failure text and status, or an empty text.
    bool TryCreateCOM(QString& failure, int32_t& status);
    bool TryConnectToChannel(QString& failure, int32_t& status);
    bool WaitOnLineChannel(QString& failure, int32_t& status);
    bool TryTuneChannel(QString& failure, int32_t& status);
    // Runs one start-up step until it succeeds; false when told to stop first.
    using StartStep = bool (TThreadSecretary::*)(QString&, int32_t&);
    bool retry(StartStep step, const QString& successText);
    bool attach();  // connect, line, tune

    void InitAlhorimt();
    // Runs the command at the program counter; sets `branched` when the command chose the
    // next command itself, `exits` when it ends the program.
    int32_t runStep(const RunCommand& cmd, bool& branched, bool& exits);
    void reportResult(int32_t result);
    int32_t handsetLiftedSequence();
    void putOnHookBestEffort();
    // A program that fails soon after it started waits out the rest of 5 seconds before
    // it starts again, so a broken program cannot flood the log.
    void delayQuickRestart();

    // Requests to the service about voice mail.
    int32_t readVar(const QString& name, QString& value);
    int32_t requestWithResult(int32_t code, int32_t opcode, const QString& box,
                              const QString& password, const QString& resultVar);
    QString RequestLastVoiceMailID();
    void RequestDeleteVoiceMail(const QString& id);
    void requestForBox(int32_t code, int32_t opcode, const QString& box);
    void RequestMailList(const QString& box);

    ChannelRuntime rt_;
    TelephonyWaits waits_{rt_};
    ChannelAudio audio_{rt_, waits_};
    std::vector<RunCommand> commands_;
    VoiceMailCursor vm_;
    QString LastVMFile;

    int32_t pc_ = 0;
    int64_t startedAtMs_ = 0;  // clock time of the program's last start
    QString typeAhead_;
    int32_t result_ = 0;

    std::unique_ptr<QThread> thread_;
};
