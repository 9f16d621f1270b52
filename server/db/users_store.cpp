#include "db/users_store.h"

UsersStore::UserColumns UsersStore::userColumns() const {
    return {column("code"),   column("login"),  column("name"),      column("rolecode"),
            column("parole"), column("fam"),    column("im"),        column("ot"),
            column("notice"), column("active"), column("maxlength"), column("mailno")};
}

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

db::Fetched<std::optional<StoredUser>> UsersStore::oneUser(const QString& sql,
                                                           const QString& login) {
    if (!open(sql, {{"prmStr", login}})) {
        return {};
    }
    std::optional<StoredUser> user;
    if (q_.Next()) {
        user = readUser(userColumns());
    }
    return done(std::move(user));
}

db::Fetched<std::optional<StoredUser>> UsersStore::findActive(const QString& login) {
    return oneUser(QStringLiteral("select a.*, b.name from users a, roles b where login = :prmStr "
                                  "and a.\"active\" = 'true' and a.rolecode=b.code"),
                   login);
}

db::Fetched<std::optional<StoredUser>> UsersStore::findByLogin(const QString& login) {
    return oneUser(QStringLiteral("select * from users where upper(login)=:prmStr"), login);
}

db::Fetched<bool> UsersStore::loginTaken(const QString& login) {
    return any(QStringLiteral("select * from users where login = :prmStr"), {{"prmStr", login}});
}

db::Fetched<std::vector<TUserRec>> UsersStore::userList() {
    if (!open(QStringLiteral("select a.*, b.name from users a, roles b where a.rolecode=b.code"))) {
        return {};
    }
    const UserColumns c = userColumns();
    std::vector<TUserRec> users;
    while (q_.Next()) {
        TUserRec u = readUser(c).rec;
        u.roleCode = 0;
        users.push_back(std::move(u));
    }
    return done(std::move(users));
}

db::Fetched<bool> UsersStore::mailNoTaken(const QString& mailNo) {
    return any(QStringLiteral("select mailno from users where mailno = :prmStr"),
               {{"prmStr", mailNo}});
}

db::Fetched<bool> UsersStore::mailNoTakenByOther(const QString& mailNo, const QString& login) {
    return any(
        QStringLiteral("select mailno from users where mailno = :prmStr and login <> :prmStr2"),
        {{"prmStr", mailNo}, {"prmStr2", login}});
}

db::Fetched<bool> UsersStore::hasVoiceMail(const QString& login) {
    return any(QStringLiteral("select b.* from users a, voicemail b where a.code=b.usercode and "
                              "upper(a.login)=upper(:prmStr)"),
               {{"prmStr", login}});
}

bool UsersStore::updateUser(const UserWrite& w) {
    // An empty password keeps the stored one.
    QString sql = QStringLiteral("update users set ");
    if (!w.passwordHash.isEmpty()) {
        sql += QStringLiteral("parole=:prmStr, ");
    }
    if (!w.mailPasswordHash.isEmpty()) {
        sql += QStringLiteral("mailpassword=:prmStr8, ");
    }
    sql += QStringLiteral(
        "fam=:prmStr2, im=:prmStr3, ot=:prmStr4, notice=:prmStr5, \"active\"=:prmBool, "
        "rolecode=:prmInt, maxlength=:prmDateTime1, mailno=:prmStr7 where login=:prmStr6");
    return exec(sql, {{"prmStr", w.passwordHash},
                      {"prmStr2", w.rec.surname},
                      {"prmStr3", w.rec.firstName},
                      {"prmStr4", w.rec.patronymic},
                      {"prmStr5", w.rec.notice},
                      {"prmBool", w.rec.active},
                      {"prmInt", w.rec.roleCode},
                      {"prmDateTime1", w.rec.maxLength},
                      {"prmStr6", w.rec.login},
                      {"prmStr7", w.mailNo},
                      {"prmStr8", w.mailPasswordHash}});
}

bool UsersStore::insertUser(const UserWrite& w) {
    return exec(QStringLiteral("insert into users (login, parole, fam, im, ot, notice, \"active\", "
                               "rolecode, maxlength, mailno, mailpassword) values (:prmStr6, "
                               ":prmStr, :prmStr2, :prmStr3, :prmStr4, :prmStr5, :prmBool, "
                               ":prmInt, :prmDateTime1, :prmStr7, :prmStr8)"),
                {{"prmStr", w.passwordHash},
                 {"prmStr2", w.rec.surname},
                 {"prmStr3", w.rec.firstName},
                 {"prmStr4", w.rec.patronymic},
                 {"prmStr5", w.rec.notice},
                 {"prmBool", w.rec.active},
                 {"prmInt", w.rec.roleCode},
                 {"prmDateTime1", w.rec.maxLength},
                 {"prmStr6", w.rec.login},
                 {"prmStr7", w.mailNo},
                 {"prmStr8", w.mailPasswordHash}});
}

bool UsersStore::deleteUser(const QString& login) {
    return exec(QStringLiteral("delete from users where upper(login)=upper(:prmStr)"),
                {{"prmStr", login}});
}

db::Fetched<std::vector<int>> UsersStore::rightCodes(int32_t roleCode) {
    if (!open(QStringLiteral("select coderight from rolelinkrights where coderole = :prmInt"),
              {{"prmInt", roleCode}})) {
        return {};
    }
    const int code = column("coderight");
    std::vector<int> codes;
    while (q_.Next()) {
        codes.push_back(q_.Field(code).AsInteger());
    }
    return done(std::move(codes));
}

