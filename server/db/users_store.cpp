/*
 * Reads and writes the users, roles, rights and rolelinkrights tables through the Store base:
 * lookups go through first, any, rows or each with named parameters, and writes go through exec.
 * User rows are decoded in one place: userColumns looks up the field indexes by name and readUser
 * turns the current row into a StoredUser, so any query given to oneUser must select those
 * columns. Changes and additions share one parameter map, userValues, and differ only in their
 * statement text. Replacing a role's rights is the one write that runs several statements, and it
 * does so inside a transaction when one can be begun.
 */
#include "db/users_store.h"

// Each index is looked up by column name; roleName takes the column called name, which the joined
// queries fill from roles.
UsersStore::UserColumns UsersStore::userColumns() const {
    return {column("code"),   column("login"),  column("name"),      column("rolecode"),
            column("parole"), column("fam"),    column("im"),        column("ot"),
            column("notice"), column("active"), column("maxlength"), column("mailno")};
}

// Copies the current row using the indexes from userColumns; the password hash goes to
// passwordHash and not into rec, and maxLength is read with AsTDateTime.
StoredUser UsersStore::readUser(const UserColumns& c) const {
    StoredUser u;
    u.rec.code = q_.Field(c.code).AsInteger();
    u.rec.login = text(c.login);
    u.rec.roleName = text(c.roleName);
    u.rec.roleCode = q_.Field(c.roleCode).AsInteger();
    u.rec.surname = text(c.fam);
    u.rec.firstName = text(c.im);
    u.rec.patronymic = text(c.ot);
    u.rec.notice = text(c.notice);
    u.rec.active = q_.Field(c.active).AsBoolean();
    u.rec.maxLength = q_.Field(c.maxLength).AsTDateTime();
    u.rec.mailNo = text(c.mailNo);
    u.passwordHash = text(c.parole);
    return u;
}

// Binds the login as :prmStr and decodes the first row returned; the reader resolves the columns
// itself, so the statement only has to select the users columns, plus name when the role's name is
// wanted.
db::Fetched<std::optional<StoredUser>> UsersStore::oneUser(const QString& sql,
                                                           const QString& login) {
    return first(sql, {{"prmStr", login}}, [this] { return readUser(userColumns()); });
}

db::Fetched<std::optional<StoredUser>> UsersStore::findActive(const QString& login) {
    // The login is matched exactly and only active users qualify; the join drops a user whose
    // rolecode has no roles row, so such a user is not found here.
    return oneUser(QStringLiteral("select a.*, b.name from users a, roles b where login = :prmStr "
                                  "and a.\"active\" = 'true' and a.rolecode=b.code"),
                   login);
}

db::Fetched<std::optional<StoredUser>> UsersStore::findByLogin(const QString& login) {
    // Only the stored login is upper-cased, so the caller must pass the login already upper-cased:
    // a stored 'Smith' is found by 'SMITH' but not by 'Smith'.
    return oneUser(QStringLiteral("select * from users where upper(login)=:prmStr"), login);
}

db::Fetched<bool> UsersStore::loginTaken(const QString& login) {
    // Exact comparison, so 'SMITH' and 'Smith' count as different logins here.
    return any(QStringLiteral("select * from users where login = :prmStr"), {{"prmStr", login}});
}

db::Fetched<std::vector<TUserRec>> UsersStore::userList() {
    std::vector<TUserRec> out;
    // The view overload hands over texts valid only during the callback, so each is copied into an
    // owned TUserRec before it is kept.
    const bool ok = userList([&out](const TUserView& u) {
        TUserRec r;
        r.code = u.code;
        r.login = u.login.toString();
        r.roleName = u.roleName.toString();
        r.surname = u.surname.toString();
        r.firstName = u.firstName.toString();
        r.patronymic = u.patronymic.toString();
        r.notice = u.notice.toString();
        r.active = u.active;
        r.maxLength = u.maxLength;
        r.mailNo = u.mailNo.toString();
        out.push_back(std::move(r));
    });
    // On a failed read the rows already gathered are dropped, and an empty list goes out with ok
    // false.
    return {ok, ok ? std::move(out) : std::vector<TUserRec>()};
}

