// Log-in (1) and the mailbox number check (6): the two user requests a console
// may send before it has logged in.

#include "db/password_hash.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

void Authorize(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    const QString login = rq.text(30, userrec::kLoginChars + 1).toUpper();
    if (!open(rq, q,
              QStringLiteral("select a.*, b.name from users a, roles b where login = :prmStr and "
                             "a.\"active\" = 'true' and a.rolecode=b.code"),
              {{"prmStr", login}})) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        rq.server.SendCode(errBadLogin, rq.handle);
        return;
    }
    // Stored passwords are salted hashes; the comparison ignores case, as the
    // stored upper-case passwords did.
    if (!verifyPassword(field(q, "parole"), rq.text(76, userrec::kPasswordChars + 1))) {
        rq.server.SendCode(errBadPassword, rq.handle);
        return;
    }

    // The reply's user record; password fields stay empty: they never leave the service.
    TUserRec user;
    const TMyDataSet& ds = q.DataSet();
    user.login = field(q, "login");
    user.roleName = field(q, "name");
    user.roleCode = ds.FieldByName(QStringLiteral("rolecode")).AsInteger();
    user.surname = field(q, "fam");
    user.firstName = field(q, "im");
    user.patronymic = field(q, "ot");
    user.notice = field(q, "notice");
    user.active = ds.FieldByName(QStringLiteral("active")).AsBoolean();
    user.maxLength = ds.FieldByName(QStringLiteral("maxlength")).AsTDateTime();
    user.mailNo = field(q, "mailno");

    if (!open(rq, q,
              QStringLiteral("select coderight from rolelinkrights where coderole = :prmInt"),
              {{"prmInt", user.roleCode}})) {
        return;
    }
    if (q.DataSet().IsEmpty()) {
        rq.server.SendCode(errRoleNoRights, rq.handle);
        return;
    }
    const packet::Rights rights = rightsFromRows(q);

    const int index = rq.server.FindClient(rq.handle);
    if (index >= 0) {
        TClientRec& client = rq.server.clients()[index];
        client.Login = login.left(userrec::kLoginChars);
        client.Rights = rights;
    }
    QByteArray reply = replies::fixed(rqAuthorize);
    packet::setRights(reply, rights);
    writeUserRec(reply, packet::kOffBody, user);
    rq.server.SendMsg(reply, rq.handle);
}

void CheckVcMailNo(const Request& rq, const Database& db) {
    TMyQuery& q = db.query;
    const QString mailNo = rq.text(250, userrec::kMailNoChars + 1).toUpper();
    if (!open(rq, q, QStringLiteral("select mailno from users where mailno = :prmStr"),
              {{"prmStr", mailNo}})) {
        return;
    }
    QByteArray reply = replies::fixed(rqCheckVcMailNo);
    wire::putU8(reply, 250, q.DataSet().IsEmpty() ? 1 : 0);
    rq.server.SendMsg(reply, rq.handle);
}

}  // namespace users