db::Fetched<std::optional<QString>> UsersStore::roleName(int32_t roleCode) {
    if (!open(QStringLiteral("select name from roles where code=:prmInt"),
              {{"prmInt", roleCode}})) {
        return {};
    }
    std::optional<QString> name;
    if (q_.Next()) {
        name = text(column("name"));
    }
    return done(std::move(name));
}

db::Fetched<std::vector<TRoleRec>> UsersStore::roleList() {
    if (!open(QStringLiteral("select * from roles order by name"))) {
        return {};
    }
    const int name = column("name");
    const int code = column("code");
    std::vector<TRoleRec> roles;
    while (q_.Next()) {
        roles.push_back({0, text(name), q_.Field(code).AsInteger()});
    }
    return done(std::move(roles));
}

db::Fetched<std::vector<TRoleRightRec>> UsersStore::rightsOfRole(int32_t roleCode) {
    if (!open(QStringLiteral("select * from roles a, rolelinkrights b, rights c where "
                             "a.code=:prmInt and c.code=b.coderight and a.code=b.coderole"),
              {{"prmInt", roleCode}})) {
        return {};
    }
    const int role = column("coderole");
    const int roleName = column("name");
    const int right = column("coderight");
    const int rightName = column("name_1");
    std::vector<TRoleRightRec> rows;
    while (q_.Next()) {
        rows.push_back({q_.Field(role).AsInteger(), text(roleName), q_.Field(right).AsInteger(),
                        text(rightName)});
    }
    return done(std::move(rows));
}

db::Fetched<std::vector<TRightRec>> UsersStore::rightList() {
    if (!open(QStringLiteral("select * from rights"))) {
        return {};
    }
    const int code = column("code");
    const int name = column("name");
    std::vector<TRightRec> rights;
    while (q_.Next()) {
        rights.push_back({0, q_.Field(code).AsInteger(), text(name)});
    }
    return done(std::move(rights));
}

bool UsersStore::replaceRoleRights(int32_t roleCode, const std::vector<int32_t>& rightCodes) {
    const bool inTransaction = begin();
    const auto fail = [&] {
        if (inTransaction) {
            rollback();
        }
        return false;
    };
    if (!exec(QStringLiteral("delete from rolelinkrights where coderole=:prmInt"),
              {{"prmInt", roleCode}})) {
        return fail();
    }
    for (const int32_t code : rightCodes) {
        if (!exec(QStringLiteral("insert into rolelinkrights values (:prmInt, :prmInt2)"),
                  {{"prmInt", roleCode}, {"prmInt2", code}})) {
            return fail();
        }
    }
    return !inTransaction || commit();
}

db::Fetched<QStringList> UsersStore::loginsOfRole(int32_t roleCode) {
    if (!open(QStringLiteral("select login from users where rolecode in "
                             "(select code from roles where code=:prmInt)"),
              {{"prmInt", roleCode}})) {
        return {};
    }
    const int login = column("login");
    QStringList logins;
    while (q_.Next()) {
        logins << text(login);
    }
    return done(std::move(logins));
}

db::Fetched<std::optional<TRoleRec>> UsersStore::findRole(const QString& name) {
    if (!open(QStringLiteral("select * from roles where upper(name)=upper(:prmStr)"),
              {{"prmStr", name}})) {
        return {};
    }
    std::optional<TRoleRec> role;
    if (q_.Next()) {
        role = TRoleRec{0, text(column("name")), q_.Field(column("code")).AsInteger()};
    }
    return done(std::move(role));
}

db::Fetched<bool> UsersStore::roleHasUsers(const QString& name) {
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
    return exec(QStringLiteral("insert into roles (name) values (:prmStr)"), {{"prmStr", name}});
}

bool UsersStore::deleteRole(const QString& name) {
    return exec(QStringLiteral("delete from roles where upper(name)=upper(:prmStr)"),
                {{"prmStr", name}});
}

db::Fetched<std::optional<int32_t>> UsersStore::userCodeOf(const QString& login) {
    if (!open(QStringLiteral("select * from users where login=upper(:prmStr)"),
              {{"prmStr", login}})) {
        return {};
    }
    std::optional<int32_t> code;
    if (q_.Next()) {
        code = q_.Field(column("code")).AsInteger();
    }
    return done(code);
}

db::Fetched<bool> UsersStore::mailboxExists(const QString& mailNo) {
    return any(QStringLiteral("select * from users where mailno=:prmStr"), {{"prmStr", mailNo}});
}

db::Fetched<std::optional<QString>> UsersStore::mailPasswordHash(const QString& mailNo) {
    if (!open(QStringLiteral("select MailPassword from users where mailno=:prmStr"),
              {{"prmStr", mailNo}})) {
        return {};
    }
    std::optional<QString> hash;
    if (q_.Next()) {
        hash = q_.Field(column("MailPassword")).AsString();
    }
    return done(std::move(hash));
}

db::Fetched<std::optional<MaxLength>> UsersStore::maxLengthOfActive(const QString& login) {
    if (!open(QStringLiteral(
                  "select maxlength from users where login=:prmStr and users.\"active\"='true'"),
              {{"prmStr", login}})) {
        return {};
    }
    std::optional<MaxLength> length;
    if (q_.Next()) {
        const TMyField f = q_.Field(column("maxlength"));
        length = MaxLength{f.IsNull(), f.AsTDateTime()};
    }
    return done(length);
}
