#pragma once
// TPrgRec: one program or subroutine of the catalogue (98 bytes, packed,
// little-endian): item of the program and subroutine lists, body of the change
// and add requests. Subroutines use code, name and notice only.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace prgrec {
inline constexpr qsizetype kSize = 98;
// Field offsets inside the record; in a message the record starts at 26.
inline constexpr qsizetype kCode = 0;
inline constexpr qsizetype kName = 4;           // char[31]
inline constexpr qsizetype kNotice = 35;        // char[51]
inline constexpr qsizetype kIsExclusive = 86;   // Boolean
inline constexpr qsizetype kOutputOn = 87;      // Boolean
inline constexpr qsizetype kDTMFDetectOn = 88;  // Boolean
inline constexpr qsizetype kWaitMessage = 89;   // int32, ms
inline constexpr qsizetype kPlayOverlap = 93;   // int32
inline constexpr qsizetype kDialTone = 97;      // Boolean

inline constexpr int kNameChars = 30;
inline constexpr int kNoticeChars = 50;
}  // namespace prgrec

struct TPrgRec {
    int32_t code = 0;
    QString name;
    QString notice;
    bool isExclusive = false;
    bool outputOn = false;
    bool dtmfDetectOn = false;
    int32_t waitMessage = 0;
    int32_t playOverlap = 0;
    bool dialTone = false;

    bool operator==(const TPrgRec&) const = default;
};

// Writes the record at `offset`; texts longer than their field are cut, the
// buffer grows with zeros when needed.
void writePrgRec(QByteArray& buf, qsizetype offset, const TPrgRec& rec);
// Reads the record at `offset`; fields past the end of `buf` read as empty or zero.
TPrgRec readPrgRec(const QByteArray& buf, qsizetype offset);
