// Users, roles and rights through the real service on loopback with its local
// tables: log-in, the rights of every request, the protections of the built-in
// superuser and role, the mailbox checks, and notice -45 reaching other consoles.

#include <gtest/gtest.h>
#include <sodium.h>

#include <QFile>

#include "db/my_query.h"
#include "db/password_hash.h"
#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/service_sql.h"
#include "harness/wire_client.h"
#include "host/secretary_service.h"

using namespace harness;

namespace {

// Name of the built-in role that holds every right; BuiltInSuperuserAndRoleAreProtected finds its
// code by this name, so it must match the service's table exactly or roleCode returns 0.
const QString kAllRights = QStringLiteral("Все права");

// Each test gets its own TestService and a console already logged in as the superuser TULPO; every
// helper below sends through that console, so its requests never need a right.
class UserRequestsTest : public ::testing::Test {
protected:
    // An ASSERT here stops the test before its body runs when the service did not start or the
    // superuser cannot log in.
    void SetUp() override {
        ASSERT_TRUE(service_.started());
        ASSERT_TRUE(admin_.connectTo(service_.port()));
        const QByteArray r = admin_.login("TULPO", "tulpo");
        ASSERT_TRUE(reply::isSuccess(r, rqAuthorize)) << reply::describe(r).toStdString();
    }

    // Sends a request as the superuser and expects the given success or error code.
    QByteArray asAdmin(const QByteArray& request) { return admin_.request(request); }

    // Adds the role, then finds its code by listing the roles and matching the name. With no
    // rights given, no rqSetRigths is sent, so the role stays without rights. Returns 0 when the
    // name is not listed afterwards.
    int32_t addRole(const QString& name, const std::vector<int>& rights) {
        const QByteArray r = asAdmin(msg::withText(rqAddRole, 51, 20, name));
        EXPECT_TRUE(reply::isSuccess(r, rqAddRole)) << reply::describe(r).toStdString();
        const int32_t code = roleCode(name);
        if (!rights.empty()) {
            EXPECT_TRUE(reply::isSuccess(asAdmin(msg::setRights(code, rights)), rqSetRigths));
        }
        return code;
    }

    // A linear scan of the role list; 0 means no role of that name, which RolesAndRightsLists uses
    // to confirm that a deletion took effect.
    int32_t roleCode(const QString& name) {
        for (const TRoleRec& r : reply::roles(asAdmin(msg::request(rqSendRoleList)))) {
            if (r.name == name) {
                return r.code;
            }
        }
        return 0;
    }

    // The password "secret" and the mailbox password "1234" are what the logins and mailbox checks
    // below rely on. maxLength is 60 s as a fraction of an 86400-second day, and
    // OwnRecordOnlyWithRightFive compares that exact value back.
    static TUserRec newUser(const QString& login, int32_t role, const QString& mailNo = {}) {
        TUserRec u;
        u.login = login;
        u.password = QStringLiteral("secret");
        u.roleCode = role;
        u.surname = QStringLiteral("Петров");
        u.active = true;
        u.maxLength = 60.0 / 86400;
        u.mailNo = mailNo;
        u.mailPassword = QStringLiteral("1234");
        return u;
    }

    // In this void helper, a failed ASSERT returns only from the helper; the calling test goes on.
    void addUser(const TUserRec& u) {
        const QByteArray r = asAdmin(msg::user(rqAddUser, u));
        ASSERT_TRUE(reply::isSuccess(r, rqAddUser)) << reply::describe(r).toStdString();
    }

    // std::nullopt when the login is absent from the superuser's user list.
    std::optional<TUserRec> listed(const QString& login) {
        for (const TUserRec& u : reply::users(asAdmin(msg::request(rqSendUserList)))) {
            if (u.login == login) {
                return u;
            }
        }
        return std::nullopt;
    }

    // A console from `from` (127.0.0.x): logins refused from one address slow down the
    // next ones of that address, so cases that expect a refusal come from their own.
    std::unique_ptr<WireClient> connected(const QString& from = QString()) {
        auto c = std::make_unique<WireClient>();
        EXPECT_TRUE(c->connectTo(service_.port(), QStringLiteral("127.0.0.1"), from));
        return c;
    }

