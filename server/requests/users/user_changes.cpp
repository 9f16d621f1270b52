// The user list (13) and the requests that change users: change (15), add (16)
// and delete (24).

#include "db/builtin_accounts.h"
#include "db/password_hash.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

namespace {

// A mailbox number that is empty means "no mailbox" and is stored as null, so
// that any number of users without a mailbox pass the uniqueness checks.
QVariant storedMailNo(const QString& mailNo) {
    return mailNo.isEmpty() ? QVariant() : QVariant(mailNo);
}

// Looks up a role's name by its code. Answers -35 on a failed statement and -20
// for a code that names no role; returns false in both cases.
bool roleExists(const Request& rq, TMyQuery& q, int32_t roleCode, QString* name) {
    if (!open(rq, q, QStringLiteral("select name from roles where code=:prmInt"),
              {{"prmInt", roleCode}})) {
        return false;
    }
    if (q.DataSet().IsEmpty()) {
        rq.server.SendCode(errNoRole, rq.handle);
        return false;
    }
    *name = field(q, "name");
    return true;
}

// The stored form of a mailbox password: a salted hash, or empty for none.
QString storedMailPassword(const QString& password) {
    return password.isEmpty() ? QString() : hashPassword(password);
}

}  // namespace

void SendUserList(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    if (!open(rq, q,
              QStringLiteral("select a.*, b.name from users a, roles b where a.rolecode=b.code"))) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    QByteArray reply = replies::list(rqSendUserList, ds.RecordCount(), userrec::kSize);
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        // Role code stays 0, and the password fields stay empty.
        TUserRec u;
        u.code = ds.FieldByName(QStringLiteral("code")).AsInteger();
        u.login = field(q, "login");
        u.roleName = field(q, "name");
        u.surname = field(q, "fam");
        u.firstName = field(q, "im");
        u.patronymic = field(q, "ot");
        u.notice = field(q, "notice");
        u.active = ds.FieldByName(QStringLiteral("active")).AsBoolean();
        u.maxLength = ds.FieldByName(QStringLiteral("maxlength")).AsTDateTime();
        u.mailNo = field(q, "mailno");
        writeUserRec(reply, replies::itemOffset(i, userrec::kSize), u);
    }
    rq.server.SendWhole(reply, rq.handle);
}

