#include "channel/channel_audio.h"
#include "channel/step_result.h"

int32_t ChannelAudio::RecordVoiceMail(const QString&, const QString&, QString&) {
    return rcUnknownCommand;
}

int32_t ChannelAudio::PlayVoiceMail(const QString&, const QString&, QString&) {
    return rcUnknownCommand;
}

int32_t ChannelAudio::SayMessageCounts(const QString&, const QString&, QString&) {
    return rcUnknownCommand;
}
