#pragma once
// A message of the recorder's queues: a fixed 316-byte little-endian record.
//
//   offset  size  field
//   0       4     size of the record (316)
//   4       4     code (RM_ codes below)
//   8       8     time, TDateTime
//   16      4/32/36  argument: int32, char[32] or char[36]
//   20      32    char[32]; RM_RECORD_DATA: the audio bytes, their count at 16
//   52      260/36   char[260] or char[36]
//   312     4     int32
//
// Texts are Windows-1251, NUL-terminated within their field.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "time/tdatetime.h"

enum TRecorderMessageCode : int32_t {
    // Device and channel changes on the IVelmorClient queue.
    RM_DEVICE_LIST_CHANGED = 8,  // a device was added, removed or renamed
    RM_DEVICE_EVENTS = 9,        // a device's flags changed

    RM_RECORD_START = 0x8001,
    RM_RING = 0x8002,       // argument: ring number of this call, from 1
    RM_CALLER_ID = 0x8003,  // argument: the caller's number, char[32]
    RM_RECORD_TYPE = 0x8004,
    RM_CALLED_ID = 0x8005,
    RM_MISSED_CALL = 0x8006,  // argument: the caller's number, char[32]
    RM_RECORD_END = 0x8007,
    RM_RECORD_DATA = 0x8008,  // count at 16, audio bytes at 20
    RM_DIAL_DONE = 0x8009,
    RM_DTMF = 0x800A,  // argument: index into "0123456789*#ABCD"
    RM_BUSY = 0x800B,
    RM_PLAY_LEFT = 0x800C,  // argument: bytes still queued for playing
    RM_LINE_OFF = 0x800D,
    RM_LINE_ON = 0x800E,
    RM_LOOP_OPEN = 0x800F,
    RM_LOOP_CLOSED = 0x8010,
    RM_REMOTE_ANSWER = 0x8011,
    RM_TALK_START = 0x8012,
    RM_TALK_END = 0x8013,
    RM_HANDSET_LIFTED = 0x8014,
    RM_RINGBACK = 0x8015,
    RM_CHANNEL_RENAMED = 0x10001,  // old display name char[36] at 16, new one char[36] at 52
    RM_LINK_LOST = 0x100FF,
};

class TRecorderMessage {
public:
    static constexpr int kSize = 316;
    static constexpr int kArgOffset = 16;
    static constexpr int kText20Offset = 20;
    static constexpr int kText52Offset = 52;
    static constexpr int kTailOffset = 312;
    // RM_RECORD_DATA carries at most this many audio bytes.
    static constexpr int kMaxRecordData = 32;

    // A zeroed record of this code with its size field set.
    explicit TRecorderMessage(int32_t code = 0, tdt::TDateTime time = 0.0);

    // The record's bytes; always kSize long.
    const QByteArray& bytes() const { return raw_; }
    // Takes a record from bytes; false (and this one unchanged) unless exactly kSize bytes.
    bool setBytes(const QByteArray& bytes);

    int32_t size() const;
    int32_t code() const;
    tdt::TDateTime time() const;

    // The argument at 16 as int32, as char[32], or as char[36].
    int32_t arg() const;
    QString argText32() const;
    QString argText36() const;
    // The char[32] at 20, the char[260] and the char[36] at 52, the int32 at 312.
    QString text20() const;
    QString text260() const;
    QString text36At52() const;
    int32_t tail() const;

    // RM_RECORD_DATA: the audio bytes; the count is limited to what the field holds.
    QByteArray recordData() const;

    void setCode(int32_t code);
    void setTime(tdt::TDateTime time);
    void setArg(int32_t value);
    void setArgText32(const QString& text);   // at most 31 characters
    void setArgText36(const QString& text);   // at most 35 characters
    void setText20(const QString& text);      // at most 31 characters
    void setText260(const QString& text);     // at most 259 characters
    void setText36At52(const QString& text);  // at most 35 characters
    void setTail(int32_t value);
    // RM_RECORD_DATA: stores at most kMaxRecordData bytes and their count.
    void setRecordData(const QByteArray& audio);

private:
    QByteArray raw_;
};