void ChangeUser(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    ConsoleServer& server = rq.server;
    const int index = server.FindClient(rq.handle);
    if (index < 0) {
        return;
    }
    TUserRec req = readUserRec(rq.message, packet::kOffBody);
    const QString login = req.login.toUpper();
    const bool fullRights = server.clients()[index].holds(4);
    // With right 5 alone a user changes only his own record.
    if (!fullRights && server.clients()[index].Login != login) {
        server.SendCode(errUserProtected, rq.handle);
        return;
    }

    if (!open(rq, q, QStringLiteral("select * from users where upper(login)=:prmStr"),
              {{"prmStr", login}})) {
        return;
    }
    TMyDataSet& ds = q.DataSet();
    if (ds.IsEmpty()) {
        server.SendCode(errBadLogin, rq.handle);
        return;
    }
    const bool superuser = field(q, "login") == builtin::kSuperuserLogin;
    const int32_t storedRole = ds.FieldByName(QStringLiteral("rolecode")).AsInteger();
    if (!fullRights) {
        // His role, active flag, longest message and mailbox number are not his to change.
        req.roleCode = storedRole;
        req.active = ds.FieldByName(QStringLiteral("active")).AsBoolean();
        req.maxLength = ds.FieldByName(QStringLiteral("maxlength")).AsTDateTime();
        req.mailNo = field(q, "mailno");
    }
    if (superuser && (req.login != builtin::kSuperuserLogin ||
                      req.roleName != builtin::kAllRightsRole || !req.active)) {
        server.SendCode(errUserProtected, rq.handle);
        return;
    }
    if (!req.active) {
        for (const TClientRec& c : server.clients()) {
            if (c.Login == login) {
                server.SendCode(errUserProtected, rq.handle);
                return;
            }
        }
    }

    const QString mailNo = req.mailNo.toUpper();
    if (!digitsOnly(mailNo)) {
        server.SendCode(errBadMailNo, rq.handle);
        return;
    }
    if (!open(
            rq, q,
            QStringLiteral("select mailno from users where mailno = :prmStr and login <> :prmStr2"),
            {{"prmStr", mailNo}, {"prmStr2", login}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errMailNoExists, rq.handle);
        return;
    }
    if (!digitsOnly(req.mailPassword)) {
        server.SendCode(errBadMailPassword, rq.handle);
        return;
    }
    QString roleName;
    if (!roleExists(rq, q, req.roleCode, &roleName)) {
        return;
    }
    // The superuser keeps the role that holds all rights, whatever name was sent.
    if (superuser && roleName != builtin::kAllRightsRole) {
        server.SendCode(errUserProtected, rq.handle);
        return;
    }

    // An empty password keeps the stored one.
    QString sql = QStringLiteral("update users set ");
    if (!req.password.isEmpty()) {
        sql += QStringLiteral("parole=:prmStr, ");
    }
    if (!req.mailPassword.isEmpty()) {
        sql += QStringLiteral("mailpassword=:prmStr8, ");
    }
    sql += QStringLiteral(
        "fam=:prmStr2, im=:prmStr3, ot=:prmStr4, notice=:prmStr5, \"active\"=:prmBool, "
        "rolecode=:prmInt, maxlength=:prmDateTime1, mailno=:prmStr7 where login=:prmStr6");
    const QString parole = req.password.isEmpty() ? QString() : hashPassword(req.password);
    const QString mailPassword = storedMailPassword(req.mailPassword);
    if ((!req.password.isEmpty() && parole.isEmpty()) ||
        (!req.mailPassword.isEmpty() && mailPassword.isEmpty())) {
        server.SendCode(errQuery, rq.handle);
        return;
    }
    if (!exec(rq, q, sql,
              {{"prmStr", parole},
               {"prmStr2", req.surname},
               {"prmStr3", req.firstName},
               {"prmStr4", req.patronymic},
               {"prmStr5", req.notice},
               {"prmBool", req.active},
               {"prmInt", req.roleCode},
               {"prmDateTime1", req.maxLength},
               {"prmStr6", login},
               {"prmStr7", storedMailNo(mailNo)},
               {"prmStr8", mailPassword}})) {
        return;
    }
    server.SendMsg(replies::fixed(rqChangeUser), rq.handle);

    // A new role: every console of this user gets the role's rights and notice -45.
    if (req.roleCode != storedRole) {
        if (!openQuietly(
                q, QStringLiteral("select coderight from rolelinkrights where coderole = :prmInt"),
                {{"prmInt", req.roleCode}})) {
            return;
        }
        replaceRightsOf(server, login, rightsFromRows(q));
    }
}

void AddUser(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    ConsoleServer& server = rq.server;
    const TUserRec req = readUserRec(rq.message, packet::kOffBody);
    const QString login = req.login.toUpper();
    if (!open(rq, q, QStringLiteral("select * from users where login = :prmStr"),
              {{"prmStr", login}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errUserExists, rq.handle);
        return;
    }
    const QString mailNo = req.mailNo.toUpper();
    if (!digitsOnly(mailNo)) {
        server.SendCode(errBadMailNo, rq.handle);
        return;
    }
    if (!open(rq, q, QStringLiteral("select mailno from users where mailno = :prmStr"),
              {{"prmStr", mailNo}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errMailNoExists, rq.handle);
        return;
    }
    if (!digitsOnly(req.mailPassword)) {
        server.SendCode(errBadMailPassword, rq.handle);
        return;
    }
    QString roleName;
    if (!roleExists(rq, q, req.roleCode, &roleName)) {
        return;
    }
    const QString parole = hashPassword(req.password);
    const QString mailPassword = storedMailPassword(req.mailPassword);
    if (parole.isEmpty() || (!req.mailPassword.isEmpty() && mailPassword.isEmpty())) {
        server.SendCode(errQuery, rq.handle);
        return;
    }
    if (!exec(rq, q,
              QStringLiteral("insert into users (login, parole, fam, im, ot, notice, \"active\", "
                             "rolecode, maxlength, mailno, mailpassword) values (:prmStr6, "
                             ":prmStr, :prmStr2, :prmStr3, :prmStr4, :prmStr5, :prmBool, "
                             ":prmInt, :prmDateTime1, :prmStr7, :prmStr8)"),
              {{"prmStr", parole},
               {"prmStr2", req.surname},
               {"prmStr3", req.firstName},
               {"prmStr4", req.patronymic},
               {"prmStr5", req.notice},
               {"prmBool", req.active},
               {"prmInt", req.roleCode},
               {"prmDateTime1", req.maxLength},
               {"prmStr6", login},
               {"prmStr7", storedMailNo(mailNo)},
               {"prmStr8", mailPassword}})) {
        return;
    }
    server.SendMsg(replies::fixed(rqAddUser), rq.handle);
}

void DeleteUser(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    ConsoleServer& server = rq.server;
    const QString login = rq.text(30, userrec::kLoginChars + 1).toUpper();
    if (!open(rq, q, QStringLiteral("select * from users where upper(login)=:prmStr"),
              {{"prmStr", login}})) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        server.SendCode(errBadLogin, rq.handle);
        return;
    }
    if (field(q, "login") == builtin::kSuperuserLogin) {
        server.SendCode(errDeleteSuperuser, rq.handle);
        return;
    }
    if (q.DataSet().FieldByName(QStringLiteral("active")).AsBoolean()) {
        server.SendCode(errUserActive, rq.handle);
        return;
    }
    if (!open(rq, q,
              QStringLiteral("select b.* from users a, voicemail b where a.code=b.usercode and "
                             "upper(a.login)=upper(:prmStr)"),
              {{"prmStr", login}})) {
        return;
    }
    if (!q.DataSet().IsEmpty()) {
        server.SendCode(errUserHasVoiceMail, rq.handle);
        return;
    }
    if (!exec(rq, q, QStringLiteral("delete from users where upper(login)=upper(:prmStr)"),
              {{"prmStr", login}})) {
        return;
    }
    server.SendMsg(replies::fixed(rqDeleteUser), rq.handle);
}

}  // namespace users
