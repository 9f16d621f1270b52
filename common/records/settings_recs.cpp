/*
 * Packs and unpacks the database-source and server-parameter records at a given offset, and checks
 * a database name against a fixed identifier pattern.
 */
#include "records/settings_recs.h"

#include <QRegularExpression>

#include "text/fixed_text.h"
#include "wire/byte_io.h"

void writeDBSourceRec(QByteArray& buf, qsizetype o, const TDBSourceRec& r) {
    using namespace dbsourcerec;
    // Grows the buffer with zeros to o + 201 before any field is put.
    if (buf.size() < o + kSize) {
        buf.append(QByteArray(o + kSize - buf.size(), '\0'));
    }
    // Booleans go out as 1 or 0; the reader treats any non-zero byte as true.
    wire::putU8(buf, o + kInUse, r.inUseMsSql ? 1 : 0);
    wire::putU8(buf, o + kMsSql, r.msSql ? 1 : 0);
    wire::putU8(buf, o + kWinNtAuth, r.winNtAuthorize ? 1 : 0);
    fixedtext::write(buf, o + kServerName, kServerChars, r.serverName);
    fixedtext::write(buf, o + kDbName, kDbChars, r.dbName);
    fixedtext::write(buf, o + kLogin, kLoginChars, r.login);
    fixedtext::write(buf, o + kPassword, kPasswordChars, r.password);
    wire::putI32(buf, o + kTimeout, r.connectTimeout);
}

TDBSourceRec readDBSourceRec(const QByteArray& buf, qsizetype o) {
    using namespace dbsourcerec;
    TDBSourceRec r;
    r.inUseMsSql = wire::getU8(buf, o + kInUse) != 0;
    r.msSql = wire::getU8(buf, o + kMsSql) != 0;
    r.winNtAuthorize = wire::getU8(buf, o + kWinNtAuth) != 0;
    r.serverName = fixedtext::read(buf, o + kServerName, kServerChars + 1);
    r.dbName = fixedtext::read(buf, o + kDbName, kDbChars + 1);
    r.login = fixedtext::read(buf, o + kLogin, kLoginChars + 1);
    r.password = fixedtext::read(buf, o + kPassword, kPasswordChars + 1);
    r.connectTimeout = wire::getI32(buf, o + kTimeout);
    return r;
}

// Puts the three fields without growing the buffer. The test writes into a 277-byte message, which
// already spans o + 7.
void writeServerParamsRec(QByteArray& buf, qsizetype o, const TServerParamsRec& r) {
    using namespace serverparamsrec;
    wire::put<uint16_t>(buf, o + kPort, r.port);
    wire::putU8(buf, o + kHandset, r.phoneHandsetOn ? 1 : 0);
    wire::putI32(buf, o + kFlashTime, r.flashTime);
}

TServerParamsRec readServerParamsRec(const QByteArray& buf, qsizetype o) {
    using namespace serverparamsrec;
    TServerParamsRec r;
    r.port = wire::get<uint16_t>(buf, o + kPort);
    r.phoneHandsetOn = wire::getU8(buf, o + kHandset) != 0;
    r.flashTime = wire::getI32(buf, o + kFlashTime);
    return r;
}

bool isPlainDatabaseName(const QString& name) {
    // The pattern is built once, on the first call. It takes one letter or underscore, then up to
    // 49 letters, digits or underscores, so 1 to 50 characters. "Secretary" passes, while "1db",
    // an empty name or a name with a space fails.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,49}$"));
    return re.match(name).hasMatch();
}
