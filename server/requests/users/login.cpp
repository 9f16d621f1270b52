// Log-in (1) and the mailbox number check (6): the two user requests a console
// may send before it has logged in. The password of a login is compared off the
// service thread, in the turn the login gate gives its address.

#include <utility>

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

    // A connection that has been refused before waits for its address's delay. Any other
    // one is a console from now on, its login checked beside the guessing of others.
    TClientRec& client = server.clients()[index];
    const QString address = client.Address;
    const bool refusedBefore = client.Stage == LoginStage::Refused;
    const auto attempt =
        refusedBefore ? LoginThrottle::Attempt::Repeated : LoginThrottle::Attempt::First;
    if (!refusedBefore) {
        client.Stage = LoginStage::UnderWay;
    }
    // How the login ended for the connection's standing at the port.
    auto setStage = [&server, handle](LoginStage stage) {
        const int i = server.FindClient(handle);
        if (i >= 0 && server.clients()[i].Stage != LoginStage::Refused) {
            server.clients()[i].Stage = stage;
        }
    };
    // A refusal: the connection's next login waits its turn, and the answer waits its hold.
    auto refuse = [&server, &gate = d.logins, handle, reply](const LoginGate::Turn& turn,
                                                             int32_t code) {
        const int i = server.FindClient(handle);
        if (i >= 0) {
            TClientRec& c = server.clients()[i];
            if (c.Stage != LoginStage::Refused) {
                // Its first refusal is owed to its address's fresh clock.
                ++c.Unpaid;
            } else if (c.Unpaid > 0) {
                // A refused repeated login ran on the guess clock: it covers one owed.
                --c.Unpaid;
                gate.forgive(c.Address, 1);
            }
            c.Stage = LoginStage::Refused;
        }
        turn.done(LoginGate::Outcome::Failed, [&server, handle, reply, code] {
            reply.sendCode(code);
            server.loginRefusedAnswered(handle);
        });
    };

    UsersStore& users = d.users;
    LoginGate& gate = d.logins;
    gate.submit(
        address, attempt, [&server, handle] { return server.FindClient(handle) >= 0; },
        [&server, &gate, handle] {
            server.closeForLoginQueue(handle, gate.limits().maxFirstWaiting,
                                      gate.limits().maxFirstWaitingAll);
        },
        [&server, &users, &gate, handle, reply, login, password, refuse,
         setStage](const LoginGate::Turn& turn) {
            if (server.FindClient(handle) < 0) {
                return turn.done(LoginGate::Outcome::Abandoned);  // the console has gone
            }
            const auto found = users.findActive(login);
            if (!found.ok) {
                setStage(LoginStage::None);
                reply.sendCode(errQuery);
                return turn.done(LoginGate::Outcome::Abandoned);
            }
            // Stored passwords are salted hashes; the comparison ignores case, as the
            // stored upper-case passwords did. It runs on one of the gate's workers, for an
            // unknown login too, so that the time of the answer does not tell the two apart.
            const bool known = found.value.has_value();
            const QString hash = known ? found.value->passwordHash : QString();
            turn.verify(hash, password,
                        [&server, &users, &gate, handle, reply, login, hash, known, turn, refuse,
                         setStage](bool matches) {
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
                            setStage(LoginStage::None);
                            const int i = server.FindClient(handle);
                            if (i >= 0 && !server.clients()[i].Login.isEmpty()) {
                                // A console after all: it owes nothing.
                                TClientRec& c = server.clients()[i];
                                gate.forgive(c.Address, std::exchange(c.Unpaid, 0));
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