    // A log that cannot be opened reads as an empty string.
    QString serviceLog() const {
        QFile f(service_.dir() + QStringLiteral("/service.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TestService service_;
    WireClient admin_;
};

// A success reply with `code` (above 0) or an error reply or notice with `code`.
::testing::AssertionResult hasCode(const QByteArray& m, int32_t code) {
    // Success codes are the request code plus 100, so hasCode(r, 113) checks a success reply to
    // request 13. A code of zero or below is taken as an error or notice code.
    const bool ok = code > 0 ? reply::isSuccess(m, code - 100) : reply::isError(m, code);
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << code << ", got " << reply::describe(m).toStdString();
}

}  // namespace

// "Операторы" holds rights 1 and 3, so its users can log in and list users. "Пустая" holds none,
// which the NORIGHTS case needs.
TEST_F(UserRequestsTest, LoginCases) {
    const int32_t worker = addRole(QStringLiteral("Операторы"), {1, 3});
    const int32_t empty = addRole(QStringLiteral("Пустая"), {});
    addUser(newUser(QStringLiteral("Иванов"), worker, "101"));
    TUserRec idle = newUser(QStringLiteral("SLEEPER"), worker);
    idle.active = false;
    addUser(idle);
    addUser(newUser(QStringLiteral("NORIGHTS"), empty));

    struct Case {
        const char* login;
        const char* password;
        int32_t code;
    };
    // Logins and passwords both match without regard to case, Cyrillic included. An inactive user
    // is refused as an unknown login, and a user whose role has no rights is refused with its own
    // code.
    const Case cases[] = {
        {"TULPO", "tulpo", 101},
        {"tulpo", "TULPO", 101},
        {"TULPO", "wrong", errBadPassword},
        {"TULPO", "", errBadPassword},
        {"NOBODY", "x", errBadLogin},
        {"иванов", "SECRET", 101},
        {"SLEEPER", "secret", errBadLogin},
        {"NORIGHTS", "secret", errRoleNoRights},
    };
    int host = 10;
    for (const Case& k : cases) {
        auto c = connected(QStringLiteral("127.0.0.%1").arg(host++));
        const QByteArray r = c->login(QString::fromUtf8(k.login), QString::fromUtf8(k.password));
        // After a success the role's right 3 opens the user list (113); after a refusal the
        // connection holds no rights and gets -4.
        EXPECT_TRUE(hasCode(r, k.code));
        // Without a successful login the connection holds no rights.
        EXPECT_TRUE(
            hasCode(c->request(msg::request(rqSendUserList)), k.code > 0 ? 113 : errNoRights))
            << k.login;
    }

    auto c = connected();
    const QByteArray ok = c->login("иванов", "secret");
    // A successful login reply is exactly 277 bytes; packet::rights and readUserRec at offset 26
    // read it at fixed offsets.
    ASSERT_EQ(ok.size(), 277);
    const packet::Rights r = packet::rights(ok);
    // Rights are indexed from 1 to kRightCount, and only rights 1 and 3 of "Операторы" are set.
    for (int i = 1; i <= kRightCount; ++i) {
        EXPECT_EQ(r[i], (i == 1 || i == 3) ? 1 : 0) << i;
    }
    const TUserRec u = readUserRec(ok, 26);
    // The reply carries no user code and no passwords. The login comes back in upper case even
    // though it was typed in lower case.
    EXPECT_EQ(u.code, 0);
    EXPECT_EQ(u.login, QStringLiteral("ИВАНОВ"));
    EXPECT_EQ(u.roleName, QStringLiteral("Операторы"));
    EXPECT_EQ(u.roleCode, worker);
    EXPECT_EQ(u.surname, QStringLiteral("Петров"));
    EXPECT_EQ(u.mailNo, QStringLiteral("101"));
    EXPECT_TRUE(u.password.isEmpty());
    EXPECT_TRUE(u.mailPassword.isEmpty());
    // A later failed login keeps the earlier login and rights.
    EXPECT_TRUE(hasCode(c->login("TULPO", "wrong"), errBadPassword));
    EXPECT_TRUE(hasCode(c->request(msg::request(rqSendUserList)), 113));
    EXPECT_TRUE(hasCode(c->request(msg::request(rqSendRoleList)), errNoRights));

    // Neither the password nor any case form of it may reach the log.
    EXPECT_FALSE(serviceLog().contains(QStringLiteral("secret"), Qt::CaseInsensitive));
}

// A stored hash that an older service made at another cost is made again at the user's
// next login, so that every login costs the same as an unknown one; a refused login
// changes nothing.
TEST_F(UserRequestsTest, AHashOfAnOlderCostIsMadeAgainAtTheNextLogin) {
    // The hash is of the upper-case "TULPO" at libsodium's interactive limits. The logins below
    // type "tulpo", so they succeed only because passwords match without regard to case.
    char older[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(older, "TULPO", 5, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    // Reads the stored hash straight from the users table; value(0) gives an empty string if no
    // row matches.
    auto stored = [&] {
        return selectRows(service_,
                          QStringLiteral("select parole from users where login = 'TULPO'"))
            .value(0);
    };
    // Writes the older hash into the table directly, bypassing the service.
    ASSERT_TRUE(execSql(
        service_, QStringLiteral("update users set parole = :prmStr where login = 'TULPO'"),
        [&](TMyQuery& q) { q.ParamByName("prmStr").SetValue(QString::fromLatin1(older)); }));
    auto guesser = connected(QStringLiteral("127.0.0.30"));
    EXPECT_TRUE(hasCode(guesser->login("TULPO", "wrong"), errBadPassword));
    // A refused login must leave the stored hash untouched.
    EXPECT_EQ(stored(), QString::fromLatin1(older));
    auto c = connected(QStringLiteral("127.0.0.31"));
    EXPECT_TRUE(hasCode(c->login("TULPO", "tulpo"), 101));
    const QString fresh = stored();
    // The login rewrote the hash at the current cost: it differs from the older one, needs no
    // rehash, and still verifies.
    EXPECT_NE(fresh, QString::fromLatin1(older));
    EXPECT_FALSE(needsRehash(fresh));
    EXPECT_TRUE(verifyPassword(fresh, "tulpo"));
    auto again = connected(QStringLiteral("127.0.0.32"));
    EXPECT_TRUE(hasCode(again->login("TULPO", "tulpo"), 101));
    // A fresh hash would carry a new salt, so an unchanged value shows that a login at the current
    // cost writes nothing.
    EXPECT_EQ(stored(), fresh);
}

// For each request, a connection whose role lacks every right that opens it gets
// -4, and one holding any single one of them gets past the right test.
TEST_F(UserRequestsTest, RightsMatrix) {
    // The probe role starts with right 1 only so that its user can log in at all.
    const int32_t probeRole = addRole(QStringLiteral("Проба"), {1});
    addUser(newUser(QStringLiteral("PROBE"), probeRole));
    auto probe = connected();
    EXPECT_TRUE(hasCode(probe->login("PROBE", "secret"), 101));

    // Changing the probe's role rights reaches its connection at once (notice -45).
    auto grant = [&](const std::vector<int>& rights) {
        EXPECT_TRUE(hasCode(asAdmin(msg::setRights(probeRole, rights)), 120));
        EXPECT_TRUE(hasCode(probe->readMessage(), ntfRightsChanged));
    };
    // Each request paired with the rights that open it; any single one of them is enough.
    const std::pair<int32_t, std::vector<int>> matrix[] = {
        {rqSendUserList, {3, 4}},     {rqSendRoleList, {6, 7}},
        {rqChangeUser, {4, 5}},       {rqAddUser, {4}},
        {rqSendRoleToRight, {8, 16}}, {rqSendRightList, {8, 16}},
        {rqSetRigths, {16}},          {rqAddRole, {7}},
        {rqDeleteRole, {7}},          {rqDeleteUser, {4}},
    };
    // "others" is every right except the opening ones. For rqAddUser, for example, that is every
    // right but 4. It is never empty, so the probe can still log in.
    for (const auto& [code, opening] : matrix) {
        std::vector<int> others;
        for (int r = 1; r <= kRightCount; ++r) {
            if (std::find(opening.begin(), opening.end(), r) == opening.end()) {
                others.push_back(r);
            }
        }
        grant(others);
        EXPECT_TRUE(hasCode(probe->request(msg::request(code)), errNoRights)) << code;
        for (int right : opening) {
            grant({right});
            const QByteArray r = probe->request(msg::request(code));
            // Only the -4 refusal is ruled out; any other error means the request got past the
            // rights check.
            EXPECT_FALSE(reply::isError(r, errNoRights))
                << code << " with right " << right << ": " << reply::describe(r).toStdString();
        }
    }
    // Requests 1 and 6 need no right, even before a login.
    auto fresh = connected();
    // A connection that has never logged in checks a mailbox number (5 characters at offset 250)
    // and gets 106.
    EXPECT_TRUE(hasCode(fresh->request(msg::withText(rqCheckVcMailNo, 250, 5, "555")), 106));
}

TEST_F(UserRequestsTest, BuiltInSuperuserAndRoleAreProtected) {
    const int32_t other = addRole(QStringLiteral("Другая"), {1});
    const int32_t allRights = roleCode(kAllRights);
    TUserRec tulpo;
    tulpo.login = QStringLiteral("TULPO");
    tulpo.roleName = kAllRights;
    tulpo.roleCode = allRights;
    tulpo.active = true;
    tulpo.maxLength = 60.0 / 86400;

    TUserRec moved = tulpo;
    moved.roleName = QStringLiteral("Другая");
    moved.roleCode = other;
    TUserRec sneaky = tulpo;  // the protected role's name with another role's code
    sneaky.roleCode = other;
    TUserRec inactive = tulpo;
    inactive.active = false;
    TUserRec lower = tulpo;
    lower.login = QStringLiteral("tulpo");
    // Each of these is refused with errUserProtected: moving the superuser to another role, a role
    // name that does not match its code, deactivating him, and even a record that differs only in
    // the login's case.
    for (const TUserRec& u : {moved, sneaky, inactive, lower}) {
        EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, u)), errUserProtected))
            << u.login.toStdString();
    }
    // A change that keeps login, role and active flag goes through; the empty
    // password keeps the stored one.
    tulpo.surname = QStringLiteral("Главный");
    EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, tulpo)), 115));
    EXPECT_EQ(listed("TULPO")->surname, QStringLiteral("Главный"));
    auto again = connected();
    // The empty password in the accepted change left the old password in place, so "tulpo" still
    // logs in.
    EXPECT_TRUE(hasCode(again->login("TULPO", "tulpo"), 101));

    // The superuser is recognised in a lower-case login too.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteUser, 30, 20, "tulpo")), errDeleteSuperuser));
    EXPECT_TRUE(
        hasCode(asAdmin(msg::setRights(allRights, std::vector<int>{1})), errChangeAllRightsRole));
    // The refused change left the built-in role with all 17 rights, the full count that
    // RolesAndRightsLists lists.
    EXPECT_EQ(reply::roleRights(asAdmin(msg::withI32(rqSendRoleToRight, 26, allRights))).size(),
              17u);
    // Code 9999 is assumed to name no role, both here and in AddChangeAndDeleteUsers.
    EXPECT_TRUE(hasCode(asAdmin(msg::setRights(9999, std::vector<int>{1})), errNoRole));
    EXPECT_TRUE(
        hasCode(asAdmin(msg::withText(rqDeleteRole, 51, 20, kAllRights)), errDeleteAllRightsRole));
}

