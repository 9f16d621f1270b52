// The user list (13) and the requests that change users: change (15), add (16)
// and delete (24).

#include "db/builtin_accounts.h"
#include "db/password_hash.h"
#include "db/users_store.h"
#include "protocol/answer_later.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace users {

namespace {

// A mailbox number that is empty means "no mailbox" and is stored as null, so
// that any number of users without a mailbox pass the uniqueness checks.
QVariant storedMailNo(const QString& mailNo) {
    return mailNo.isEmpty() ? QVariant() : QVariant(mailNo);
}

// The stored form of a mailbox password: a salted hash, or empty for none.
QString storedMailPassword(const QString& password) {
    return password.isEmpty() ? QString() : hashPassword(password);
}

// Looks up a role's name by its code. Answers -35 on a failed statement and -20
// for a code that names no role; returns nothing in both cases.
std::optional<QString> roleExists(const Request& rq, const Deps& d, int32_t roleCode) {
    const auto name = d.users.roleName(roleCode);
    if (readOk(rq, name) && !name.value) {
        answer(rq, errNoRole);
    }
    return name.value;
}

// The mailbox checks shared by a change and an addition: digits only, not another
// user's number (`taken` looks), a password of digits. False when the request has
// been answered.
template <typename Taken>
bool mailboxAcceptable(const Request& rq, const QString& mailNo, const QString& mailPassword,
                       Taken taken) {
    if (!digitsOnly(mailNo)) {
        answer(rq, errBadMailNo);
        return false;
    }
    if (!refuseIfFound(rq, taken(), errMailNoExists)) {
        return false;
    }
    if (!digitsOnly(mailPassword)) {
        answer(rq, errBadMailPassword);
        return false;
    }
    return true;
}

}  // namespace

void SendUserList(const Request& rq, const Deps& d) {
    // Role codes stay 0, and the password fields stay empty.
    answerLater(rq, d.readers, [](Stores& s) {
        replies::ListBuilder out(rqSendUserList, userrec::kSize);
        const bool ok =
            s.users.userList([&out](const TUserView& u) { writeUserRec(out.add(), u); });
        return ok ? out.finish() : packet::makeError(errQuery);
    });
}

void ChangeUser(const Request& rq, const Deps& d) {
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
        return answer(rq, errUserProtected);
    }

    const auto stored = d.users.findByLogin(login);
    if (!readOk(rq, stored)) {
        return;
    }
    if (!stored.value) {
        return answer(rq, errBadLogin);
    }
    const TUserRec& row = stored.value->rec;
    const bool superuser = row.login == builtin::kSuperuserLogin;
    const int32_t storedRole = row.roleCode;
    if (!fullRights) {
        // His role, active flag, longest message and mailbox number are not his to change.
        req.roleCode = storedRole;
        req.active = row.active;
        req.maxLength = row.maxLength;
        req.mailNo = row.mailNo;
    }
    if (superuser && (req.login != builtin::kSuperuserLogin ||
                      req.roleName != builtin::kAllRightsRole || !req.active)) {
        return answer(rq, errUserProtected);
    }
    if (!req.active) {
        for (const TClientRec& c : server.clients()) {
            if (c.Login == login) {
                return answer(rq, errUserProtected);
            }
        }
    }

    const QString mailNo = req.mailNo.toUpper();
    if (!mailboxAcceptable(rq, mailNo, req.mailPassword,
                           [&] { return d.users.mailNoTakenByOther(mailNo, login); })) {
        return;
    }
    const std::optional<QString> roleName = roleExists(rq, d, req.roleCode);
    if (!roleName) {
        return;
    }
    // The superuser keeps the role that holds all rights, whatever name was sent.
    if (superuser && *roleName != builtin::kAllRightsRole) {
        return answer(rq, errUserProtected);
    }

    // An empty password keeps the stored one.
    UserWrite w;
    w.rec = req;
    w.rec.login = login;
    w.passwordHash = req.password.isEmpty() ? QString() : hashPassword(req.password);
    w.mailPasswordHash = storedMailPassword(req.mailPassword);
    w.mailNo = storedMailNo(mailNo);
    if ((!req.password.isEmpty() && w.passwordHash.isEmpty()) ||
        (!req.mailPassword.isEmpty() && w.mailPasswordHash.isEmpty())) {
        return answer(rq, errQuery);
    }
    if (!d.users.updateUser(w)) {
        return answer(rq, errQuery);
    }
    server.SendMsg(replies::fixed(rqChangeUser), rq.handle);

    // A new role: every console of this user gets the role's rights and notice -45.
    if (req.roleCode != storedRole) {
        const auto codes = d.users.rightCodes(req.roleCode);
        if (codes.ok) {
            replaceRightsOf(server, login, rightsFrom(codes.value));
        }
    }
}

void AddUser(const Request& rq, const Deps& d) {
    const TUserRec req = readUserRec(rq.message, packet::kOffBody);
    const QString login = req.login.toUpper();
    if (!refuseIfFound(rq, d.users.loginTaken(login), errUserExists)) {
        return;
    }
    const QString mailNo = req.mailNo.toUpper();
    if (!mailboxAcceptable(rq, mailNo, req.mailPassword,
                           [&] { return d.users.mailNoTaken(mailNo); }) ||
        !roleExists(rq, d, req.roleCode)) {
        return;
    }
    UserWrite w;
    w.rec = req;
    w.rec.login = login;
    w.passwordHash = hashPassword(req.password);
    w.mailPasswordHash = storedMailPassword(req.mailPassword);
    w.mailNo = storedMailNo(mailNo);
    if (w.passwordHash.isEmpty() || (!req.mailPassword.isEmpty() && w.mailPasswordHash.isEmpty())) {
        return answer(rq, errQuery);
    }
    if (!d.users.insertUser(w)) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rqAddUser), rq.handle);
}

void DeleteUser(const Request& rq, const Deps& d) {
    const QString login = rq.text(30, userrec::kLoginChars + 1).toUpper();
    const auto stored = d.users.findByLogin(login);
    if (!readOk(rq, stored)) {
        return;
    }
    if (!stored.value) {
        return answer(rq, errBadLogin);
    }
    if (stored.value->rec.login == builtin::kSuperuserLogin) {
        return answer(rq, errDeleteSuperuser);
    }
    if (stored.value->rec.active) {
        return answer(rq, errUserActive);
    }
    if (!refuseIfFound(rq, d.users.hasVoiceMail(login), errUserHasVoiceMail)) {
        return;
    }
    if (!d.users.deleteUser(login)) {
        return answer(rq, errQuery);
    }
    rq.server.SendMsg(replies::fixed(rqDeleteUser), rq.handle);
}

}  // namespace users