bool UsersStore::userList(const std::function<void(const TUserView&)>& take) {
    // The join leaves out users whose rolecode has no roles row.
    return each(QStringLiteral("select a.*, b.name from users a, roles b where a.rolecode=b.code"),
                {}, [this, &take] {
                    // The column indexes are looked up when this reader is built and captured by
                    // value, then reused for every row it reads.
                    return [this, &take, c = userColumns()] {
                        // Role codes stay 0 and passwords empty, as the list reply wants them.
                        TUserView u;
                        u.code = integer(c.code);
                        u.login = textView(c.login);
                        u.roleName = textView(c.roleName);
                        u.surname = textView(c.fam);
                        u.firstName = textView(c.im);
                        u.patronymic = textView(c.ot);
                        u.notice = textView(c.notice);
                        u.active = boolean(c.active);
                        u.maxLength = dateTime(c.maxLength);
                        u.mailNo = textView(c.mailNo);
                        take(u);
                    };
                });
}

db::Fetched<bool> UsersStore::mailNoTaken(const QString& mailNo) {
    // Exact comparison of the mailbox number; a row with any login counts.
    return any(QStringLiteral("select mailno from users where mailno = :prmStr"),
               {{"prmStr", mailNo}});
}

db::Fetched<bool> UsersStore::mailNoTakenByOther(const QString& mailNo, const QString& login) {
    // The user's own row is excluded by login, so a change that keeps his mailbox number does not
    // see it as taken: mailno 101 held only by SMITH is free for SMITH and taken for anyone else.
    return any(
        QStringLiteral("select mailno from users where mailno = :prmStr and login <> :prmStr2"),
        {{"prmStr", mailNo}, {"prmStr2", login}});
}

db::Fetched<bool> UsersStore::hasVoiceMail(const QString& login) {
    // Both sides are upper-cased, so the login matches without regard to case; true when at least
    // one voicemail row belongs to that user.
    return any(QStringLiteral("select b.* from users a, voicemail b where a.code=b.usercode and "
                              "upper(a.login)=upper(:prmStr)"),
               {{"prmStr", login}});
}

namespace {

// The values a change and an addition write, by their parameter names.
db::Params userValues(const UserWrite& w) {
    // The same map serves both statements: the update uses prmStr6, the login, only in its where
    // clause, so a change never renames a user, while the insert writes it as the login column.
    return {{"prmStr", w.passwordHash},     {"prmStr2", w.rec.surname},
            {"prmStr3", w.rec.firstName},   {"prmStr4", w.rec.patronymic},
            {"prmStr5", w.rec.notice},      {"prmBool", w.rec.active},
            {"prmInt", w.rec.roleCode},     {"prmDateTime1", w.rec.maxLength},
            {"prmStr6", w.rec.login},       {"prmStr7", w.mailNo},
            {"prmStr8", w.mailPasswordHash}};
}

}  // namespace

bool UsersStore::updateUser(const UserWrite& w) {
    // An empty password keeps the stored one.
    QString sql = QStringLiteral("update users set ");
    // Each optional clause ends with a comma because the fixed part that follows starts directly
    // with fam; with only a mail password given, the text reads 'update users set
    // mailpassword=:prmStr8, fam=...'.
    if (!w.passwordHash.isEmpty()) {
        sql += QStringLiteral("parole=:prmStr, ");
    }
    // An empty mail password hash likewise keeps the stored mailpassword.
    if (!w.mailPasswordHash.isEmpty()) {
        sql += QStringLiteral("mailpassword=:prmStr8, ");
    }
    // The row is picked by exact login, so w.rec.login must match the stored spelling.
    sql += QStringLiteral(
        "fam=:prmStr2, im=:prmStr3, ot=:prmStr4, notice=:prmStr5, \"active\"=:prmBool, "
        "rolecode=:prmInt, maxlength=:prmDateTime1, mailno=:prmStr7 where login=:prmStr6");
    return exec(sql, userValues(w));
}