TEST_F(UserRequestsTest, AddChangeAndDeleteUsers) {
    const int32_t role = addRole(QStringLiteral("Операторы"), {1});
    addUser(newUser(QStringLiteral("FIRST"), role, "200"));
    // Users without a mailbox number do not clash with each other.
    addUser(newUser(QStringLiteral("NOBOX1"), role));
    addUser(newUser(QStringLiteral("NOBOX2"), role));

    struct Case {
        const char* name;
        TUserRec user;
        int32_t add;
    };
    // "first" clashes with FIRST because logins match without regard to case.
    TUserRec dup = newUser(QStringLiteral("first"), role);
    TUserRec badNo = newUser(QStringLiteral("X1"), role, "12a");
    TUserRec takenNo = newUser(QStringLiteral("X2"), role, "200");
    TUserRec badPass = newUser(QStringLiteral("X3"), role, "300");
    badPass.mailPassword = QStringLiteral("12x");
    TUserRec noRole = newUser(QStringLiteral("X4"), 9999, "301");
    const Case cases[] = {
        {"existing login", dup, errUserExists},
        {"letter in number", badNo, errBadMailNo},
        {"number taken", takenNo, errMailNoExists},
        {"letter in password", badPass, errBadMailPassword},
        {"no such role", noRole, errNoRole},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(hasCode(asAdmin(msg::user(rqAddUser, k.user)), k.add)) << k.name;
    }
    // The same checks on a change of an existing user.
    for (TUserRec u : {badNo, takenNo, badPass, noRole}) {
        u.login = QStringLiteral("NOBOX1");
        const int32_t expected = u.mailNo == "12a"    ? errBadMailNo
                                 : u.mailNo == "200"  ? errMailNoExists
                                 : u.roleCode == 9999 ? errNoRole
                                                      : errBadMailPassword;
        EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, u)), expected))
            << u.mailNo.toStdString();
    }
    TUserRec ghost = newUser(QStringLiteral("GHOST"), role);
    // Changing a login that does not exist is refused as errBadLogin.
    EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, ghost)), errBadLogin));

    // The list carries every user, password fields empty, role code 0.
    const auto first = listed("FIRST");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->roleName, QStringLiteral("Операторы"));
    // The list gives the role only by name, with code 0. That is why the changes below put the
    // role's code back before sending a listed record.
    EXPECT_EQ(first->roleCode, 0);
    EXPECT_TRUE(first->password.isEmpty());
    EXPECT_TRUE(first->mailPassword.isEmpty());
    EXPECT_EQ(first->mailNo, QStringLiteral("200"));

    // Mailbox number check: taken and free.
    EXPECT_EQ(asAdmin(msg::withText(rqCheckVcMailNo, 250, 5, "200")).at(250), 0);
    EXPECT_EQ(asAdmin(msg::withText(rqCheckVcMailNo, 250, 5, "201")).at(250), 1);

    // A new password works at once; the old one no longer does.
    TUserRec changed = *first;
    changed.roleCode = role;
    changed.password = QStringLiteral("newpass");
    EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, changed)), 115));
    EXPECT_TRUE(hasCode(connected()->login("FIRST", "secret"), errBadPassword));
    // The new password also matches in another case, and the login in lower case.
    EXPECT_TRUE(hasCode(connected()->login("first", "NEWPASS"), 101));

    // Deleting: unknown, active, with voice mail, then a plain inactive user.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteUser, 30, 20, "GHOST")), errBadLogin));
    // FIRST is still active and is refused with errUserActive, so NOBOX1 and NOBOX2 are made
    // inactive before their deletion is tried.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteUser, 30, 20, "first")), errUserActive));
    for (const char* login : {"NOBOX1", "NOBOX2"}) {
        TUserRec off = *listed(login);
        off.roleCode = role;
        off.active = false;
        EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, off)), 115)) << login;
    }
    // The voice-mail row is inserted through the service's own query object, giving NOBOX2 a
    // message that blocks his deletion.
    service_.call([](SecretaryService& s) {
        TMyQuery& q = s.MyQuery();
        q.Close();
        q.ClearSQL();
        q.AddSQL(
            "insert into voicemail (usercode, washear, filename) select code, 'false', 'a.wav' "
            "from users where login = 'NOBOX2'");
        ASSERT_TRUE(q.ExecSQL());
    });
    EXPECT_TRUE(
        hasCode(asAdmin(msg::withText(rqDeleteUser, 30, 20, "nobox2")), errUserHasVoiceMail));
    // 124 is the success reply to request 24; NOBOX1 has no voice mail, and afterwards he is gone
    // from the list.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteUser, 30, 20, "nobox1")), 124));
    EXPECT_FALSE(listed("NOBOX1"));

    const QString log = serviceLog();
    EXPECT_FALSE(log.contains(QStringLiteral("secret"), Qt::CaseInsensitive));
    EXPECT_FALSE(log.contains(QStringLiteral("newpass"), Qt::CaseInsensitive));
}

