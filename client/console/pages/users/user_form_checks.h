#pragma once
// The checks of the user dialog's "ОК" as a plain function of its values, and
// the other rules of the dialog that need no widget.

#include <QString>
#include <optional>

#include "records/user_rec.h"
#include "time/tdatetime.h"

namespace userform {

// What the dialog holds when "ОК" is pressed, and what the service already
// keeps for the user. The service never sends a password: an existing user's
// password fields start empty, and empty fields keep the stored password.
struct Values {
    QString login;
    QString password;
    QString password2;
    std::optional<tdt::TDateTime> maxLength;  // nothing: not a valid time
    QString mailNo;
    QString mailPassword;
    QString mailPassword2;
    bool roleChosen = false;

    bool passwordStored = false;      // an existing user
    bool mailPasswordStored = false;  // an existing user who already has a mailbox
    // False in the limited dialog of a user without a mailbox: he cannot give
    // himself one, so the mailbox fields are not asked for.
    bool mailboxAsked = true;
};

// The first failing check's message, in the dialog's order; nothing when all pass.
std::optional<QString> check(const Values& v);

// What the service keeps for `user` as the dialog receives it.
bool passwordStored(const TUserRec& user);
bool mailPasswordStored(const TUserRec& user);

// The record the dialog edits for a user changing his own data: the session's
// user without passwords, which the dialog never shows.
TUserRec ownUserCopy(const TUserRec& sessionUser);
// The session's user once the service has accepted `sent`: a typed password
// replaces the one the session logs in with, an empty one keeps it.
TUserRec acceptedOwnUser(const TUserRec& sessionUser, const TUserRec& sent);

// A new user: every text empty, active, longest voice message five minutes.
TUserRec newUser();

// The grid's "ФИО": the surname, then the initials of the first name and the
// patronymic, each a blank, a letter and ".".
QString shortName(const TUserRec& user);

// Message of a role name longer than a role holds; nothing for a name that fits.
std::optional<QString> roleNameProblem(const QString& trimmedName);

// The question before deleting a user or a role.
QString deleteUserQuestion(const QString& login);
QString deleteRoleQuestion(const QString& name);

}  // namespace userform
