/*
 * Declares the voice-mail list entry: its field offsets and text limits, the value struct compared
 * field by field, and the writer and reader that move it into and out of a byte buffer.
 */
#pragma once
// TVcMailListRec: one voice message in the voice-mail list reply (79 bytes).

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vcmailrec {
inline constexpr qsizetype kSize = 79;
inline constexpr qsizetype kCode = 0;
inline constexpr qsizetype kLogin = 4;  // char[21]
inline constexpr qsizetype kUserCode = 25;
inline constexpr qsizetype kDateTime = 29;       // double
inline constexpr qsizetype kLength = 37;         // double
inline constexpr qsizetype kAbonentNumber = 45;  // char[33]
// The fields lie back to back: 45 + 33 = 78 for this one-byte flag, and 78 + 1 = kSize.
inline constexpr qsizetype kWasHear = 78;

inline constexpr int kLoginChars = 20;
inline constexpr int kNumberChars = 32;
}  // namespace vcmailrec

struct TVcMailListRec {
    int32_t code = 0;
    QString login;
    int32_t userCode = 0;
    double dateTime = 0.0;
    double length = 0.0;
    QString abonentNumber;
    bool wasHear = false;

    bool operator==(const TVcMailListRec&) const = default;
};

void writeVcMailListRec(QByteArray& buf, qsizetype offset, const TVcMailListRec& rec);
TVcMailListRec readVcMailListRec(const QByteArray& buf, qsizetype offset);
