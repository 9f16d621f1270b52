#include "requests/programs/programs_common.h"

#include "db/service_database.h"
#include "host/secretary_service.h"
#include "protocol/console_server.h"
#include "requests/programs/running_program.h"
#include "wire/codes.h"

namespace programs {

TMyQuery& Context::query() const {
    return service_.MyQuery();
}

QString Context::connectionName() const {
    ServiceDatabase& db = service_.database();
    return db.isMsSql() ? db.adoConnectionName() : db.localConnectionName();
}

QString Context::audioDir() const {
    return service_.audioDir();
}

namespace {

void prepare(TMyQuery& q, const QString& sql, Params params) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
    for (const auto& [name, value] : params) {
        q.ParamByName(QString::fromLatin1(name)).SetValue(value);
    }
}

bool finish(const Request& rq, bool ok) {
    if (!ok) {
        answer(rq, errQuery);
    }
    return ok;
}

}  // namespace

bool open(const Request& rq, TMyQuery& q, const QString& sql, Params params) {
    prepare(q, sql, params);
    return finish(rq, q.Open());
}

bool exec(const Request& rq, TMyQuery& q, const QString& sql, Params params) {
    prepare(q, sql, params);
    return finish(rq, q.ExecSQL());
}

bool execWithBytes(const Request& rq, TMyQuery& q, const QString& sql, Params params,
                   const QByteArray& bytes) {
    prepare(q, sql, params);
    q.ParamByName(QStringLiteral("prmVarBytes")).LoadFromStream(bytes);
    return finish(rq, q.ExecSQL());
}

bool lookUp(const Request& rq, TMyQuery& q, const QString& sql, int32_t code, int32_t missing) {
    if (!open(rq, q, sql, {{"prmInt", code}})) {
        return false;
    }
    if (q.DataSet().IsEmpty()) {
        answer(rq, missing);
        return false;
    }
    return true;
}

bool notRunning(const Request& rq, TMyQuery& q, int32_t programCode) {
    const std::optional<bool> running = programRunning(q, programCode);
    if (!running || *running) {
        answer(rq, running ? errProgramRunning : errQuery);
        return false;
    }
    return true;
}

void answer(const Request& rq, int32_t code) {
    rq.server.SendCode(code, rq.handle);
}

QString field(TMyQuery& q, const char* name) {
    return q.DataSet().FieldByName(QString::fromLatin1(name)).AsString().trimmed();
}

}  // namespace programs
