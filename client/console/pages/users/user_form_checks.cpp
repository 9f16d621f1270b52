/*
 * Turns the user dialog's entries into one verdict and builds the records the dialog starts from
 * and hands back. check walks the fields in a fixed order and returns the first failing message.
 * It uses checkPair for both the login password and the mailbox password, so an existing record
 * may leave a pair empty. passwordStored and mailPasswordStored decide that from the record alone,
 * and ownUserCopy and acceptedOwnUser strip and restore the session's password around a user's
 * edit of his own data. The remaining helpers build display and question texts.
 */
#include "user_form_checks.h"

namespace userform {

namespace {

// 1/2879 of a day, a little over 30 seconds: the shortest longest voice message is above it.
constexpr double kMinMaxLength = 1.0 / 2879.0;
// Five minutes as a TDateTime.
constexpr double kDefaultMaxLength = 5.0 / (24.0 * 60.0);

// Trimming first makes a field of only blanks count as empty, so "  " fails the login check just
// as "" does.
bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

// A password pair that may be left empty when a password is stored already.
std::optional<QString> checkPair(const QString& first, const QString& second, bool stored,
                                 const QString& missing, const QString& differ) {
    // Only a pair left wholly blank is skipped; if either side holds text, the pair is checked as
    // a new password, so a stored password is replaced only when typed twice.
    if (stored && blank(first) && blank(second)) {
        return std::nullopt;  // the stored one stays
    }
    if (blank(first)) {
        return missing;
    }
    // Both sides are compared trimmed, so " secret " matches "secret", while case still counts and
    // "secreT" differs.
    if (first.trimmed() != second.trimmed()) {
        return differ;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> check(const Values& v) {
    if (blank(v.login)) {
        return QStringLiteral("Не указан логин!");
    }
    if (auto p = checkPair(v.password, v.password2, v.passwordStored,
                           QStringLiteral("Не определен пароль!"),
                           QStringLiteral("Пароли не совпадают!"))) {
        return p;
    }
    if (!v.maxLength) {
        return QStringLiteral("Ошибка ввода максимальной длины голосового сообщения!");
    }
    // Values are fractions of a day: 30 seconds is 30/86400 = 1/2880, below 1/2879, so it fails;
    // 31 seconds is about 1/2787 and passes.
    if (*v.maxLength <= kMinMaxLength) {
        return QStringLiteral(
            "Максимальная длина голосового сообщения\rдолжна быть больше 30 сек.!");
    }
    if (v.mailboxAsked) {
        if (blank(v.mailNo)) {
            return QStringLiteral("Не определен номер почтового ящика!");
        }
        if (auto p = checkPair(v.mailPassword, v.mailPassword2, v.mailPasswordStored,
                               QStringLiteral("Не определен пароль почтового ящика!"),
                               QStringLiteral("Пароли почтового ящика не совпадают!"))) {
            return p;
        }
    } else if (v.mailPassword.trimmed() != v.mailPassword2.trimmed()) {
        return QStringLiteral("Пароли почтового ящика не совпадают!");
    }
    if (!v.roleChosen) {
        return QStringLiteral("Не выбрана роль!");
    }
    return std::nullopt;
}

bool passwordStored(const TUserRec& user) {
    // A login in the record marks a user the service already knows; newUser leaves it empty.
    return !user.login.isEmpty();
}

bool mailPasswordStored(const TUserRec& user) {
    return passwordStored(user) && !user.mailNo.isEmpty();
}

TUserRec ownUserCopy(const TUserRec& sessionUser) {
    TUserRec u = sessionUser;
    u.password.clear();
    u.mailPassword.clear();
    return u;
}

TUserRec acceptedOwnUser(const TUserRec& sessionUser, const TUserRec& sent) {
    TUserRec u = sent;
    // An empty password in the sent record means the user kept his old one, so the password the
    // session logs in with stays in use.
    if (u.password.isEmpty()) {
        u.password = sessionUser.password;
    }
    u.mailPassword.clear();  // the session has no use for it
    return u;
}

TUserRec newUser() {
    TUserRec u;
    u.active = true;
    u.maxLength = kDefaultMaxLength;
    return u;
}

QString shortName(const TUserRec& user) {
    QString s = user.surname;
    for (const QString& name : {user.firstName, user.patronymic}) {
        if (!name.isEmpty()) {
            // Each given name adds a blank, its first letter and a dot: "Иванов", "Иван",
            // "Петрович" gives "Иванов И. П."; an empty surname leaves a leading blank, as in "
            // И.".
            s += QLatin1Char(' ') + name.left(1) + QLatin1Char('.');
        }
    }
    return s;
}

std::optional<QString> roleNameProblem(const QString& trimmedName) {
    // The limit is inclusive: a name of exactly kRoleNameChars characters passes, one more
    // produces the message.
    if (trimmedName.size() <= userrec::kRoleNameChars) {
        return std::nullopt;
    }
    return QStringLiteral("Слишком длинное имя роли (больше ") +
           QString::number(userrec::kRoleNameChars) + QStringLiteral(" символов)!");
}

QString deleteUserQuestion(const QString& login) {
    return QStringLiteral("Удалить пользователя \"") + login + QStringLiteral("\"?");
}

QString deleteRoleQuestion(const QString& name) {
    return QStringLiteral("Удалить роль \"") + name + QStringLiteral("\"?");
}

}  // namespace userform
