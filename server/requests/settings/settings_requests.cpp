#include "requests/settings/settings_requests.h"

#include "config/start_settings.h"
#include "host/secretary_service.h"
#include "log/service_log.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "records/settings_recs.h"
#include "text/cp1251.h"

namespace {

const QString kError = QStringLiteral("Ошибка");
const QString kNoAccess = QStringLiteral("нельзя получить доступ к реестру");
const QString kCannotRead = QStringLiteral("Не могу прочитать данные из реестра");
const QString kCannotWrite = QStringLiteral("Ошибка записи данных в реестр");

// The configuration file must exist to be read; a folder that cannot be written
// makes the writes fail, each logged once and answered -37.
void refuse(const Request& rq, const char* routine, const QString& message) {
    WriteLogMsg(kError, QString::fromLatin1(routine), QString(), message);
    rq.server.SendCode(errRegistry, rq.handle);
}

// Whether the settings with `values` written over them are ones the next start takes:
// a value it would refuse is not written (logged, and answered as a malformed request).
bool nextStartTakes(const Request& rq, const ServiceConfig& config, const char* routine,
                    const std::vector<ServiceConfig::Value>& values) {
    const auto lookup = [&](const QString& name) -> std::optional<QString> {
        for (const ServiceConfig::Value& v : values) {
            if (v.name == name) {
                return v.text;
            }
        }
        return config.readString(name);
    };
    startsettings::Values unused;
    if (const auto fault = startsettings::read(lookup, &unused)) {
        WriteLogMsg(kError, QString::fromLatin1(routine), QString(), fault->logMessage());
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return false;
    }
    return true;
}

void sendDBSource(const Request& rq, SecretaryService& service) {
    ServiceConfig& cfg = service.config();
    if (!cfg.exists()) {
        refuse(rq, "SendDBSource", kNoAccess);
        return;
    }
    const auto winNt = cfg.readBool(QStringLiteral("Win_NT_Authorize"));
    const auto msSql = cfg.readBool(QStringLiteral("MS_SQL"));
    const auto timeout = cfg.readInt(QStringLiteral("ADO_Connect_TimeOut"));
    if (!winNt || !msSql || !timeout) {
        refuse(rq, "SendDBSource", kCannotRead);
        return;
    }
    TDBSourceRec r;
    r.inUseMsSql = service.msSql();
    r.msSql = *msSql;
    r.winNtAuthorize = *winNt;
    r.serverName = cfg.readString(QStringLiteral("ADO_Server_SQL_Name")).value_or(QString());
    r.dbName = cfg.readString(QStringLiteral("ADO_SQL_DB_Name")).value_or(QString());
    r.login = cfg.readString(QStringLiteral("ADO_Login")).value_or(QString());
    // The stored password never leaves the service; an empty one in request 49
    // keeps it.
    r.connectTimeout = *timeout;
    QByteArray reply = replies::fixed(rqSendDBSource);
    writeDBSourceRec(reply, 26, r);
    rq.server.SendMsg(reply, rq.handle);
}

void setDBSource(const Request& rq, SecretaryService& service) {
    const TDBSourceRec r = readDBSourceRec(rq.message, 26);
    if (!r.dbName.isEmpty() && !isPlainDatabaseName(r.dbName)) {
        rq.server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    std::vector<ServiceConfig::Value> values{{QStringLiteral("ADO_Login"), r.login}};
    if (!r.password.isEmpty()) {
        values.push_back({QStringLiteral("ADO_Password"), r.password});
    }
    values.push_back({QStringLiteral("ADO_Server_SQL_Name"), r.serverName});
    values.push_back({QStringLiteral("ADO_SQL_DB_Name"), r.dbName});
    values.push_back({QStringLiteral("MS_SQL"), ServiceConfig::boolText(r.msSql)});
    values.push_back(
        {QStringLiteral("Win_NT_Authorize"), ServiceConfig::boolText(r.winNtAuthorize)});
    values.push_back({QStringLiteral("ADO_Connect_TimeOut"), QString::number(r.connectTimeout)});
    if (!nextStartTakes(rq, service.config(), "SetDBSource", values)) {
        return;
    }
    if (!service.config().writeValues(values)) {
        refuse(rq, "SetDBSource", kCannotWrite);
        return;
    }
    rq.server.SendMsg(replies::fixed(rqSetDBSource), rq.handle);
}

void sendServerParams(const Request& rq, SecretaryService& service) {
    ServiceConfig& cfg = service.config();
    if (!cfg.exists()) {
        refuse(rq, "SendServerParams", kNoAccess);
        return;
    }
    const auto port = cfg.readInt(QStringLiteral("TCP_IP_PORT"));
    if (!port || *port < 0 || *port > 65535) {
        refuse(rq, "SendServerParams", kCannotRead);
        return;
    }
    QByteArray reply = replies::fixed(rqSendServerParams);
    writeServerParamsRec(
        reply, 26, {static_cast<uint16_t>(*port), service.phoneHandsetOn(), service.flashTime()});
    rq.server.SendMsg(reply, rq.handle);
}

void setServerParams(const Request& rq, SecretaryService& service) {
    const TServerParamsRec r = readServerParamsRec(rq.message, 26);
    const std::vector<ServiceConfig::Value> values = {
        {QStringLiteral("PhoneHandsetOn"), ServiceConfig::boolText(r.phoneHandsetOn)},
        {QStringLiteral("FlashTime"), QString::number(r.flashTime)},
        {QStringLiteral("TCP_IP_PORT"), QString::number(r.port)}};
    if (!nextStartTakes(rq, service.config(), "SetServerParams", values)) {
        return;
    }
    // The running service takes handset and flash time at once, for channels
    // started from now on, even when the file cannot be written.
    service.setPhoneHandsetOn(r.phoneHandsetOn);
    service.setFlashTime(r.flashTime);
    if (!service.config().writeValues(values)) {
        refuse(rq, "SetServerParams", kCannotWrite);
        return;
    }
    rq.server.SendMsg(replies::fixed(rqSetServerParams), rq.handle);
}

void sendServerVer(const Request& rq) {
    rq.server.SendWhole(replies::counted(rqSendServerVer, cp1251::encode(GetMyVersion()), true),
                        rq.handle);
}

}  // namespace

QString GetMyVersion(bool shortForm) {
    const QStringList parts = QStringLiteral(SECRETARY_VERSION).split(QLatin1Char('.'));
    return shortForm ? parts.mid(0, 2).join(QLatin1Char('.')) : parts.join(QLatin1Char('.'));
}

void registerSettingsRequests(RequestTable& table, SecretaryService& service) {
    table.add(rqSendDBSource, [&service](const Request& rq) { sendDBSource(rq, service); });
    table.add(rqSetDBSource, [&service](const Request& rq) { setDBSource(rq, service); });
    table.add(rqSendServerParams, [&service](const Request& rq) { sendServerParams(rq, service); });
    table.add(rqSetServerParams, [&service](const Request& rq) { setServerParams(rq, service); });
    table.add(rqSendServerVer, [](const Request& rq) { sendServerVer(rq); });
}
