// Spoken numbers and dates, the beep, recording voice mail.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cmath>
#include <numbers>

#include "audio/gain_control.h"
#include "audio/pcm16.h"
#include "channel/channel_audio.h"
#include "channel/folder_file.h"
#include "channel/mailbox_codes.h"
#include "channel/message_description.h"
#include "channel/spoken_numbers.h"
#include "channel/step_result.h"
#include "channel/wave_layout.h"
#include "files/read_regular.h"
#include "files/whole_file.h"
#include "program/opcode.h"
#include "time/clock.h"
#include "time/tdatetime.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace {

// The date flags of a voice-message command; a text that is not a number speaks no date.
int textToFlags(const QString& text) {
    // Surrounding spaces are ignored, so " 12 " gives 12 and "x" gives 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

int32_t ChannelAudio::SayPhrase(const QString& phrase, QString& typeAhead) {
    // A key already waiting in typeAhead skips the whole phrase with rcSuccess, so a caller can
    // chain Say calls and the first key press silences the rest.
    if (!typeAhead.isEmpty()) {
        return rcSuccess;
    }
    int32_t rc = rcSuccess;
    // Each space-separated word is played as its own "<word>.wav" file, in order; an empty phrase
    // plays nothing and succeeds.
    const QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        // Checked before every word: a key pressed during one file, a failed file or a stop
        // request ends the phrase there.
        if (!typeAhead.isEmpty() || rc != rcSuccess || rt_.stopRequested()) {
            break;
        }
        rc = PlayFile(w + QStringLiteral(".wav"), typeAhead);
    }
    return rc;
}

int32_t ChannelAudio::SayNumber(const QString& digits, int gender, QString& typeAhead) {
    if (!typeAhead.isEmpty()) {
        return rcSuccess;
    }
    // The digits are first turned into words in the given grammatical gender, and those words are
    // then played as one phrase.
    return SayPhrase(NumeralToPhrase(digits, static_cast<TGender>(gender)), typeAhead);
}

int32_t ChannelAudio::SayDateTime(int flags, QString& typeAhead, const QDateTime& t) {
    if (!typeAhead.isEmpty()) {
        return rcSuccess;
    }
    return SayPhrase(dateTimePhrase(flags, t), typeAhead);
}

int32_t ChannelAudio::SayMessageCounts(const QString& unheard, const QString& total,
                                       QString& typeAhead) {
    // The four parts play in order and stop at the first failure; SayNumber itself returns at once
    // once a key is in typeAhead.
    int32_t rc = PlayFile(QStringLiteral("CountNewMsg.wav"), typeAhead);
    if (rc == rcSuccess) {
        rc = SayNumber(unheard, gnNeuter, typeAhead);
    }
    if (rc == rcSuccess) {
        rc = PlayFile(QStringLiteral("CountAllMsg.wav"), typeAhead);
    }
    if (rc == rcSuccess) {
        rc = SayNumber(total, gnNeuter, typeAhead);
    }
    return rc;
}

int32_t ChannelAudio::PlayBeep(int hz, double seconds) {
    WaveFormatEx f;
    if (rt_.FChannel->GetPlayFormat(f) != 0) {
        return rcComError;
    }
    // Both values divide below, so a zero in either ends the beep before any tone is built.
    if (f.nSamplesPerSec == 0 || f.nBlockAlign == 0) {
        rt_.PostDiagnostic(QStringLiteral("ID=0001"), QStringLiteral("bad play format"));
        return rcMemoryError;
    }
    // Half the tone, sent twice.
    const int64_t n =
        (static_cast<int64_t>(f.nSamplesPerSec * seconds) * f.nBlockAlign / 2) / f.nBlockAlign;
    const bool eightBit = f.wBitsPerSample == 8;
    QByteArray tone;
    tone.reserve(n * (eightBit ? 1 : 2));
    // With 8000 Hz, 2-byte blocks and 0.4 s, n is 3200 * 2 / 2 / 2 = 1600 samples, and sending
    // that piece twice gives the full 0.4 s.
    for (int64_t i = 1; i <= n; ++i) {
        const double s = std::sin(2 * std::numbers::pi * i * hz / f.nSamplesPerSec);
        if (eightBit) {
            // 8-bit samples are unsigned and centred on 128; an amplitude of 76 is about 60% of
            // full scale, matching 19660 in the 16-bit case.
            tone.append(static_cast<char>(static_cast<uint8_t>(std::lround(s * 76) + 128)));
        } else {
            const int16_t v = static_cast<int16_t>(std::lround(s * 19660));
            // 16-bit samples are appended low byte first.
            tone.append(static_cast<char>(v & 0xFF));
            tone.append(static_cast<char>((v >> 8) & 0xFF));
        }
    }
    if (rt_.FChannel->SendAudioData(tone, velmor::kPieceFirst) != 0) {
        return rcSendAudioError;
    }
    // The same tone buffer goes out a second time as the last piece, once the queue has drained to
    // PlayOverlap; the beep ends only after that second piece has also played out to kPlayedOut.
    bool secondSent = false;
    return waits_.waitLoop(
        opRecordVoiceMail,
        [&](TelephonyWaits::Pass& p) {
            if (p.message.code() == RM_PLAY_LEFT) {
                const int64_t queued = static_cast<uint32_t>(p.message.arg());
                if (!secondSent && queued <= rt_.options.PlayOverlap) {
                    secondSent = true;
                    if (rt_.FChannel->SendAudioData(tone, velmor::kPieceLast) != 0) {
                        p.result = rcSendAudioError;
                    }
                } else if (secondSent && queued <= kPlayedOut) {
                    p.result = rcSuccess;
                }
                return true;
            }
            // Any other message is left to lineFailure to decide whether the wait ends.
            return waits_.lineFailure(p);
        },
        {}, QStringLiteral("Beep "));
}

