/*
 * Turns what the user typed on the settings page into the records sent to the service. Each value
 * is checked in a fixed order, and the first failure stops the work with one message in error.
 * Fields that need no check are filled first, so even a refused result carries them.
 */
#include "server_settings_values.h"

namespace serversettings {

ParamsResult serverParams(const QString& portText, bool handset, int flashTime) {
    ParamsResult r;
    bool ok = false;
    // toLongLong fails on empty text and on digits too long for a qlonglong, so both end in the
    // range message; 1000 and 65536 fail the range test itself.
    const qlonglong port = portText.trimmed().toLongLong(&ok);
    if (!ok || port < kLowestPort || port > kHighestPort) {
        r.error = QStringLiteral("Номер порта должен быть в диапазоне 1001 - 65535!");
        return r;
    }
    r.rec.port = static_cast<uint16_t>(port);
    r.rec.phoneHandsetOn = handset;
    r.rec.flashTime = flashTime;
    return r;
}

DBSourceResult dbSource(const DBSourceInput& in) {
    using namespace dbsourcerec;
    DBSourceResult r;
    r.rec.msSql = in.msSql;
    r.rec.winNtAuthorize = in.windowsAuth;
    // Seconds become milliseconds: 15 is stored as 15000.
    r.rec.connectTimeout = in.timeOutSeconds * 1000;

    const QString server = in.serverName.trimmed();
    // The server name is measured after trimming, but the database name below is measured before
    // it.
    if (server.size() > kServerChars) {
        r.error = QStringLiteral("Имя SQL сервера не должно превышать 100 символов!");
        return r;
    }
    if (in.msSql && server.isEmpty()) {
        r.error = QStringLiteral("Имя SQL сервера не должно быть пустым!");
        return r;
    }
    r.rec.serverName = server;

    const QString db = in.dbName.trimmed();
    // Measured as typed, so a leading space counts: one space and 50 letters is refused, although
    // the trimmed name has 50.
    if (in.dbName.size() > kDbChars) {
        r.error = QStringLiteral("Имя БД не должно превышать 50 символов!");
        return r;
    }
    // Empty names are refused only with msSql; local tables may leave them empty.
    if (in.msSql && db.isEmpty()) {
        r.error = QStringLiteral("Имя БД не должно быть пустым!");
        return r;
    }
    // The service takes only a plain name, as it goes into its statements.
    if (!db.isEmpty() && !isPlainDatabaseName(db)) {
        r.error = QStringLiteral(
            "Имя БД может содержать только латинские буквы, цифры и знак подчёркивания\r"
            "и не должно начинаться с цифры!");
        return r;
    }
    r.rec.dbName = db;

    if (!in.windowsAuth) {
        if (in.login.size() > kLoginChars) {
            r.error = QStringLiteral("Логин не должен превышать 20 символов!");
            return r;
        }
        // The length check counts the login as typed, the emptiness check the trimmed one. With
        // Windows authentication the login and password stay empty in the record.
        if (in.msSql && in.login.trimmed().isEmpty()) {
            r.error = QStringLiteral("Логин не должен быть пустым!");
            return r;
        }
        // An empty password keeps the one the service has: it never sends it.
        if (in.password.size() > kPasswordChars) {
            r.error = QStringLiteral("Пароль не должен превышать 20 символов!");
            return r;
        }
        r.rec.login = in.login.trimmed();
        r.rec.password = in.password.trimmed();
    }
    return r;
}

}  // namespace serversettings
