#pragma once
// The audio steps of a channel thread: prompts streamed into the line in one-second
// pieces, refilled as the recorder reports what is still queued.

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "channel/channel_runtime.h"
#include "channel/telephony_waits.h"

class ChannelAudio {
public:
    ChannelAudio(ChannelRuntime& runtime, TelephonyWaits& waits) : rt_(runtime), waits_(waits) {}

    // Plays the prompt file `name` of the prompt folder. A key pressed while it plays ends
    // it and is kept in `typeAhead`; a key already there means nothing is played.
    int32_t PlayFile(const QString& name, QString& typeAhead);

    // Records a voice message for the user whose login the text names (variable references
    // filled in) after the prompt and a beep; the new file's name goes to `lastFile`.
    int32_t RecordVoiceMail(const QString& loginText, const QString& prompt, QString& lastFile);
    // Plays a stored voice message with its date spoken as `flagsText` says.
    int32_t PlayVoiceMail(const QString& id, const QString& flagsText, QString& typeAhead);
    // Speaks the counts of unheard and of all messages of a mailbox.
    int32_t SayMessageCounts(const QString& unheard, const QString& total, QString& typeAhead);
    // A tone of `hz` lasting `seconds`, in the channel's play format.
    int32_t PlayBeep(int hz, double seconds);

    // Each word of the phrase as its prompt file ("word.wav"); a key ends the phrase after
    // the current word and is kept.
    int32_t SayPhrase(const QString& phrase, QString& typeAhead);
    int32_t SayNumber(const QString& digits, int gender, QString& typeAhead);
    int32_t SayDateTime(int flags, QString& typeAhead, const QDateTime& t);

    // The voice-message file name for a login at a time: only letters, digits, "_" and "-".
    static QString voiceMailFileName(const QString& login, const QDateTime& now, quint32 tag);
    // True for a name voiceMailFileName can give.
    static bool isVoiceMailFileName(const QString& name);

    // Bytes of one piece: one second of the prompt format.
    static constexpr qint64 kPieceBytes = 11025;
    // Playback has ended when no more than this is still queued.
    static constexpr int32_t kPlayedOut = 100;

private:
    ChannelRuntime& rt_;
    TelephonyWaits& waits_;
};
