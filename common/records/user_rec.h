#pragma once
// TUserRec: one user as sent between service and console (251 bytes, packed,
// little-endian). Body of the login, mailbox-check, change, add and delete
// requests, of the login reply and the item of the user list.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace userrec {
inline constexpr qsizetype kSize = 251;
// Field offsets inside the record; in a message the record starts at 26.
inline constexpr qsizetype kCode = 0;
inline constexpr qsizetype kLogin = 4;      // char[21]
inline constexpr qsizetype kRoleName = 25;  // char[21]
inline constexpr qsizetype kRoleCode = 46;
inline constexpr qsizetype kPassword = 50;       // char[21]
inline constexpr qsizetype kSurname = 71;        // char[31]
inline constexpr qsizetype kFirstName = 102;     // char[31]
inline constexpr qsizetype kPatronymic = 133;    // char[31]
inline constexpr qsizetype kNotice = 164;        // char[51]
inline constexpr qsizetype kActive = 215;        // Boolean
inline constexpr qsizetype kMaxLength = 216;     // double, TDateTime holding a time of day
inline constexpr qsizetype kMailNo = 224;        // char[6]
inline constexpr qsizetype kMailPassword = 230;  // char[21]

// Most characters each text field holds (its size less the NUL).
inline constexpr int kLoginChars = 20;
inline constexpr int kRoleNameChars = 20;
inline constexpr int kPasswordChars = 20;
inline constexpr int kNameChars = 30;
inline constexpr int kNoticeChars = 50;
inline constexpr int kMailNoChars = 5;
inline constexpr int kMailPasswordChars = 20;
}  // namespace userrec

struct TUserRec {
    int32_t code = 0;
    QString login;
    QString roleName;
    int32_t roleCode = 0;
    QString password;
    QString surname;
    QString firstName;
    QString patronymic;
    QString notice;
    bool active = false;
    double maxLength = 0.0;
    QString mailNo;
    QString mailPassword;

    bool operator==(const TUserRec&) const = default;
};

// Writes the record at `offset`; texts longer than their field are cut, the
// buffer grows with zeros when needed.
void writeUserRec(QByteArray& buf, qsizetype offset, const TUserRec& rec);

// A user whose texts are borrowed (a database row being read, say): written exactly
// as the TUserRec with the same values.
struct TUserView {
    int32_t code = 0;
    QStringView login;
    QStringView roleName;
    int32_t roleCode = 0;
    QStringView password;
    QStringView surname;
    QStringView firstName;
    QStringView patronymic;
    QStringView notice;
    bool active = false;
    double maxLength = 0.0;
    QStringView mailNo;
    QStringView mailPassword;
};

// Writes the record into the kSize bytes at `item`; bytes after each text's NUL are
// left as they were (zero in a new reply).
void writeUserRec(char* item, const TUserView& rec);
// Reads the record at `offset`; fields past the end of `buf` read as empty or zero.
TUserRec readUserRec(const QByteArray& buf, qsizetype offset);
