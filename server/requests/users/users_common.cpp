#include "requests/users/users_common.h"

#include "protocol/console_server.h"
#include "wire/codes.h"

namespace users {

namespace {

void prepare(TMyQuery& q, const QString& sql, Params params) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
    for (const auto& [name, value] : params) {
        q.ParamByName(QString::fromLatin1(name)).SetValue(value);
    }
}

}  // namespace

bool run(const Request& rq, TMyQuery& q, const QString& sql, Params params, bool withResult) {
    prepare(q, sql, params);
    const bool ok = withResult ? q.Open() : q.ExecSQL();
    if (!ok) {
        rq.server.SendCode(errQuery, rq.handle);
    }
    return ok;
}

bool openQuietly(TMyQuery& q, const QString& sql, Params params) {
    prepare(q, sql, params);
    return q.Open();
}

packet::Rights rightsFromRows(TMyQuery& q) {
    packet::Rights rights{};
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        const int code = ds.FieldByName(QStringLiteral("coderight")).AsInteger();
        if (code >= 1 && code <= kRightCount) {
            rights[code] = 1;
        }
    }
    return rights;
}

void replaceRightsOf(ConsoleServer& server, const QString& login, const packet::Rights& rights) {
    const QString wanted = login.trimmed();
    for (TClientRec& c : server.clients()) {
        if (!c.Login.isEmpty() && c.Login.trimmed() == wanted) {
            c.Rights = rights;
            server.SendCode(ntfRightsChanged, c.SocketHandle);
        }
    }
}

QString field(TMyQuery& q, const char* name) {
    return q.DataSet().FieldByName(QString::fromLatin1(name)).AsString().trimmed();
}

bool digitsOnly(const QString& text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

}  // namespace users