bool UsersStore::insertUser(const UserWrite& w) {
    // Both password hashes are written as given, empty or not, unlike in updateUser.
    return exec(QStringLiteral("insert into users (login, parole, fam, im, ot, notice, \"active\", "
                               "rolecode, maxlength, mailno, mailpassword) values (:prmStr6, "
                               ":prmStr, :prmStr2, :prmStr3, :prmStr4, :prmStr5, :prmBool, "
                               ":prmInt, :prmDateTime1, :prmStr7, :prmStr8)"),
                userValues(w));
}

bool UsersStore::deleteUser(const QString& login) {
    // Case-insensitive on both sides, unlike findActive and loginTaken.
    return exec(QStringLiteral("delete from users where upper(login)=upper(:prmStr)"),
                {{"prmStr", login}});
}

bool UsersStore::replacePasswordHash(const QString& login, const QString& checked,
                                     const QString& fresh) {
    // The comparison and the write happen in the same statement rather than as a read followed by
    // a write.
    return exec(QStringLiteral("update users set parole=:prmStr2 where "
                               "upper(login)=upper(:prmStr) and parole=:prmStr1"),
                {{"prmStr", login}, {"prmStr1", checked}, {"prmStr2", fresh}});
}

db::Fetched<std::vector<int>> UsersStore::rightCodes(int32_t roleCode) {
    // Codes come back as stored, in the order the database returns them.
    return rows(QStringLiteral("select coderight from rolelinkrights where coderole = :prmInt"),
                {{"prmInt", roleCode}}, [this] {
                    return
                        [this, code = column("coderight")] { return q_.Field(code).AsInteger(); };
                });
}

db::Fetched<std::optional<QString>> UsersStore::roleName(int32_t roleCode) {
    // Empty optional when no role has this code.
    return first(QStringLiteral("select name from roles where code=:prmInt"),
                 {{"prmInt", roleCode}}, [this] { return text(column("name")); });
}

db::Fetched<std::vector<TRoleRec>> UsersStore::roleList() {
    // Ordered by name; the first field of each TRoleRec is filled with 0.
    return rows(QStringLiteral("select * from roles order by name"), {}, [this] {
        return [this, name = column("name"), code = column("code")] {
            return TRoleRec{0, text(name), q_.Field(code).AsInteger()};
        };
    });
}

db::Fetched<std::vector<TRoleRightRec>> UsersStore::rightsOfRole(int32_t roleCode) {
    // The join brings two name columns, from roles and from rights; the reader takes name as the
    // role's and name_1 as the right's.
    return rows(QStringLiteral("select * from roles a, rolelinkrights b, rights c where "
                               "a.code=:prmInt and c.code=b.coderight and a.code=b.coderole"),
                {{"prmInt", roleCode}}, [this] {
                    return [this, role = column("coderole"), roleName = column("name"),
                            right = column("coderight"), rightName = column("name_1")] {
                        return TRoleRightRec{q_.Field(role).AsInteger(), text(roleName),
                                             q_.Field(right).AsInteger(), text(rightName)};
                    };
                });
}

db::Fetched<std::vector<TRightRec>> UsersStore::rightList() {
    // Unordered; as in roleList, the first field is 0.
    return rows(QStringLiteral("select * from rights"), {}, [this] {
        return [this, code = column("code"), name = column("name")] {
            return TRightRec{0, q_.Field(code).AsInteger(), text(name)};
        };
    });
}

bool UsersStore::replaceRoleRights(int32_t roleCode, const std::vector<int32_t>& rightCodes) {
    // If no transaction could be begun, the statements run without one and fail only skips the
    // rollback.
    const bool inTransaction = begin();
    const auto fail = [&] {
        if (inTransaction) {
            rollback();
        }
        return false;
    };
    // The old links go first so that the new list replaces them rather than adding to them; an
    // empty rightCodes leaves the role with no rights.
    if (!exec(QStringLiteral("delete from rolelinkrights where coderole=:prmInt"),
              {{"prmInt", roleCode}})) {
        return fail();
    }
    // Each code gets its own insert, bound as role first and right second; with rightCodes {3, 5}
    // a successful run leaves exactly the rows (role, 3) and (role, 5).
    for (const int32_t code : rightCodes) {
        if (!exec(QStringLiteral("insert into rolelinkrights values (:prmInt, :prmInt2)"),
                  {{"prmInt", roleCode}, {"prmInt2", code}})) {
            return fail();
        }
    }
    // Without a transaction the result is true once every statement has succeeded; with one it is
    // what commit reports.
    return !inTransaction || commit();
}