TEST_F(UserRequestsTest, OwnRecordOnlyWithRightFive) {
    // Right 5 alone lets a user change his own record; rqChangeUser is also opened by right 4,
    // which this role lacks.
    const int32_t self = addRole(QStringLiteral("Сам себе"), {5});
    const int32_t other = addRole(QStringLiteral("Другая"), {1, 4});
    addUser(newUser(QStringLiteral("SELF"), self, "400"));
    addUser(newUser(QStringLiteral("NEIGHBOUR"), self, "401"));
    auto c = connected();
    EXPECT_TRUE(hasCode(c->login("SELF", "secret"), 101));

    TUserRec neighbour = newUser(QStringLiteral("NEIGHBOUR"), self, "401");
    neighbour.surname = QStringLiteral("Взломщик");
    // With right 5, another user's record is refused as protected rather than with -4.
    EXPECT_TRUE(hasCode(c->request(msg::user(rqChangeUser, neighbour)), errUserProtected));

    // His own record: names and passwords change; role, active flag, longest
    // message and mailbox number keep their stored values.
    TUserRec mine = newUser(QStringLiteral("self"), other, "499");
    mine.surname = QStringLiteral("Новиков");
    mine.active = false;
    mine.maxLength = 0.5;
    mine.password = QStringLiteral("mine2");
    EXPECT_TRUE(hasCode(c->request(msg::user(rqChangeUser, mine)), 115));
    const auto stored = listed("SELF");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->surname, QStringLiteral("Новиков"));
    EXPECT_EQ(stored->roleName, QStringLiteral("Сам себе"));
    EXPECT_TRUE(stored->active);
    EXPECT_EQ(stored->mailNo, QStringLiteral("400"));
    EXPECT_DOUBLE_EQ(stored->maxLength, 60.0 / 86400);
    EXPECT_EQ(listed("NEIGHBOUR")->surname, QStringLiteral("Петров"));
    EXPECT_TRUE(hasCode(connected()->login("SELF", "mine2"), 101));
}

