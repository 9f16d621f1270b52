#pragma once
// One slot of the engine's thread table and a prepared program, shared by the
// engine's source files.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "channel/thread_secretary.h"
#include "engine/channel_engine.h"

struct ChannelEngine::Slot {
    std::unique_ptr<TThreadSecretary> thread;  // null: the slot is empty
    int32_t channelCode = 0;
    QString hardName;  // as the thread was given it
    QString login;     // of the console that started it; empty for a schedule
    bool stopping = false;
    // Every console that asked for the stop; each gets its 104 when the thread ends.
    std::vector<ConnectionHandle> stopSockets;
    // The mailbox whose password was checked in this call, and the message file this
    // thread recorded last: the only voice mail the thread may list, play or delete.
    QString verifiedBox;
    QString lastRecordedFile;
};

struct ChannelEngine::Prepared {
    QByteArray program;  // the working copy, prompts mapped to the server's files
    bool IsExclusive = false;
    bool OutputOn = true;
    bool DTMFDetectOn = true;
    bool DialTone = false;
    uint32_t WaitMessage = 0;
    uint32_t PlayOverlap = 0;
};