db::Fetched<std::vector<QString>> UsersStore::loginsOfRole(int32_t roleCode) {
    // The subquery yields the code only when that role exists, so logins are listed only for an
    // existing role.
    return rows(QStringLiteral("select login from users where rolecode in "
                               "(select code from roles where code=:prmInt)"),
                {{"prmInt", roleCode}},
                [this] { return [this, login = column("login")] { return text(login); }; });
}

db::Fetched<std::optional<TRoleRec>> UsersStore::findRole(const QString& name) {
    // Both sides are upper-cased, so 'Admin' finds a role stored as 'ADMIN'.
    return first(QStringLiteral("select * from roles where upper(name)=upper(:prmStr)"),
                 {{"prmStr", name}}, [this] {
                     return TRoleRec{0, text(column("name")), q_.Field(column("code")).AsInteger()};
                 });
}

db::Fetched<bool> UsersStore::roleHasUsers(const QString& name) {
    // Matches the role by name without regard to case; any users row carrying its code makes the
    // result true.
    return any(QStringLiteral("select b.* from roles a, users b where a.code=b.rolecode and "
                              "upper(a.name)=upper(:prmStr)"),
               {{"prmStr", name}});
}

db::Fetched<bool> UsersStore::roleHasRights(const QString& name) {
    return any(QStringLiteral("select b.* from roles a, rolelinkrights b where a.code=b.coderole "
                              "and upper(a.name)=upper(:prmStr)"),
               {{"prmStr", name}});
}

bool UsersStore::addRole(const QString& name) {
    // The connection's msSql flag picks the statement; only the other branch fills nameupper.
    if (connection().msSql) {
        return exec(QStringLiteral("insert into roles (name) values (:prmStr)"),
                    {{"prmStr", name}});
    }
    // The local tables keep the name upper-cased beside it for their unique index.
    return exec(QStringLiteral("insert into roles (name, nameupper) values (:prmStr, :prmStr2)"),
                {{"prmStr", name}, {"prmStr2", name.toUpper()}});
}

bool UsersStore::deleteRole(const QString& name) {
    return exec(QStringLiteral("delete from roles where upper(name)=upper(:prmStr)"),
                {{"prmStr", name}});
}

db::Fetched<std::optional<int32_t>> UsersStore::userCodeOf(const QString& login) {
    // Here the parameter is upper-cased and the stored login is not: 'smith' finds a stored
    // 'SMITH', but a login stored in mixed case is not found.
    return first(QStringLiteral("select * from users where login=upper(:prmStr)"),
                 {{"prmStr", login}}, [this] { return q_.Field(column("code")).AsInteger(); });
}

db::Fetched<bool> UsersStore::mailboxExists(const QString& mailNo) {
    // The same check as mailNoTaken, selecting whole rows.
    return any(QStringLiteral("select * from users where mailno=:prmStr"), {{"prmStr", mailNo}});
}

db::Fetched<std::optional<QString>> UsersStore::mailPasswordHash(const QString& mailNo) {
    // Empty optional when no user has this mailbox number.
    return first(QStringLiteral("select MailPassword from users where mailno=:prmStr"),
                 {{"prmStr", mailNo}},
                 [this] { return q_.Field(column("MailPassword")).AsString(); });
}

db::Fetched<std::optional<MaxLength>> UsersStore::maxLengthOfActive(const QString& login) {
    // The outer optional is empty when no active user has this exact login; IsNull is read
    // alongside the value so callers can tell a stored null from a stored length.
    return first(QStringLiteral(
                     "select maxlength from users where login=:prmStr and users.\"active\"='true'"),
                 {{"prmStr", login}}, [this] {
                     const TMyField f = q_.Field(column("maxlength"));
                     return MaxLength{f.IsNull(), f.AsTDateTime()};
                 });
}