TEST_F(UserRequestsTest, RoleChangeReachesTheUsersConsolesAfterTheReply) {
    // Right 4 is what separates the two roles; only "Редакторы" gets rqDeleteUser past the rights
    // check.
    const int32_t viewers = addRole(QStringLiteral("Зрители"), {3});
    const int32_t editors = addRole(QStringLiteral("Редакторы"), {3, 4});
    addUser(newUser(QStringLiteral("MOVER"), viewers, "500"));
    auto a = connected();
    auto b = connected();
    EXPECT_TRUE(hasCode(a->login("MOVER", "secret"), 101));
    EXPECT_TRUE(hasCode(b->login("MOVER", "secret"), 101));
    // As a viewer, MOVER lacks right 4, so deleting "x" is refused with -4.
    EXPECT_TRUE(hasCode(a->request(msg::withText(rqDeleteUser, 30, 20, "x")), errNoRights));

    TUserRec u = *listed("MOVER");
    u.roleCode = editors;
    // The superuser's change must reach both of MOVER's consoles.
    EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, u)), 115));
    for (WireClient* c : {a.get(), b.get()}) {
        EXPECT_TRUE(hasCode(c->readMessage(), ntfRightsChanged));
        // The new rights hold for the very next request.
        EXPECT_TRUE(hasCode(c->request(msg::withText(rqDeleteUser, 30, 20, "x")), errBadLogin));
    }

    // A user who moves himself gets 115 first, then the notice.
    TUserRec back = u;
    back.roleCode = viewers;
    // The console that made the change reads 115 before its own -45; the other console gets only
    // the notice.
    EXPECT_TRUE(hasCode(a->request(msg::user(rqChangeUser, back)), 115));
    EXPECT_TRUE(hasCode(a->readMessage(), ntfRightsChanged));
    EXPECT_TRUE(hasCode(b->readMessage(), ntfRightsChanged));

    // Deactivating a user who is logged in is refused until his consoles leave.
    TUserRec off = back;
    off.active = false;
    EXPECT_TRUE(hasCode(asAdmin(msg::user(rqChangeUser, off)), errUserProtected));
    a->disconnect();
    b->disconnect();
    QByteArray r;
    // The service notices the closed consoles on its own, so the change is retried up to 100
    // times. r keeps the last reply, and hasCode below shows it if every try was refused.
    for (int i = 0; i < 100; ++i) {  // the service notices the close on its own loop
        r = asAdmin(msg::user(rqChangeUser, off));
        if (!reply::isError(r, errUserProtected)) {
            break;
        }
    }
    EXPECT_TRUE(hasCode(r, 115));
}

