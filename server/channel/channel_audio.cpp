/*
 * Streams a mono PCM prompt file into the line in pieces of kPieceBytes. PlayFile opens the file
 * only if it is a regular file in the audio folder, checks its format, seeks to the samples and
 * queues the first piece. After that, each RM_PLAY_LEFT from the recorder queues the next piece
 * once little enough is still queued. `left`, the count of sample bytes not yet read, is shared by
 * the piece sender and the wait handler; it decides both the flag of each piece and when playback
 * counts as finished.
 */
#include "channel/channel_audio.h"

#include <QFile>

#include "channel/folder_file.h"
#include "channel/mailbox_codes.h"
#include "channel/message_description.h"
#include "channel/step_result.h"
#include "channel/wave_layout.h"
#include "files/read_regular.h"
#include "program/opcode.h"

// A key already typed ahead skips the prompt, and the step counts as a success.
int32_t ChannelAudio::PlayFile(const QString& name, QString& typeAhead) {
    if (!typeAhead.isEmpty()) {
        return rcSuccess;
    }
    const QString path = pathInFolder(rt_.options.AudioDir, name);
    // A FIFO or a device under a prompt's or a word's name is refused at once: an open that
    // waited for a writer would hold the channel, and its stop, for ever.
    QFile file;
    files::ReadRefusal refusal;
    if (path.isEmpty() || !files::openRegular(file, path, &refusal)) {
        rt_.PostDiagnostic(
            QStringLiteral("ID=0007"),
            (path.isEmpty() ? QStringLiteral("Недопустимое имя файла") : refusal.reason()) +
                QLatin1Char('\r') + (path.isEmpty() ? name : path));
        return rcFileError;
    }
    QString why;
    const std::optional<WaveLayout> layout = readWaveLayout(file, &why);
    if (!layout) {
        rt_.PostDiagnostic(QStringLiteral("ID=0007"), why + QLatin1Char('\r') + path);
        return rcFileError;
    }
    const WaveFormatEx& f = layout->format;
    // Any other format ends the step with rcBadFormat, and no diagnostic is posted.
    if (f.wFormatTag != wave::kFormatPcm || f.nChannels != 1 ||
        f.nSamplesPerSec != wave::kPromptRate || f.wBitsPerSample != wave::kPromptBits) {
        return rcBadFormat;
    }
    if (!file.seek(layout->dataOffset)) {
        rt_.PostDiagnostic(QStringLiteral("ID=0007"),
                           file.errorString() + QLatin1Char('\r') + path);
        return rcFileError;
    }

    qint64 left = layout->dataSize;
    // Reads the next piece and queues it; 0, or the step's failure.
    auto sendPiece = [&](qint64 count, int32_t flag, const char* readErrorId) -> int32_t {
        const QByteArray piece = file.read(count);
        if (piece.size() != count) {
            rt_.PostDiagnostic(QString::fromLatin1(readErrorId),
                               file.errorString() + QLatin1Char('\r') + path +
                                   QStringLiteral("\rmust read = ") + QString::number(count) +
                                   QStringLiteral("\rwas read = ") +
                                   QString::number(qMax<qsizetype>(piece.size(), 0)));
            return rcFileError;
        }
        // `left` drops as soon as the read succeeds, before the send, so a failed send still
        // counts those bytes as read.
        left -= count;
        const int32_t rc = rt_.FChannel->SendAudioData(piece, flag);
        if (rc != 0) {
            rt_.PostEvent(mtDevice, rc, opPlayFile,
                          QStringLiteral("Ошибка FChannel.SendAudioData"));
            return rcSendAudioError;
        }
        return rcSuccess;
    };

    // This check comes before the first piece because sendPiece calls FChannel without testing it.
    if (!rt_.FChannel) {
        return rcComError;
    }
    // With a dataSize of 20000, the first piece is 11025 bytes flagged kPieceFirst and 8975
    // remain; with 11025 or less, the whole file goes as kPieceOnly.
    const bool onePiece = left <= kPieceBytes;
    int32_t rc = sendPiece(onePiece ? left : kPieceBytes,
                           onePiece ? velmor::kPieceOnly : velmor::kPieceFirst, "ID=0008");
    if (rc != rcSuccess) {
        return rc;
    }
    bool playedOut = false;
    rc = waits_.waitLoop(opPlayFile, [&](TelephonyWaits::Pass& p) {
        switch (p.message.code()) {
            case RM_PLAY_LEFT: {
                // The count is read as unsigned 32 bits, so an argument of -1 means 4294967295
                // bytes queued, not an empty queue.
                const int64_t queued = static_cast<uint32_t>(p.message.arg());
                if (left == 0 && queued <= kPlayedOut) {
                    playedOut = true;
                    p.result = rcSuccess;
                } else if (left > 0 && queued <= rt_.options.PlayOverlap) {
                    // left < kPieceBytes + 1 sends everything that remains when it fits in one
                    // piece: 8975 left goes whole as kPieceLast, while 30000 left sends 11025
                    // bytes as kPieceMiddle.
                    const qint64 count = left < kPieceBytes + 1 ? left : kPieceBytes;
                    const int32_t flag = count == left ? velmor::kPieceLast : velmor::kPieceMiddle;
                    const int32_t sent = sendPiece(count, flag, "ID=0009");
                    if (sent != rcSuccess) {
                        p.result = sent;
                    }
                }
                return true;  // not written to the log
            }
            case RM_DTMF:
                p.description = DescribeMessage(p.message);
                // dtmfKey turns the argument into its key, and the result set here ends the prompt
                // with that key kept for the caller.
                typeAhead = dtmfKey(p.message.arg());
                p.result = rcSuccess;
                return true;
            case RM_BUSY:
                p.description = DescribeMessage(p.message);
                p.result = rcBusy;
                return true;
            default:
                // Other messages end the wait only if the handset check or the line check claims
                // them.
                return waits_.handsetEndsWait(p) || waits_.lineFailure(p);
        }
    });
    // Whatever ended the prompt early (a key, a hang-up, a stop) drops what is still
    // queued, the last piece included, so a key always cuts the prompt short.
    if (!playedOut) {
        rt_.FChannel->StopAudio();
    }
    return rc;
}
