// Roles and rights: the role list (14), one role's rights (18), the right list
// (19), setting a role's rights (20), adding (22) and deleting (23) a role.

#include <QSqlDatabase>

#include "db/builtin_accounts.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/role_rights.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

namespace {

constexpr qsizetype kRoleNameAt = 51;
constexpr qsizetype kRoleCodeAt = 26;
constexpr qsizetype kItemCountAt = 34;
constexpr qsizetype kItemsAt = 38;

QString roleNameOf(const Request& rq) {
    return rq.text(kRoleNameAt, rolerec::kNameChars + 1);
}

}  // namespace

void SendRoleList(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    if (!open(rq, q, QStringLiteral("select * from roles order by name"))) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendRoleList, ds.RecordCount(), rolerec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        writeRoleRec(reply, replies::itemOffset(i, rolerec::kSize),
                     {0, field(q, "name"), ds.FieldByName(QStringLiteral("code")).AsInteger()});
    }
    rq.server.SendWhole(reply, rq.handle);
}

void SendRoleToRight(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    if (!open(rq, q,
              QStringLiteral("select * from roles a, rolelinkrights b, rights c where "
                             "a.code=:prmInt and c.code=b.coderight and a.code=b.coderole"),
              {{"prmInt", rq.i32(kRoleCodeAt)}})) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendRoleToRight, ds.RecordCount(), rolerightrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        writeRoleRightRec(
            reply, replies::itemOffset(i, rolerightrec::kSize),
            {ds.FieldByName(QStringLiteral("coderole")).AsInteger(), field(q, "name"),
             ds.FieldByName(QStringLiteral("coderight")).AsInteger(), field(q, "name_1")});
    }
    rq.server.SendWhole(reply, rq.handle);
}

void SendRightList(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    if (!open(rq, q, QStringLiteral("select * from rights"))) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendRightList, ds.RecordCount(), rightrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        writeRightRec(reply, replies::itemOffset(i, rightrec::kSize),
                      {0, ds.FieldByName(QStringLiteral("code")).AsInteger(), field(q, "name")});
    }
    rq.server.SendWhole(reply, rq.handle);
}

void SetRigths(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    ConsoleServer& server = rq.server;
    const int32_t roleCode = rq.i32(kRoleCodeAt);
    if (!open(rq, q, QStringLiteral("select name from roles where code=:prmInt"),
              {{"prmInt", roleCode}})) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        server.SendCode(errNoRole, rq.handle);
        return;
    }
    if (field(q, "name") == builtin::kAllRightsRole) {
        server.SendCode(errChangeAllRightsRole, rq.handle);
        return;
    }
    // The items must lie inside the message that carries them.
    const int32_t count = rq.i32(kItemCountAt);
    if (count < 0 || count > (rq.message.size() - kItemsAt) / rightrec::kSize) {
        server.SendCode(errUnknownRequest, rq.handle);
        return;
    }
    std::vector<TRightRec> items;
    items.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        items.push_back(readRightRec(rq.message, kItemsAt + qsizetype(i) * rightrec::kSize));
    }

    // The role's rights are replaced as a whole or not at all.
    QSqlDatabase conn = QSqlDatabase::database(db.connectionName, false);
    const bool inTransaction = conn.isOpen() && conn.transaction();
    auto fail = [&] {
        if (inTransaction) {
            conn.rollback();
        }
    };
    if (!exec(rq, q, QStringLiteral("delete from rolelinkrights where coderole=:prmInt"),
              {{"prmInt", roleCode}})) {
        return fail();
    }
    packet::Rights rights{};
    for (const TRightRec& item : items) {
        if (item.checked == 0) {
            continue;
        }
        if (item.code >= 1 && item.code <= kRightCount) {
            rights[item.code] = 1;
        }
        if (!exec(rq, q, QStringLiteral("insert into rolelinkrights values (:prmInt, :prmInt2)"),
                  {{"prmInt", roleCode}, {"prmInt2", item.code}})) {
            return fail();
        }
    }
    if (inTransaction && !conn.commit()) {
        conn.rollback();
        server.SendCode(errQuery, rq.handle);
        return;
    }
    server.SendMsg(replies::fixed(rqSetRigths), rq.handle);

    // Every console logged in with this role gets the new rights and notice -45.
    if (!openQuietly(q,
                     QStringLiteral("select login from users where rolecode in "
                                    "(select code from roles where code=:prmInt)"),
                     {{"prmInt", roleCode}})) {
        return;
    }
    QStringList logins;
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        logins << field(q, "login");
    }
    for (const QString& login : std::as_const(logins)) {
        replaceRightsOf(server, login, rights);
    }
}

void AddRole(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    const QString name = roleNameOf(rq);
    if (!open(rq, q, QStringLiteral("select * from roles where upper(name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        rq.server.SendCode(errRoleExists, rq.handle);
        return;
    }
    if (!exec(rq, q, QStringLiteral("insert into roles (name) values (:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    rq.server.SendMsg(replies::fixed(rqAddRole), rq.handle);
}

void DeleteRole(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    ConsoleServer& server = rq.server;
    const QString name = roleNameOf(rq);
    if (!open(rq, q, QStringLiteral("select * from roles where upper(name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        server.SendCode(errNoRole, rq.handle);
        return;
    }
    if (field(q, "name") == builtin::kAllRightsRole) {
        server.SendCode(errDeleteAllRightsRole, rq.handle);
        return;
    }
    if (!open(rq, q,
              QStringLiteral("select b.* from roles a, users b where a.code=b.rolecode and "
                             "upper(a.name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errRoleHasUsers, rq.handle);
        return;
    }
    if (!open(rq, q,
              QStringLiteral("select b.* from roles a, rolelinkrights b where a.code=b.coderole "
                             "and upper(a.name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errRoleHasRights, rq.handle);
        return;
    }
    if (!exec(rq, q, QStringLiteral("delete from roles where upper(name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return;
    }
    server.SendMsg(replies::fixed(rqDeleteRole), rq.handle);
}

}  // namespace users
