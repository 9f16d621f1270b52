#pragma once
// The records of the roles and rights requests (packed, little-endian):
// TRoleRec (26 bytes, item of the role list), TRightRec (106 bytes, item of the
// right list and of the request that sets a role's rights) and TRoleRightRec
// (130 bytes, item of the list of one role's rights).

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace rolerec {
inline constexpr qsizetype kSize = 26;
inline constexpr qsizetype kFlag = 0;  // byte, always 0 from the service
inline constexpr qsizetype kName = 1;  // char[21]
inline constexpr qsizetype kCode = 22;
inline constexpr int kNameChars = 20;
}  // namespace rolerec

namespace rightrec {
inline constexpr qsizetype kSize = 106;
inline constexpr qsizetype kChecked = 0;  // byte; in a request, non-zero = granted
inline constexpr qsizetype kCode = 1;
inline constexpr qsizetype kName = 5;  // char[101]
inline constexpr int kNameChars = 100;
}  // namespace rightrec

namespace rolerightrec {
inline constexpr qsizetype kSize = 130;
inline constexpr qsizetype kRoleCode = 0;
inline constexpr qsizetype kRoleName = 4;  // char[21]
inline constexpr qsizetype kRightCode = 25;
inline constexpr qsizetype kRightName = 29;  // char[101]
inline constexpr int kRoleNameChars = 20;
inline constexpr int kRightNameChars = 100;
}  // namespace rolerightrec

struct TRoleRec {
    uint8_t flag = 0;
    QString name;
    int32_t code = 0;
    bool operator==(const TRoleRec&) const = default;
};

struct TRightRec {
    uint8_t checked = 0;
    int32_t code = 0;
    QString name;
    bool operator==(const TRightRec&) const = default;
};

struct TRoleRightRec {
    int32_t roleCode = 0;
    QString roleName;
    int32_t rightCode = 0;
    QString rightName;
    bool operator==(const TRoleRightRec&) const = default;
};

// Writers put the record at `offset`, cutting long texts and growing the buffer
// with zeros; readers read fields past the end of the buffer as empty or zero.
void writeRoleRec(QByteArray& buf, qsizetype offset, const TRoleRec& rec);
TRoleRec readRoleRec(const QByteArray& buf, qsizetype offset);
void writeRightRec(QByteArray& buf, qsizetype offset, const TRightRec& rec);
TRightRec readRightRec(const QByteArray& buf, qsizetype offset);
void writeRoleRightRec(QByteArray& buf, qsizetype offset, const TRoleRightRec& rec);
TRoleRightRec readRoleRightRec(const QByteArray& buf, qsizetype offset);
