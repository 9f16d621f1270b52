// Log-in (1) and the mailbox number check (6): the two user requests a console
// may send before it has logged in. The password of a login is compared off the
// service thread, in the turn the login gate gives its address.

#include "db/users_store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "records/user_rec.h"
#include "requests/users/handlers.h"
#include "requests/users/login_gate.h"
#include "requests/users/users_common.h"
#include "wire/codes.h"

namespace users {

namespace {

// The login's reply once its password matched: the user is read again (a change made
// while the password was being compared counts), then the role's rights.
void grant(ConsoleServer& server, UsersStore& users, ConnectionHandle handle,
           const DeferredReply& reply, const QString& login, const QString& checkedHash) {
    const auto found = users.findActive(login);
    if (!found.ok) {
        return reply.sendCode(errQuery);
    }
    if (!found.value) {
        return reply.sendCode(errBadLogin);
    }
    if (found.value->passwordHash != checkedHash) {
        return reply.sendCode(errBadPassword);
    }
    // The reply's user record: all but the code; password fields stay empty, they
    // never leave the service.
    TUserRec user = found.value->rec;
    user.code = 0;

    const auto codes = users.rightCodes(user.roleCode);
    if (!codes.ok) {
        return reply.sendCode(errQuery);
    }
    if (codes.value.empty()) {
        return reply.sendCode(errRoleNoRights);
    }
    const packet::Rights rights = rightsFrom(codes.value);

    const int index = server.FindClient(handle);
    if (index >= 0) {
        TClientRec& client = server.clients()[index];
        client.Login = login.left(userrec::kLoginChars);
        client.Rights = rights;
        server.loggedIn(handle);
    }
    QByteArray message = replies::fixed(rqAuthorize);
    packet::setRights(message, rights);
    writeUserRec(message, packet::kOffBody, user);
    reply.sendFixed(message);
}

}  // namespace

void Authorize(const Request& rq, const Deps& d) {
    const QString login = rq.text(30, userrec::kLoginChars + 1).toUpper();
    const QString password = rq.text(76, userrec::kPasswordChars + 1);
    ConsoleServer& server = rq.server;
    const ConnectionHandle handle = rq.handle;
    const int index = server.FindClient(handle);
    if (index < 0) {
        return;
    }
    // The console waits for this reply; what it sends meanwhile waits for the login.
    const DeferredReply reply = rq.defer();
    server.holdInputUntilAnswered(handle);

    const QString address = server.clients()[index].Address;
    // A refusal: the answer waits its hold, and the connection's time to log in starts again.
    auto refuse = [&server, handle, reply](const LoginGate::Turn& turn, int32_t code) {
        turn.done(LoginGate::Outcome::Failed, [&server, handle, reply, code] {
            reply.sendCode(code);
            server.loginRefusedAnswered(handle);
        });
    };

    UsersStore& users = d.users;
    d.logins.submit(
        address, [&server, handle] { return server.FindClient(handle) >= 0; },
        [&server, &users, handle, reply, login, password, refuse](const LoginGate::Turn& turn) {
            if (server.FindClient(handle) < 0) {
                return turn.done(LoginGate::Outcome::Abandoned);  // the console has gone
            }
            const auto found = users.findActive(login);
            if (!found.ok) {
                reply.sendCode(errQuery);
                return turn.done(LoginGate::Outcome::Abandoned);
            }
            // Stored passwords are salted hashes; the comparison ignores case, as the
            // stored upper-case passwords did. It runs on one of the gate's workers, for an
            // unknown login too, so that the time of the answer does not tell the two apart.
            const bool known = found.value.has_value();
            const QString hash = known ? found.value->passwordHash : QString();
            turn.verify(hash, password,
                        [&server, &users, handle, reply, login, hash, known, turn, refuse](
                            bool matches, const QString& rehashed) {
                            if (server.FindClient(handle) < 0) {
                                return turn.done(LoginGate::Outcome::Abandoned);
                            }
                            if (!known) {
                                return refuse(turn, errBadLogin);
                            }
                            if (!matches) {
                                return refuse(turn, errBadPassword);
                            }
                            grant(server, users, handle, reply, login, hash);
                            // A hash of an older cost is replaced while its password is
                            // at hand: every login then costs the same.
                            if (!rehashed.isEmpty()) {
                                users.replacePasswordHash(login, hash, rehashed);
                            }
                            turn.done(LoginGate::Outcome::Passed);
                        });
        });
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