TEST_F(UserRequestsTest, RolesAndRightsLists) {
    // 122 is the add role's success; "ГОСТИ" clashes because role names match without regard to
    // case.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqAddRole, 51, 20, "Гости")), 122));
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqAddRole, 51, 20, "ГОСТИ")), errRoleExists));
    const int32_t guests = roleCode(QStringLiteral("Гости"));
    ASSERT_NE(guests, 0);

    const std::vector<TRightRec> all = reply::rights(asAdmin(msg::request(rqSendRightList)));
    // All 17 rights are listed in order of code, so all[code - 1] is right `code`; this list marks
    // none of them as checked.
    ASSERT_EQ(all.size(), 17u);
    EXPECT_EQ(all[0].code, 1);
    EXPECT_EQ(all[0].checked, 0);
    EXPECT_FALSE(all[16].name.isEmpty());

    EXPECT_TRUE(hasCode(asAdmin(msg::setRights(guests, std::vector<int>{2, 12})), 120));
    const auto granted = reply::roleRights(asAdmin(msg::withI32(rqSendRoleToRight, 26, guests)));
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(granted[0].roleCode, guests);
    EXPECT_EQ(granted[0].roleName, QStringLiteral("Гости"));
    EXPECT_EQ(granted[0].rightName, all[granted[0].rightCode - 1].name);

    // A count that claims more items than the message carries changes nothing.
    for (const int32_t lie : {3, -1, 1 << 30}) {
        QByteArray m = msg::setRights(guests, std::vector<TRightRec>{{1, 7, QString()}});
        wire::putI32(m, 34, lie);
        m.resize(38 + 106);
        wire::putI32(m, 0, static_cast<int32_t>(m.size()));
        EXPECT_TRUE(hasCode(asAdmin(m), errUnknownRequest)) << lie;
    }
    // The refused messages left the role's two rights unchanged.
    EXPECT_EQ(reply::roleRights(asAdmin(msg::withI32(rqSendRoleToRight, 26, guests))).size(), 2u);

    // A role with rights, then with users, cannot be deleted; an empty one can.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteRole, 51, 20, "гости")), errRoleHasRights));
    EXPECT_TRUE(hasCode(asAdmin(msg::setRights(guests, std::vector<int>{})), 120));
    addUser(newUser(QStringLiteral("GUEST"), guests));
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteRole, 51, 20, "Гости")), errRoleHasUsers));
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteRole, 51, 20, "Нет такой")), errNoRole));
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqAddRole, 51, 20, "Пустая")), 122));
    // 123 is the delete's success, and the lower-case name still finds the role.
    EXPECT_TRUE(hasCode(asAdmin(msg::withText(rqDeleteRole, 51, 20, "пустая")), 123));
    EXPECT_EQ(roleCode(QStringLiteral("Пустая")), 0);
}
