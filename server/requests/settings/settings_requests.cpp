/*
 * Serves the settings-file requests and the version request. Reads open the settings file, parse
 * named values and fill a fixed reply at offset 26. Writes build the full list of new values,
 * check through mayWrite that the file reads and that the start settings would accept those values
 * laid over the file, and only then write them. Every helper that fails has already logged and
 * answered the request, so a handler only returns. registerSettingsRequests binds each handler to
 * its code with the service captured by reference.
 */
#include "requests/settings/settings_requests.h"

#include "config/service_config.h"
#include "config/start_settings.h"
#include "host/secretary_service.h"
#include "log/service_log.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/settings_recs.h"
#include "text/cp1251.h"

namespace {

// kError is the log entry's kind; the other strings are the message and operation words that
// refuse puts into its log line.
const QString kError = QStringLiteral("Ошибка");
const QString kNoAccess = QStringLiteral("нельзя получить доступ к реестру");
const QString kCannotRead = QStringLiteral("Не могу прочитать данные из реестра");
const QString kCannotWrite = QStringLiteral("Ошибка записи данных в реестр");
const QString kReading = QStringLiteral("чтение");
const QString kWriting = QStringLiteral("запись");

// Every failure of the settings file is logged once, with the file, the operation and its
// reason, and answered -37.
void refuse(const Request& rq, const char* routine, const QString& message,
            const QString& operation, const QString& file, const QString& reason) {
    WriteLogMsg(kError, QString::fromLatin1(routine), QString(),
                QStringLiteral("%1 (%2 файла %3: %4)").arg(message, operation, file, reason));
    rq.server.SendCode(errRegistry, rq.handle);
}

// The settings file as settings; nothing, refused, when it cannot be read as settings.
std::optional<settingsfile::SettingsText> openSettings(const Request& rq,
                                                       const ServiceConfig& config,
                                                       const char* routine) {
    // On failure the caller gets nothing back after the request was already answered; it must
    // return without sending anything more.
    settingsfile::Problem problem;
    auto settings = config.settings(&problem);
    if (!settings) {
        refuse(rq, routine, kNoAccess, kReading, config.filePath(), problem.textRu);
    }
    return settings;
}

// Why the value `name`, which a reply needs, cannot be read.
QString unreadable(const settingsfile::SettingsText& settings, const QString& name) {
    // This tells a value that exists but did not parse apart from one the file lacks, so the log
    // names the real cause.
    return (settings.value(name) ? QStringLiteral("недопустимое значение \"%1\"")
                                 : QStringLiteral("нет значения \"%1\""))
        .arg(name);
}

// Whether the settings with `values` written over them are ones the next start takes:
// a value it would refuse is not written (logged, and answered as a malformed request).
bool nextStartTakes(const Request& rq, const settingsfile::SettingsText& settings,
                    const char* routine, const std::vector<ServiceConfig::Value>& values) {
    // New values take precedence over the file's. If a name repeats in `values`, the first entry
    // wins.
    const auto lookup = [&](const QString& name) -> std::optional<QString> {
        for (const ServiceConfig::Value& v : values) {
            if (v.name == name) {
                return v.text;
            }
        }
        return settings.value(name);
    };
    // Only whether a fault comes back matters; the parsed values are thrown away.
    startsettings::Values unused;
    // The fault may come from a new value or from one already in the file. Either way nothing is
    // written, and the request gets errUnknownRequest rather than -37.
    if (const auto fault = startsettings::read(lookup, &unused)) {
        WriteLogMsg(kError, QString::fromLatin1(routine), QString(), fault->logMessage());
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return false;
    }
    return true;
}

// Whether `values` may be written: the file reads as settings, and the next start takes
// them. The request is answered when not.
bool mayWrite(const Request& rq, const ServiceConfig& config, const char* routine,
              const std::vector<ServiceConfig::Value>& values) {
    // The start check runs only when the file has opened. Each path answers at most once.
    const auto settings = openSettings(rq, config, routine);
    return settings && nextStartTakes(rq, *settings, routine, values);
}

// Writes `values`; false, with the request answered -37, when the write fails.
bool write(const Request& rq, ServiceConfig& config, const char* routine,
           const std::vector<ServiceConfig::Value>& values) {
    // The write's own error text becomes the reason in the log line.
    if (const wholefile::Result written = config.writeValues(values); !written) {
        refuse(rq, routine, kCannotWrite, kWriting, config.filePath(), written.error);
        return false;
    }
    return true;
}

void sendDBSource(const Request& rq, SecretaryService& service) {
    const ServiceConfig& cfg = service.config();
    const auto settings = openSettings(rq, cfg, "SendDBSource");
    if (!settings) {
        return;
    }
    const QString winNtName = QStringLiteral("Win_NT_Authorize");
    const QString msSqlName = QStringLiteral("MS_SQL");
    const QString timeoutName = QStringLiteral("ADO_Connect_TimeOut");
    // A missing value becomes an empty string, so it fails parsing below just like a bad value
    // does; unreadable then tells the two apart.
    const auto text = [&settings](const QString& name) {
        return settings->value(name).value_or(QString());
    };
    const auto winNt = ServiceConfig::parseBool(text(winNtName));
    const auto msSql = ServiceConfig::parseBool(text(msSqlName));
    const auto timeout = ServiceConfig::parseInt(text(timeoutName));
    if (!winNt || !msSql || !timeout) {
        // Only the first failing name is reported, checked in the order Win_NT_Authorize, MS_SQL,
        // ADO_Connect_TimeOut.
        const QString& failed = !winNt ? winNtName : !msSql ? msSqlName : timeoutName;
        refuse(rq, "SendDBSource", kCannotRead, kReading, cfg.filePath(),
               unreadable(*settings, failed));
        return;
    }
    TDBSourceRec r;
    // inUseMsSql comes from the running service and msSql from the file, so the reply can show the
    // two differing.
    r.inUseMsSql = service.msSql();
    r.msSql = *msSql;
    r.winNtAuthorize = *winNt;
    r.serverName = text(QStringLiteral("ADO_Server_SQL_Name"));
    r.dbName = text(QStringLiteral("ADO_SQL_DB_Name"));
    r.login = text(QStringLiteral("ADO_Login"));
    // The stored password never leaves the service; an empty one in request 49
    // keeps it.
    r.connectTimeout = *timeout;
    QByteArray reply = replies::fixed(rqSendDBSource);
    // The record sits at offset 26 of the reply, the same offset setDBSource reads it from.
    writeDBSourceRec(reply, 26, r);
    rq.server.SendMsg(reply, rq.handle);
}

void setDBSource(const Request& rq, SecretaryService& service) {
    const TDBSourceRec r = readDBSourceRec(rq.message, 26);
    // A non-empty database name must be a plain name or the request is refused as malformed; an
    // empty name goes on to the start check.
    if (!r.dbName.isEmpty() && !isPlainDatabaseName(r.dbName)) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    using Value = ServiceConfig::Value;
    std::vector<Value> values{{QStringLiteral("ADO_Login"), r.login}};
    // With no password sent, ADO_Password is left out, so the check sees the stored password and
    // the file keeps it.
    if (!r.password.isEmpty()) {
        values.push_back({QStringLiteral("ADO_Password"), r.password});
    }
    values.push_back({QStringLiteral("ADO_Server_SQL_Name"), r.serverName});
    values.push_back({QStringLiteral("ADO_SQL_DB_Name"), r.dbName});
    values.push_back(Value::ofBool(QStringLiteral("MS_SQL"), r.msSql));
    values.push_back(Value::ofBool(QStringLiteral("Win_NT_Authorize"), r.winNtAuthorize));
    values.push_back(Value::ofInt(QStringLiteral("ADO_Connect_TimeOut"), r.connectTimeout));
    // Nothing is written unless the whole set passes the check. A write failure is answered inside
    // write.
    if (mayWrite(rq, service.config(), "SetDBSource", values) &&
        write(rq, service.config(), "SetDBSource", values)) {
        rq.server.SendMsg(replies::fixed(rqSetDBSource), rq.handle);
    }
}

void sendServerParams(const Request& rq, SecretaryService& service) {
    const ServiceConfig& cfg = service.config();
    const auto settings = openSettings(rq, cfg, "SendServerParams");
    if (!settings) {
        return;
    }
    const QString portName = QStringLiteral("TCP_IP_PORT");
    const auto port = ServiceConfig::parseInt(settings->value(portName).value_or(QString()));
    // The range check lets the uint16_t cast below keep the value whole: 70000 is refused here
    // instead of wrapping to 4464.
    if (!port || *port < 0 || *port > 65535) {
        refuse(rq, "SendServerParams", kCannotRead, kReading, cfg.filePath(),
               unreadable(*settings, portName));
        return;
    }
    QByteArray reply = replies::fixed(rqSendServerParams);
    writeServerParamsRec(
        reply, 26, {static_cast<uint16_t>(*port), service.phoneHandsetOn(), service.flashTime()});
    rq.server.SendMsg(reply, rq.handle);
}

void setServerParams(const Request& rq, SecretaryService& service) {
    const TServerParamsRec r = readServerParamsRec(rq.message, 26);
    using Value = ServiceConfig::Value;
    const std::vector<Value> values = {
        Value::ofBool(QStringLiteral("PhoneHandsetOn"), r.phoneHandsetOn),
        Value::ofInt(QStringLiteral("FlashTime"), r.flashTime),
        Value::ofInt(QStringLiteral("TCP_IP_PORT"), r.port)};
    // A refused check changes neither the file nor the running service.
    if (!mayWrite(rq, service.config(), "SetServerParams", values)) {
        return;
    }
    // The running service takes handset and flash time at once, for channels started from
    // now on, even when the file cannot be written.
    service.setPhoneHandsetOn(r.phoneHandsetOn);
    service.setFlashTime(r.flashTime);
    // The port takes effect only through the file. If the write fails, the answer is -37 even
    // though handset and flash time already apply.
    if (write(rq, service.config(), "SetServerParams", values)) {
        rq.server.SendMsg(replies::fixed(rqSetServerParams), rq.handle);
    }
}

void sendServerVer(const Request& rq) {
    // The full version, not the short form, is sent cp1251-encoded.
    rq.server.SendWhole(replies::counted(rqSendServerVer, cp1251::encode(GetMyVersion()), true),
                        rq.handle);
}

}  // namespace

QString GetMyVersion(bool shortForm) {
    // The version is split at dots. The short form keeps the first two parts, so a.b.c.d becomes
    // a.b; a version with fewer parts keeps what it has.
    const QStringList parts = QStringLiteral(SECRETARY_VERSION).split(QLatin1Char('.'));
    return shortForm ? parts.mid(0, 2).join(QLatin1Char('.')) : parts.join(QLatin1Char('.'));
}

void registerSettingsRequests(RequestTable& table, SecretaryService& service) {
    table.add(rqSendDBSource, [&service](const Request& rq) { sendDBSource(rq, service); });
    table.add(rqSetDBSource, [&service](const Request& rq) { setDBSource(rq, service); });
    table.add(rqSendServerParams, [&service](const Request& rq) { sendServerParams(rq, service); });
    table.add(rqSetServerParams, [&service](const Request& rq) { setServerParams(rq, service); });
    // The version handler needs no service and captures nothing.
    table.add(rqSendServerVer, [](const Request& rq) { sendServerVer(rq); });
}
