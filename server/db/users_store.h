#pragma once
// Users, roles and rights: the tables users, roles, rights and rolelinkrights. Logins,
// passwords and mailbox numbers reach here upper-cased where the statements compare
// them; passwords only as salted hashes.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/store.h"
#include "records/role_rights.h"
#include "records/user_rec.h"

// One users row as the handlers need it; the password fields of `rec` stay empty.
struct StoredUser {
    TUserRec rec;          // code, login, role code and name (when joined), names, flags
    QString passwordHash;  // parole
};

// The values a change or an addition writes. An empty hash keeps (in a change) the
// stored password; a null mailbox number stores null.
struct UserWrite {
    TUserRec rec;  // login upper-cased; names, active, role code, longest message
    QString passwordHash;
    QString mailPasswordHash;
    QVariant mailNo;
};

// The longest voice message of an active user: found, and its value when not null.
struct MaxLength {
    bool isNull = true;
    double days = 0;
};

class UsersStore : public Store {
public:
    using Store::Store;

    // Log-in: the active user with this login and the name of his role.
    db::Fetched<std::optional<StoredUser>> findActive(const QString& login);
    // The user with this login (compared upper-cased), without his role's name.
    db::Fetched<std::optional<StoredUser>> findByLogin(const QString& login);
    db::Fetched<bool> loginTaken(const QString& login);
    // Every user with his role's name; role codes are 0, as the list reply wants them.
    db::Fetched<std::vector<TUserRec>> userList();
    // The same users, each handed to `take` as it is read (its texts are valid only
    // during the call); false when reading failed.
    bool userList(const std::function<void(const TUserView&)>& take);
    db::Fetched<bool> mailNoTaken(const QString& mailNo);
    db::Fetched<bool> mailNoTakenByOther(const QString& mailNo, const QString& login);
    db::Fetched<bool> hasVoiceMail(const QString& login);
    bool updateUser(const UserWrite& w);
    bool insertUser(const UserWrite& w);
    bool deleteUser(const QString& login);
    // Stores `fresh` as the user's password hash while `checked` is still the stored one.
    bool replacePasswordHash(const QString& login, const QString& checked, const QString& fresh);

    // The right codes of a role, as stored (callers keep those of 1..17).
    db::Fetched<std::vector<int>> rightCodes(int32_t roleCode);
    db::Fetched<std::optional<QString>> roleName(int32_t roleCode);
    db::Fetched<std::vector<TRoleRec>> roleList();
    db::Fetched<std::vector<TRoleRightRec>> rightsOfRole(int32_t roleCode);
    db::Fetched<std::vector<TRightRec>> rightList();
    // Replaces the rights of a role as a whole, or leaves them as they were.
    bool replaceRoleRights(int32_t roleCode, const std::vector<int32_t>& rightCodes);
    db::Fetched<std::vector<QString>> loginsOfRole(int32_t roleCode);
    // A role by its name, compared without regard to case.
    db::Fetched<std::optional<TRoleRec>> findRole(const QString& name);
    db::Fetched<bool> roleHasUsers(const QString& name);
    db::Fetched<bool> roleHasRights(const QString& name);
    bool addRole(const QString& name);
    bool deleteRole(const QString& name);

    // For the channel threads' voice-mail requests.
    db::Fetched<std::optional<int32_t>> userCodeOf(const QString& login);
    db::Fetched<bool> mailboxExists(const QString& mailNo);
    db::Fetched<std::optional<QString>> mailPasswordHash(const QString& mailNo);
    db::Fetched<std::optional<MaxLength>> maxLengthOfActive(const QString& login);

private:
    // The fields of a user row of the open statement, read as one record.
    struct UserColumns {
        int code, login, roleName, roleCode, parole, fam, im, ot, notice, active, maxLength, mailNo;
    };
    UserColumns userColumns() const;
    StoredUser readUser(const UserColumns& c) const;
    db::Fetched<std::optional<StoredUser>> oneUser(const QString& sql, const QString& login);
};
