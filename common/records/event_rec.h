#pragma once
// TEventRec: one event-log row as the event-log reply carries it (161 bytes).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace eventrec {
inline constexpr qsizetype kSize = 161;
inline constexpr qsizetype kCode = 0;
inline constexpr qsizetype kDateTime = 4;  // double
inline constexpr qsizetype kMsgType = 12;
inline constexpr qsizetype kMsgCode = 16;
inline constexpr qsizetype kMsg = 20;              // char[51]
inline constexpr qsizetype kChannelHardName = 71;  // char[37]
inline constexpr qsizetype kMsgWithCmd = 108;
inline constexpr qsizetype kMessage = 112;  // char[49]

inline constexpr int kMsgChars = 50;
inline constexpr int kChannelChars = 36;
inline constexpr int kMessageChars = 48;
}  // namespace eventrec

struct TEventRec {
    int32_t code = 0;
    double dateTime = 0.0;
    int32_t msgType = 0;
    int32_t msgCode = 0;
    QString msg;
    QString channelHardName;
    int32_t msgWithCmd = 0;
    QString message;

    bool operator==(const TEventRec&) const = default;
};

// An event row whose texts are borrowed (a database row being read, say): written
// exactly as the TEventRec with the same values.
struct TEventView {
    int32_t code = 0;
    double dateTime = 0.0;
    int32_t msgType = 0;
    int32_t msgCode = 0;
    QStringView msg;
    QStringView channelHardName;
    int32_t msgWithCmd = 0;
    QStringView message;
};

void writeEventRec(QByteArray& buf, qsizetype offset, const TEventRec& rec);
// Writes the record into the kSize bytes at `item`; bytes after each text's NUL are
// left as they were (zero in a new reply).
void writeEventRec(char* item, const TEventView& rec);
TEventRec readEventRec(const QByteArray& buf, qsizetype offset);
