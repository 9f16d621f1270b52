#pragma once
// TChannelRec: one channel of the channel list (185 bytes, packed, little-endian);
// item of the list replies 105 and 151 and body of the channel requests.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace channelrec {
inline constexpr qsizetype kSize = 185;
inline constexpr qsizetype kCode = 0;
inline constexpr qsizetype kDeviceName = 4;         // char[65]
inline constexpr qsizetype kChannelHardName = 69;   // char[37]
inline constexpr qsizetype kChannelUserName = 106;  // char[37]
inline constexpr qsizetype kProgramCode = 143;
inline constexpr qsizetype kPrgName = 147;  // char[31]
inline constexpr qsizetype kSecretaryActive = 178;
inline constexpr qsizetype kDeviceActive = 179;
inline constexpr qsizetype kLineState = 180;
inline constexpr qsizetype kIsStartedByHand = 184;

inline constexpr int kDeviceNameChars = 64;
inline constexpr int kChannelNameChars = 36;
inline constexpr int kPrgNameChars = 30;
}  // namespace channelrec

struct TChannelRec {
    int32_t code = 0;
    QString devicename;
    QString channelhardname;
    QString channelusername;
    int32_t programcode = 0;
    QString PrgName;
    bool secretaryactive = false;
    bool deviceactive = false;
    int32_t LineState = 0;
    bool IsStartedByHand = false;

    bool operator==(const TChannelRec&) const = default;
};

void writeChannelRec(QByteArray& buf, qsizetype offset, const TChannelRec& rec);
TChannelRec readChannelRec(const QByteArray& buf, qsizetype offset);
