/*
 * Runs SQL through a test service's own query object on the service thread, by way of
 * TestService::call. Each helper prepares that single query again and then executes or opens it,
 * so results never carry over from one call to the next.
 */
#include "harness/service_sql.h"

#include "db/my_query.h"
#include "harness/server_thread.h"
#include "host/secretary_service.h"

namespace harness {

namespace {

TMyQuery& prepared(SecretaryService& s, const QString& sql, const Bind& bind) {
    // Every call reuses the service's one query; closing and clearing it drops the previous
    // statement and result set.
    TMyQuery& q = s.MyQuery();
    q.Close();
    q.ClearSQL();
    q.AddSQL(sql);
    if (bind) {
        // Binding runs after the SQL is added, so the named parameters already exist.
        bind(q);
    }
    return q;
}

}  // namespace

bool execSql(TestService& service, const QString& sql, const Bind& bind) {
    bool ok = false;
    service.call([&](SecretaryService& s) { ok = prepared(s, sql, bind).ExecSQL(); });
    return ok;
}

QStringList selectRows(TestService& service, const QString& sql, const Bind& bind, bool* ok) {
    QStringList out;
    service.call([&](SecretaryService& s) {
        TMyQuery& q = prepared(s, sql, bind);
        const bool opened = q.Open();
        if (ok) {
            *ok = opened;
        }
        // Checking `opened` in the condition makes a failed select return no rows.
        for (TMyDataSet& ds = q.DataSet(); opened && !ds.Eof(); ds.Next()) {
            QStringList f;
            for (int i = 0; i < ds.FieldCount(); ++i) {
                f << ds.FieldByName(ds.FieldName(i)).AsString().trimmed();
            }
            out << f.join(QLatin1Char('|'));
        }
    });
    return out;
}

int addProgramRow(TestService& service, const QString& name, const QByteArray& commands) {
    execSql(service,
            QStringLiteral("insert into programs (name, commands) values (:prmStr, :prmVarBytes)"),
            [&](TMyQuery& q) {
                q.ParamByName(QStringLiteral("prmStr")).SetValue(name);
                q.ParamByName(QStringLiteral("prmVarBytes")).LoadFromStream(commands);
            });
    // When no row matches, value(0) is an empty string and toInt() gives 0.
    return selectRows(service, QStringLiteral("select code from programs where name=:prmStr"),
                      [&](TMyQuery& q) { q.ParamByName(QStringLiteral("prmStr")).SetValue(name); })
        .value(0)
        .toInt();
}

}  // namespace harness
