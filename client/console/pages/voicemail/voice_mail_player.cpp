#include "voice_mail_player.h"

#include <QPointer>
#include <cstring>

#include "audio/pcm16.h"
#include "console_session.h"
#include "message_kind.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {
const QString kPlaying = QStringLiteral("Проигрывание");
const QString kPausedText = QStringLiteral("Пауза");
const QString kStoppedText = QStringLiteral("Стоп");
// "даные" is the program's own spelling.
const QString kSlowData = QStringLiteral("Аудио даные поступают слишком медленно...");
const QString kIncompatible = QStringLiteral("Несовместимый формат аудио данных.");
const QString kNotConfirmed = QStringLiteral("Не пришло подтверждение с сервера");
const QString kNoDevice =
    QStringLiteral("Звуковое устройство недоступно: сообщение не может быть прослушано.");
}  // namespace

VoiceMailPlayer::VoiceMailPlayer(ConsoleSession& session, AudioOutput* output, QObject* parent)
    : QObject(parent), session_(session) {
    setOutput(output);
}

VoiceMailPlayer::~VoiceMailPlayer() {
    if (output_) {
        output_->close();
        output_->onBufferDone(nullptr);
    }
}

void VoiceMailPlayer::setOutput(AudioOutput* output) {
    StopPlayback(true);
    if (output_) {
        output_->onBufferDone(nullptr);
    }
    output_ = output;
    if (output_) {
        QPointer<VoiceMailPlayer> self(this);
        output_->onBufferDone([self](int slot) {
            if (self) {
                self->onBufferDone(slot);
            }
        });
    }
}

void VoiceMailPlayer::setMaxGainDb(double db) {
    gain_.setMaxGain(GainControl::maxGainForDb(db));
}

void VoiceMailPlayer::setVolume(double linear) {
    if (output_) {
        output_->setVolume(linear);
    }
}

int64_t VoiceMailPlayer::position() const {
    if (state_ == State::Stopped) {
        return PlaySeekBase;
    }
    return PlaySeekBase + (output_ ? output_->playedSamples() : 0) - SilenceSamples;
}

bool VoiceMailPlayer::playable(const WaveFormatEx& f) {
    return f.wBitsPerSample == 16 && f.nChannels > 0 && f.nSamplesPerSec > 0 &&
           f.nBlockAlign == 2 * f.nChannels;
}

void VoiceMailPlayer::play(int32_t code) {
    PlayMailCode = code;
    PlayOffset = 0;
    StartPlayback();
}

VoiceMailPlayer::Fetch VoiceMailPlayer::fetchChunk(int32_t wanted, uint64_t generation,
                                                   QByteArray& reply, vcmail::Chunk& chunk) {
    QPointer<VoiceMailPlayer> self(this);
    fetching_ = true;
    reply = session_.request(vcmail::chunkRequest(PlayMailCode, PlayOffset, wanted), kChunkLimitMs);
    if (!self) {
        return Fetch::Abandoned;
    }
    fetching_ = false;
    if (generation != generation_) {
        return Fetch::Abandoned;
    }
    if (packet::kind(reply) == packet::kKindError) {
        PlayLastChunk = true;
        StopPlayback(true);
        // A slow chunk ends playback, not the session: only the service's stop notice
        // leads back to the login loop here.
        const int32_t code = packet::code(reply);
        session_.showServerError(code, code != errTimeout);
    } else if (const auto c = vcmail::readChunk(reply, wanted)) {
        chunk = *c;
        PlayLastChunk = c->last;
        return Fetch::Ok;
    } else {
        // An answer that is not the chunk asked for: playback cannot go on.
        StopPlayback(true);
        session_.myMessageBox(kNotConfirmed, static_cast<int>(MsgType::Error));
    }
    if (self) {
        emit failed();
    }
    return Fetch::Failed;
}