QString ChannelAudio::voiceMailFileName(const QString& login, const QDateTime& now, quint32 tag) {
    QString safeLogin;
    // Login characters other than letters, digits, '_' and '-' become '_', so "a.b c" gives
    // "a_b_c".
    for (QChar c : login) {
        safeLogin += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
                         ? c
                         : QLatin1Char('_');
    }
    QString name = QStringLiteral("VoiceMail_") + safeLogin + QLatin1Char('_') +
                   tdt::shortDate(now) + QLatin1Char('-') + tdt::longTime(now) + QLatin1Char('_') +
                   QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
    for (QChar& c : name) {
        // A second pass over the whole name replaces these characters, including any separators
        // the date and time formats put in.
        if (QStringLiteral(".:/\\*?«<>| ").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return name + QStringLiteral(".wav");
}

bool ChannelAudio::isVoiceMailFileName(const QString& name) {
    // Requires a login of letters, digits, '_' and '-', then 2, 2 and 4 date digits, a 1–2 digit
    // hour, 2-digit minutes and seconds, all joined by '_' or '-', and 8 upper-case hex digits
    // before ".wav".
    static const QRegularExpression made(QStringLiteral(
        "^VoiceMail_[\\p{L}\\p{N}_-]*_[0-9]{2}_[0-9]{2}_[0-9]{4}-[0-9]{1,2}_[0-9]{2}_[0-9]{2}_"
        "[0-9A-F]{8}\\.wav$"));
    return made.match(name).hasMatch();
}

int32_t ChannelAudio::RecordVoiceMail(const QString& loginText, const QString& prompt,
                                      QString& lastFile) {
    QString login;
    // The login may contain "%NAME%" references; an unknown name ends the call before anything is
    // played.
    if (expandVariables(loginText, rt_.Vars, login) != rcSuccess) {
        return rcNoVariable;
    }
    login = login.trimmed();
    // The longest message, in days (a time of day); 0 when no active user has the login.
    MailboxEntry ask;
    ask.MsgParam = login;
    // The service's reply carries the allowed length in MsgLength, measured in days.
    const tdt::TDateTime maxLength = rt_.request(rqMaxLength, 0, ask, true).MsgLength;
    if (maxLength <= 0) {
        return rcNoUser;
    }
    VBool offHook = kVFalse;
    if (rt_.FChannel->GetHookState(offHook) != 0) {
        return rcComError;
    }
    // Recording is refused when the line is on-hook, before the prompt plays.
    if (!fromVBool(offHook)) {
        return rcNotOffHook;
    }
    QString ownTypeAhead;  // a key only cuts the prompt short
    // The prompt, a one-second pause and a 750 Hz beep of 0.4 s play in order; the first failure
    // ends the call before any file is created.
    int32_t rc = PlayFile(prompt, ownTypeAhead);
    if (rc == rcSuccess) {
        rc = waits_.Pause(1000);
    }
    if (rc == rcSuccess) {
        rc = PlayBeep(750, 0.4);
    }
    if (rc != rcSuccess) {
        return rc;
    }
    WaveFormatEx format;
    if (rt_.FChannel->GetRecordFormat(format) != 0) {
        return rcComError;
    }
    const QString name = voiceMailFileName(
        login, appClock().now(),
        static_cast<quint32>(reinterpret_cast<quintptr>(QThread::currentThreadId())));
    const QString path = pathInFolder(rt_.options.VoiceMailDir, name);
    // The message is written whole (files/whole_file.h): its pieces are checked as they go to
    // the file, which is synced at least once a second, and it takes its name only once its
    // header holds its sizes, never over another message (of the same second and thread). What
    // a crash cuts short is an unfinished file of the writer's naming, which the next start
    // keeps for the administrator with its header mended to the length it has.
    wholefile::Options newMessage;
    newMessage.replaceExisting = false;
    newMessage.followLink = false;
    newMessage.recording = true;
    wholefile::Writer file(path, newMessage);
    // The file goes, and the service is told with the system's reason.
    const auto notWritten = [&](const QString& id, const QString& details) {
        const QString why = file.error();
        file.cancel();
        rt_.PostVoiceMailNotWritten(id, why + QLatin1Char('\r') + path + details, path, why);
        return rcVoiceMailSaveError;
    };
    // A header with zero sizes is written first to take its place at the start of the file; the
    // real sizes replace it after recording.
    TWaveHeader header = TWaveHeader::forData(format, 0);
    header.RiffSize = 0;
    if (!file.open() || !file.write(header.toBytes())) {
        return notWritten(QStringLiteral("ID=0011"), {});
    }
    if (rt_.FChannel->SetRecordData(kVTrue) != 0) {
        // Recording could not start, so the empty file is dropped without telling the service.
        file.cancel();
        return rcComError;
    }
    int64_t total = 0;
    // Bytes per day of audio, with zeros raised to 1 so the division below cannot be by zero; at
    // 8000 Hz with 1-byte blocks it is 691,200,000, so a 60-second limit (about 0.000694 days)
    // stops after about 480,000 bytes.
    const double bytesPerDay = static_cast<double>(qMax<uint16_t>(format.nBlockAlign, 1)) *
                               qMax<uint32_t>(format.nSamplesPerSec, 1) * 86400.0;
    rc = waits_.waitLoop(opRecordVoiceMail, [&](TelephonyWaits::Pass& p) {
        switch (p.message.code()) {
            case RM_RECORD_DATA: {
                const QByteArray data = p.message.recordData();
                if (!file.write(data)) {
                    p.result = notWritten(QStringLiteral("ID=0012"),
                                          QStringLiteral("\rmust write = ") +
                                              QString::number(data.size()) +
                                              QStringLiteral("\rwas write = 0"));
                    return true;
                }
                total += data.size();
                // The recording ends with rcSuccess on the first data piece that takes the total
                // past the limit, so a message can run over it by one piece.
                if (total / bytesPerDay > maxLength) {
                    p.result = rcSuccess;
                }
                return true;
            }
            // Any key ends the recording and keeps what was recorded.
            case RM_DTMF:
                p.description = DescribeMessage(p.message);
                p.result = rcSuccess;
                return true;
            case RM_BUSY:
                p.description = DescribeMessage(p.message);
                p.result = rcBusy;
                return true;
            default:
                return waits_.handsetEndsWait(p) || waits_.lineFailure(p);
        }
    });
    // Recording is switched off however the wait ended; a failure here replaces the wait's result.
    if (rt_.FChannel->SetRecordData(kVFalse) != 0) {
        rc = rcComError;
    }
    // A message that could not be written is gone already.
    if (!file.result()) {
        return rc;
    }
    // Nothing was recorded, so no file is kept and the service is not told of a message.
    if (total <= 0) {
        file.cancel();
        return rc;
    }
    // The sizes go into the header last; a message whose header cannot take them is not kept.
    header.setDataSize(static_cast<uint32_t>(total));
    // The header is rewritten at offset 0 with the data size, then the file is committed under its
    // name.
    if (!file.overwrite(0, header.toBytes()) || !file.commit()) {
        return notWritten(QStringLiteral("ID=0011"), {});
    }
    lastFile = name;
    MailboxEntry saved;
    saved.MsgParam = login;
    saved.MsgFileName = name;
    // The length is reported in the same unit, days, as the limit asked for above.
    saved.MsgLength = total / bytesPerDay;
    saved.MsgAbonentNumber = rt_.AbonentNumber;
    rt_.request(rqVoiceMailSaved, 0, saved, false);
    return rc;
}

namespace {

// 16-bit samples as the 8-bit unsigned samples the line plays.
QByteArray toLine(const std::vector<int16_t>& samples) {
    // Each 16-bit sample is divided by 256 with truncation toward zero and shifted by 128: -32768
    // gives 0, 32767 gives 255, -255 gives 128 and -256 gives 127.
    QByteArray out(static_cast<qsizetype>(samples.size()), '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        out[static_cast<qsizetype>(i)] =
            static_cast<char>(static_cast<uint8_t>(samples[i] / 256 + 128));
    }
    return out;
}

}  // namespace

int32_t ChannelAudio::PlayVoiceMail(const QString& id, const QString& flagsText,
                                    QString& typeAhead) {
    // Cleared first, so a key left over from before does not skip the message.
    typeAhead.clear();
    if (id == QLatin1String("0")) {
        return rcBadMessageID;
    }
    MailboxEntry ask;
    ask.MsgParam = id;
    // For this request the reply's MsgLength holds the message's time, which is spoken as its
    // date.
    const MailboxEntry reply = rt_.request(rqGetMessage, 0, ask, true);
    const QString path = pathInFolder(rt_.options.VoiceMailDir, reply.MsgFileName.trimmed());
    if (path.isEmpty() || !QFile::exists(path)) {
        return rcBadMessageFile;
    }
    const QDateTime when = tdt::toDateTime(reply.MsgLength);
    const int flags = textToFlags(flagsText);
    // Without the sdAfterMessage flag the date is spoken first; a key pressed during it ends the
    // call before the message plays.
    const bool dateAfter = (flags & sdAfterMessage) != 0;
    if (!dateAfter) {
        const int32_t rc = SayDateTime(flags, typeAhead, when);
        if (rc != rcSuccess || !typeAhead.isEmpty()) {
            return rc;
        }
    }

    // A FIFO or a device under the message's name is refused at once, never waited on.
    QFile file;
    files::ReadRefusal refusal;
    QString why;
    std::optional<WaveLayout> layout;
    if (files::openRegular(file, path, &refusal)) {
        layout = readWaveLayout(file, &why);
    } else {
        why = refusal.reason();
    }
    if (!layout) {
        rt_.PostDiagnostic(QStringLiteral("ID=0013"), why + QLatin1Char('\r') + path);
        return rcFileError;
    }
    const WaveFormatEx& f = layout->format;
    // Only 16-bit mono PCM at 11025 Hz is played; anything else is refused before any audio is
    // sent.
    if (f.wFormatTag != wave::kFormatPcm || f.nChannels != 1 || f.wBitsPerSample != 16 ||
        f.nSamplesPerSec != 11025) {
        return rcBadFormat;
    }
    const qint64 start = layout->dataOffset;
    const qint64 end = layout->dataOffset + layout->dataSize;
    qint64 pos = start;
    // Each read seeks to pos first because keys 7 and 9 move pos between reads; pos advances only
    // after a full read, and a short read is reported with both counts.
    auto readBytes = [&](qint64 count, const char* errorId, QByteArray& out) {
        out = file.seek(pos) ? file.read(count) : QByteArray();
        if (out.size() != count) {
            rt_.PostDiagnostic(QString::fromLatin1(errorId),
                               file.errorString() + QStringLiteral("\rmust read ") +
                                   QString::number(count) + QStringLiteral(" byte\rwas read ") +
                                   QString::number(qMax<qsizetype>(out.size(), 0)) +
                                   QStringLiteral(" byte"));
            return false;
        }
        pos += count;
        return true;
    };
    auto postRms = [&](int rms) {
        // Only a negative result from the gain control is posted as a status.
        if (rms < 0) {
            rt_.postStatus(stNone, QStringLiteral("RMS = ") + QString::number(rms),
                           opPlayVoiceMail);
        }
    };

    GainControl agc;
    // First block: one second, or all the rest when no more than that remains.
    const qint64 blockBytes = 2 * ChannelAudio::kPieceBytes;
    qint64 count = end - pos <= blockBytes ? end - pos : blockBytes;
    QByteArray bytes;
    if (!readBytes(count, "ID=0014", bytes)) {
        return rcFileError;
    }
    std::vector<int16_t> block = pcm16::samples(bytes);
    std::vector<int16_t> next;
    // When more than 2999 bytes remain after the first block, a window of GainControl::kWindow
    // samples is read ahead so the gain control starts with a look-ahead; that read also advances
    // pos.
    if (end - pos > 2999) {
        QByteArray tail;
        if (!readBytes(2 * GainControl::kWindow, "ID=0014", tail)) {
            return rcFileError;
        }
        next = pcm16::samples(tail);
    }
    agc.start(!next.empty(), next);
    postRms(agc.NormalizeBlock(block, true));
    // When the first block already reaches the end, it is finished at once and sent as the only
    // piece.
    bool allSent = pos >= end;
    // The look-ahead's delayed samples go out with the last block.
    if (allSent) {
        agc.finishMessage(block, 0);
    }
    if (rt_.FChannel->SendAudioData(toLine(block),
                                    allSent ? velmor::kPieceOnly : velmor::kPieceFirst) != 0) {
        return rcSendAudioError;
    }

    bool paused = false;
    bool playedOut = false;
    // Five seconds of data as the header gives it: at 22050 bytes per second, 110250 bytes.
    const qint64 skip = 5 * static_cast<qint64>(f.nAvgBytesPerSec);
    int32_t rc = waits_.waitLoop(opPlayVoiceMail, [&](TelephonyWaits::Pass& p) {
        switch (p.message.code()) {
            case RM_PLAY_LEFT: {
                const int64_t queued = static_cast<uint32_t>(p.message.arg());
                // The last piece has played out, which is the only way playedOut becomes true.
                if (allSent && queued <= kPlayedOut) {
                    playedOut = true;
                    p.result = rcSuccess;
                } else if (!allSent && queued <= rt_.options.PlayOverlap) {
                    // The next read takes all that is left when it is no more than blockBytes, so
                    // that read ends at the file's end.
                    const qint64 n = end - pos < blockBytes + 1 ? end - pos : blockBytes;
                    std::vector<int16_t> b;
                    bool last = false;
                    if (paused) {
                        // While paused a block of silence is sent instead and pos does not move,
                        // so playback never ends while paused.
                        b.assign(static_cast<size_t>(blockBytes / 2), 0);
                    } else {
                        QByteArray raw;
                        if (!readBytes(n, "ID=0016", raw)) {
                            p.result = rcFileError;
                            return true;
                        }
                        b = pcm16::samples(raw);
                        const int rms = agc.NormalizeBlock(b, false);
                        postRms(rms);
                        last = pos >= end;
                        if (last) {
                            agc.finishMessage(b, rms);
                        }
                    }
                    if (rt_.FChannel->SendAudioData(
                            toLine(b), last ? velmor::kPieceLast : velmor::kPieceMiddle) != 0) {
                        p.result = rcComError;
                    }
                    // Once the last piece is sent, later RM_PLAY_LEFT messages only wait for the
                    // queue to empty.
                    allSent = last;
                }
                return true;
            }
            case RM_DTMF: {
                p.description = DescribeMessage(p.message);
                const QString key = dtmfKey(p.message.arg());
                if (key == QLatin1String("*")) {
                    // '*' toggles the pause; the change takes effect with the next block
                    // requested.
                    paused = !paused;
                } else if (key == QLatin1String("7")) {
                    pos = qMax(start, pos - skip);
                    // Also once the last block has gone out: playback goes on from there.
                    allSent = pos >= end;
                } else if (key == QLatin1String("9")) {
                    // A skip past the end ends playback with rcSuccess; playedOut stays false, so
                    // audio is stopped and no date follows.
                    if (pos + skip > end) {
                        p.result = rcSuccess;
                    } else {
                        pos += skip;
                    }
                } else {
                    // '#' ends playback without a key for the caller; any other key ends it and is
                    // handed back in typeAhead.
                    if (key != QLatin1String("#")) {
                        typeAhead = key;
                    }
                    p.result = rcSuccess;
                }
                return true;
            }
            case RM_BUSY:
                p.description = DescribeMessage(p.message);
                p.result = rcBusy;
                return true;
            default:
                return waits_.handsetEndsWait(p) || waits_.lineFailure(p);
        }
    });
    file.close();
    // Playback ended early by a key, busy signal, error or line event stops the queued audio, and
    // the date is not spoken after it.
    if (!playedOut) {
        rt_.FChannel->StopAudio();
        return rc;
    }
    // The date after the message is spoken only when playback ran to the end with rcSuccess.
    if (rc == rcSuccess && dateAfter) {
        return SayDateTime(flags, typeAhead, when);
    }
    return rc;
}
