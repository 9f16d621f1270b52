#pragma once
// The service settings records: TDBSourceRec (201 bytes) and TServerParamsRec
// (7 bytes), each the body at offset 26 of its request and reply.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace dbsourcerec {
inline constexpr qsizetype kSize = 201;
inline constexpr qsizetype kInUse = 0;
inline constexpr qsizetype kMsSql = 1;
inline constexpr qsizetype kWinNtAuth = 2;
inline constexpr qsizetype kServerName = 3;  // char[101]
inline constexpr qsizetype kDbName = 104;    // char[51]
inline constexpr qsizetype kLogin = 155;     // char[21]
inline constexpr qsizetype kPassword = 176;  // char[21]
inline constexpr qsizetype kTimeout = 197;

inline constexpr int kServerChars = 100;
inline constexpr int kDbChars = 50;
inline constexpr int kLoginChars = 20;
inline constexpr int kPasswordChars = 20;
}  // namespace dbsourcerec

struct TDBSourceRec {
    bool inUseMsSql = false;  // the running database mode (reply only)
    bool msSql = false;
    bool winNtAuthorize = false;
    QString serverName;
    QString dbName;
    QString login;
    QString password;
    int32_t connectTimeout = 0;

    bool operator==(const TDBSourceRec&) const = default;
};

void writeDBSourceRec(QByteArray& buf, qsizetype offset, const TDBSourceRec& rec);
TDBSourceRec readDBSourceRec(const QByteArray& buf, qsizetype offset);

// A database name the service accepts: a plain identifier (Latin letters, digits
// and "_", not beginning with a digit) of at most 50 characters, as it goes into
// the statements that create and open the database.
bool isPlainDatabaseName(const QString& name);

namespace serverparamsrec {
inline constexpr qsizetype kSize = 7;
inline constexpr qsizetype kPort = 0;  // uint16
inline constexpr qsizetype kHandset = 2;
inline constexpr qsizetype kFlashTime = 3;
}  // namespace serverparamsrec

struct TServerParamsRec {
    uint16_t port = 0;
    bool phoneHandsetOn = false;
    int32_t flashTime = 0;

    bool operator==(const TServerParamsRec&) const = default;
};

void writeServerParamsRec(QByteArray& buf, qsizetype offset, const TServerParamsRec& rec);
TServerParamsRec readServerParamsRec(const QByteArray& buf, qsizetype offset);