void VoiceMailPlayer::StartPlayback() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        output_->resume();
        session_.showStatus(kPlaying);
        // Buffers that came back just as the pause began are taken up now.
        const uint64_t generation = generation_;
        QPointer<VoiceMailPlayer> self(this);
        for (int slot = 0; slot < 2; ++slot) {
            if (!self || generation != generation_ || state_ != State::Playing) {
                return;
            }
            if (buffers_[slot].returned) {
                takeUp(slot);
            }
        }
        return;
    }
    if (state_ == State::Playing) {
        session_.showStatus(kPlaying);
        return;
    }
    if (starting_) {
        return;
    }
    const uint64_t generation = ++generation_;
    starting_ = true;
    SilenceSamples = 0;

    // The device and the format come before any of the sound: the service counts a message
    // as listened to once a chunk of it has been fetched, so one that cannot be played is
    // not fetched at all. A request for no bytes tells the format alone.
    const auto cannotPlay = [this](const QString& why, MsgType type) {
        starting_ = false;
        session_.myMessageBox(why, static_cast<int>(type));
    };
    if (!output_ || !output_->available()) {
        return cannotPlay(kNoDevice, MsgType::Warning);
    }
    QByteArray reply;
    vcmail::Chunk chunk;
    if (fetchChunk(0, generation, reply, chunk) != Fetch::Ok) {
        return;
    }
    if (!playable(chunk.format)) {
        return cannotPlay(kIncompatible, MsgType::Information);
    }
    PlayFormat = chunk.format;
    if (!output_->open(PlayFormat)) {
        return cannotPlay(kNoDevice, MsgType::Warning);
    }
    PlaySeekBase = PlayOffset / PlayFormat.nBlockAlign;

    // From here on a failure stops playback, which closes the device again.
    if (fetchChunk(kChunkBytes, generation, reply, chunk) != Fetch::Ok) {
        return;
    }
    const int32_t totalSize = chunk.totalSize;
    Buffer& first = buffers_[0];
    allocate(first, chunk);
    samples_.reserve(static_cast<size_t>(first.bytes.size() / 2));

    // The look-ahead: the gain control sees this far past the first buffer. Short of a whole
    // window it is the end of the message and plays with the first buffer.
    std::vector<int16_t> lookAhead;
    if (!PlayLastChunk) {
        if (fetchChunk(kLookAheadBytes, generation, reply, chunk) != Fetch::Ok) {
            return;
        }
        PlayOffset += static_cast<int32_t>(chunk.bytes.size());
        if (chunk.bytes.size() == kLookAheadBytes) {
            pcm16::read(chunk.bytes.data(), chunk.bytes.size(), lookAhead);
        } else {
            std::memcpy(first.bytes.data() + first.length, chunk.bytes.data(),
                        static_cast<size_t>(chunk.bytes.size()));
            first.length += chunk.bytes.size();
        }
    }
    gain_.start(!lookAhead.empty(), lookAhead);
    applyGain(first, true);
    first.last = PlayLastChunk;

    if (!PlayLastChunk) {
        if (fetchChunk(kChunkBytes, generation, reply, chunk) != Fetch::Ok) {
            return;
        }
        allocate(buffers_[1], chunk);
        applyGain(buffers_[1], false);
        buffers_[1].last = PlayLastChunk;
    }
    length_ = totalSize / PlayFormat.nBlockAlign;

    QPointer<VoiceMailPlayer> self(this);
    emit listened();
    if (!self || generation != generation_) {
        return;
    }
    starting_ = false;
    state_ = State::Playing;
    queue(0);
    if (!first.last) {
        queue(1);
    }
    emit started(length_);
    session_.showStatus(kPlaying);
}

void VoiceMailPlayer::allocate(Buffer& b, const vcmail::Chunk& chunk) {
    // Room for the largest chunk and the look-ahead's last samples besides this one, so
    // that refilling never allocates.
    const qsizetype n = chunk.bytes.size();
    b = Buffer{};
    b.bytes = QByteArray(n + kChunkBytes + kLookAheadBytes, '\0');
    std::memcpy(b.bytes.data(), chunk.bytes.data(), static_cast<size_t>(n));
    b.length = n;
    PlayOffset += static_cast<int32_t>(n);
}

