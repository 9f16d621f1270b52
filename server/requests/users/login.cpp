// Log-in (1) and the mailbox number check (6): the two user requests a console
// may send before it has logged in.

#include "db/password_hash.h"
#include "db/users_store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

void Authorize(const Request& rq, const Deps& d) {
    const QString login = rq.text(30, userrec::kLoginChars + 1).toUpper();
    const auto found = d.users.findActive(login);
    if (!readOk(rq, found)) {
        return;
    }
    if (!found.value) {
        return answer(rq, errBadLogin);
    }
    // Stored passwords are salted hashes; the comparison ignores case, as the
    // stored upper-case passwords did.
    if (!verifyPassword(found.value->passwordHash, rq.text(76, userrec::kPasswordChars + 1))) {
        return answer(rq, errBadPassword);
    }
    // The reply's user record: all but the code; password fields stay empty, they
    // never leave the service.
    TUserRec user = found.value->rec;
    user.code = 0;

    const auto codes = d.users.rightCodes(user.roleCode);
    if (!readOk(rq, codes)) {
        return;
    }
    if (codes.value.empty()) {
        return answer(rq, errRoleNoRights);
    }
    const packet::Rights rights = rightsFrom(codes.value);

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

void CheckVcMailNo(const Request& rq, const Deps& d) {
    const QString mailNo = rq.text(250, userrec::kMailNoChars + 1).toUpper();
    const auto taken = d.users.mailNoTaken(mailNo);
    if (!readOk(rq, taken)) {
        return;
    }
    QByteArray reply = replies::fixed(rqCheckVcMailNo);
    wire::putU8(reply, 250, taken.value ? 0 : 1);
    rq.server.SendMsg(reply, rq.handle);
}

}  // namespace users
