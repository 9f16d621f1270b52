// Spoken numbers and dates, the beep, recording voice mail.

#include <QFile>
#include <QStringList>
#include <QThread>
#include <cmath>
#include <numbers>

#include "channel/channel_audio.h"
#include "channel/folder_file.h"
#include "channel/mailbox_codes.h"
#include "channel/message_description.h"
#include "channel/spoken_numbers.h"
#include "channel/step_result.h"
#include "program/opcode.h"
#include "time/clock.h"
#include "time/tdatetime.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

int32_t ChannelAudio::SayPhrase(const QString& phrase, QString& typeAhead) {
    if (!typeAhead.isEmpty()) {
        return rcSuccess;
    }
    int32_t rc = rcSuccess;
    const QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words) {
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
    for (int64_t i = 1; i <= n; ++i) {
        const double s = std::sin(2 * std::numbers::pi * i * hz / f.nSamplesPerSec);
        if (eightBit) {
            tone.append(static_cast<char>(static_cast<uint8_t>(std::lround(s * 76) + 128)));
        } else {
            const int16_t v = static_cast<int16_t>(std::lround(s * 19660));
            tone.append(static_cast<char>(v & 0xFF));
            tone.append(static_cast<char>((v >> 8) & 0xFF));
        }
    }
    if (rt_.FChannel->SendAudioData(tone, velmor::kPieceFirst) != 0) {
        return rcSendAudioError;
    }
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
            return waits_.lineFailure(p);
        },
        {}, QStringLiteral("Beep "));
}

QString ChannelAudio::voiceMailFileName(const QString& login, const QDateTime& now, quint32 tag) {
    QString safeLogin;
    for (QChar c : login) {
        safeLogin += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
                         ? c
                         : QLatin1Char('_');
    }
    QString name = QStringLiteral("VoiceMail_") + safeLogin + QLatin1Char('_') +
                   tdt::shortDate(now) + QLatin1Char('-') + tdt::longTime(now) + QLatin1Char('_') +
                   QStringLiteral("%1").arg(tag, 8, 16, QLatin1Char('0')).toUpper();
    for (QChar& c : name) {
        if (QStringLiteral(".:/\\*?«<>| ").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return name + QStringLiteral(".wav");
}

int32_t ChannelAudio::RecordVoiceMail(const QString& loginText, const QString& prompt,
                                      QString& lastFile) {
    QString login;
    if (expandVariables(loginText, rt_.Vars, login) != rcSuccess) {
        return rcNoVariable;
    }
    login = login.trimmed();
    // The longest message, in days (a time of day); 0 when no active user has the login.
    MailboxEntry ask;
    ask.MsgParam = login;
    const tdt::TDateTime maxLength = rt_.request(rqMaxLength, 0, ask, true).MsgLength;
    if (maxLength <= 0) {
        return rcNoUser;
    }
    VBool offHook = kVFalse;
    if (rt_.FChannel->GetHookState(offHook) != 0) {
        return rcComError;
    }
    if (!fromVBool(offHook)) {
        return rcNotOffHook;
    }
    QString ownTypeAhead;  // a key only cuts the prompt short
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
    QFile file(path);
    TWaveHeader header = TWaveHeader::forData(format, 0);
    header.RiffSize = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(header.toBytes()) != wave::kHeaderSize) {
        rt_.PostDiagnostic(QStringLiteral("ID=0011"),
                           file.errorString() + QLatin1Char('\r') + path);
        file.close();
        if (file.exists() && file.size() < wave::kHeaderSize) {
            file.remove();
        }
        return rcVoiceMailSaveError;
    }
    if (rt_.FChannel->SetRecordData(kVTrue) != 0) {
        file.remove();
        return rcComError;
    }
    int64_t total = 0;
    const double bytesPerDay = static_cast<double>(qMax<uint16_t>(format.nBlockAlign, 1)) *
                               qMax<uint32_t>(format.nSamplesPerSec, 1) * 86400.0;
    rc = waits_.waitLoop(opRecordVoiceMail, [&](TelephonyWaits::Pass& p) {
        switch (p.message.code()) {
            case RM_RECORD_DATA: {
                const QByteArray data = p.message.recordData();
                const qint64 written = file.write(data);
                if (written != data.size()) {
                    rt_.PostDiagnostic(QStringLiteral("ID=0012"),
                                       file.errorString() + QLatin1Char('\r') + path +
                                           QStringLiteral("\rmust write = ") +
                                           QString::number(data.size()) +
                                           QStringLiteral("\rwas write = ") +
                                           QString::number(qMax<qint64>(written, 0)));
                    p.result = rcVoiceMailSaveError;
                    return true;
                }
                total += data.size();
                if (total / bytesPerDay > maxLength) {
                    p.result = rcSuccess;
                }
                return true;
            }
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
    if (rt_.FChannel->SetRecordData(kVFalse) != 0) {
        rc = rcComError;
    }
    const qint64 dataSize = file.size() - wave::kHeaderSize;
    if (rc == rcVoiceMailSaveError || dataSize <= 0) {
        file.close();
        file.remove();
        return rc;
    }
    header.setDataSize(static_cast<uint32_t>(dataSize));
    file.seek(0);
    file.write(header.toBytes());
    file.close();
    lastFile = name;
    MailboxEntry saved;
    saved.MsgParam = login;
    saved.MsgFileName = name;
    saved.MsgLength = dataSize / bytesPerDay;
    saved.MsgAbonentNumber = rt_.AbonentNumber;
    rt_.request(rqVoiceMailSaved, 0, saved, false);
    return rc;
}

int32_t ChannelAudio::PlayVoiceMail(const QString&, const QString&, QString&) {
    return rcUnknownCommand;
}