void VoiceMailPlayer::fill(Buffer& b, const vcmail::Chunk& chunk) {
    const qsizetype n = chunk.bytes.size();
    std::memcpy(b.bytes.data(), chunk.bytes.data(), static_cast<size_t>(n));
    b.length = n;
    PlayOffset += static_cast<int32_t>(n);
}

void VoiceMailPlayer::applyGain(Buffer& b, bool firstBlock) {
    pcm16::read(b.bytes.constData(), b.length, samples_);
    const int result = gain_.NormalizeBlock(samples_, firstBlock);
    if (PlayLastChunk) {
        // The samples the look-ahead still holds are the message's last ones.
        gain_.finishMessage(samples_, result);
    }
    const qsizetype length = static_cast<qsizetype>(samples_.size()) * 2;
    if (length > b.bytes.size()) {
        b.bytes.resize(length);  // only for chunks beyond their size; the buffer is not queued
    }
    pcm16::write(samples_, b.bytes.data());
    b.length = length;
}

void VoiceMailPlayer::queue(int slot) {
    Buffer& b = buffers_[slot];
    b.queued = true;
    b.returned = false;
    output_->write(slot, b.bytes.constData(), b.length);
}

void VoiceMailPlayer::onBufferDone(int slot) {
    Buffer& b = buffers_[slot];
    if (!b.queued) {
        return;
    }
    b.queued = false;
    b.returned = true;
    if (state_ == State::Playing) {
        takeUp(slot);
    }
}

void VoiceMailPlayer::takeUp(int slot) {
    if (buffers_[slot].last) {
        StopPlayback(true);
        emit ended();
        return;
    }
    if (!PlayLastChunk) {
        refill(slot);
    }
}

void VoiceMailPlayer::refill(int slot) {
    Buffer& b = buffers_[slot];
    b.returned = false;
    // The link counts as ready as soon as a reply has come, before its request has taken it
    // up: a chunk still being taken up must not be asked for again at the same offset.
    if (fetching_ || !session_.link().replyReady()) {
        // Another request is being answered: this buffer plays silence meanwhile.
        session_.showBusyNotice(kSlowData);
        std::memset(b.bytes.data(), 0, static_cast<size_t>(b.length));
        SilenceSamples += b.length / PlayFormat.nBlockAlign;
        queue(slot);
        return;
    }
    const uint64_t generation = generation_;
    QByteArray reply;
    vcmail::Chunk chunk;
    if (fetchChunk(kChunkBytes, generation, reply, chunk) != Fetch::Ok) {
        return;  // the buffer is no longer the player's to touch
    }
    fill(b, chunk);
    applyGain(b, false);
    b.last = PlayLastChunk;
    queue(slot);
}

void VoiceMailPlayer::PausePlayback() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
        output_->pause();
        session_.showStatus(kPausedText);
    } else if (state_ == State::Paused) {
        StartPlayback();
    }
}

void VoiceMailPlayer::StopPlayback(bool reset) {
    if (state_ == State::Stopped && !starting_) {
        return;
    }
    ++generation_;
    starting_ = false;
    state_ = State::Stopped;
    if (output_) {
        output_->close();
    }
    buffers_ = {};
    samples_ = {};
    if (reset) {
        PlaySeekBase = 0;
    }
    emit stopped(reset);
    session_.showStatus(kStoppedText);
}

void VoiceMailPlayer::seek(int64_t sample) {
    if (state_ == State::Stopped || !session_.readyForRequest()) {
        return;
    }
    StopPlayback(false);
    PlayOffset = static_cast<int32_t>(sample * PlayFormat.nBlockAlign);
    StartPlayback();
}
