// The user dialog's "ОК" checks in their order with their messages, and the
// records the dialog starts from and leaves to the session.

#include "user_form_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One second as a fraction of a day, the unit the checks use for the longest voice message; 300 of
// them are five minutes.
constexpr double kSecond = 1.0 / 86400.0;

// A new user with every field filled as the checks want it.
userform::Values filled() {
    userform::Values v;
    v.login = QStringLiteral("ivanov");
    // Both fields of each pair are set equal so every pair check passes; each case below then
    // spoils one field.
    v.password = v.password2 = QStringLiteral("secret");
    v.maxLength = 300 * kSecond;
    v.mailNo = QStringLiteral("101");
    v.mailPassword = v.mailPassword2 = QStringLiteral("1234");
    v.roleChosen = true;
    return v;
}

// An existing user with a mailbox: both passwords may stay empty.
userform::Values existing() {
    userform::Values v = filled();
    // Clearing all four password fields while marking both as stored models a record the service
    // lists, whose passwords are never sent.
    v.password = v.password2 = v.mailPassword = v.mailPassword2 = QString();
    v.passwordStored = v.mailPasswordStored = true;
    return v;
}

// A label printed on failure, a factory that builds fresh values for the case, and the expected
// message.
struct Case {
    const char* what;
    std::function<userform::Values()> values;
    const char* message;  // null: accepted
};

TEST(UserFormChecks, EachCheckInOrderWithItsMessage) {
    // The cases rely on check's order: each breaks one field of otherwise valid values, and one
    // breaks several to show that only the first message comes back.
    const Case cases[] = {
        {"all filled", filled, nullptr},
        {"login of blanks",
         [] {
             auto v = filled();
             v.login = QStringLiteral("  ");
             return v;
         },
         "Не указан логин!"},
        {"login first of several faults",
         [] {
             auto v = filled();
             v.login.clear();
             v.password.clear();
             // Login, password and role all fail here; only the login message is expected, since
             // check stops at the first failure.
             v.roleChosen = false;
             return v;
         },
         "Не указан логин!"},
        {"new user without password",
         [] {
             auto v = filled();
             // A single space counts as empty after trimming, and with no stored password the pair
             // must be typed.
             v.password = v.password2 = QStringLiteral(" ");
             return v;
         },
         "Не определен пароль!"},
        {"passwords differ",
         [] {
             auto v = filled();
             v.password2 = QStringLiteral("secreT");
             return v;
         },
         "Пароли не совпадают!"},
        {"passwords equal once trimmed",
         [] {
             auto v = filled();
             v.password2 = QStringLiteral(" secret ");
             return v;
         },
         nullptr},
        {"no valid time",
         [] {
             auto v = filled();
             v.maxLength.reset();
             return v;
         },
         "Ошибка ввода максимальной длины голосового сообщения!"},
        {"30 seconds",
         [] {
             auto v = filled();
             // 30 seconds is 1/2880 of a day, not above the limit 1/2879, so it is rejected; 31
             // seconds is above it.
             v.maxLength = 30 * kSecond;
             return v;
         },
         "Максимальная длина голосового сообщения\rдолжна быть больше 30 сек.!"},
        {"31 seconds",
         [] {
             auto v = filled();
             v.maxLength = 31 * kSecond;
             return v;
         },
         nullptr},
        {"no mailbox number",
         [] {
             auto v = filled();
             v.mailNo.clear();
             return v;
         },
         "Не определен номер почтового ящика!"},
        {"new mailbox without password",
         [] {
             auto v = filled();
             // filled has no stored mailbox password, so empty mailbox fields here mean a new
             // mailbox without a password.
             v.mailPassword = v.mailPassword2 = QString();
             return v;
         },
         "Не определен пароль почтового ящика!"},
        {"mailbox passwords differ",
         [] {
             auto v = filled();
             v.mailPassword2 = QStringLiteral("4321");
             return v;
         },
         "Пароли почтового ящика не совпадают!"},
        {"no role",
         [] {
             auto v = filled();
             v.roleChosen = false;
             return v;
         },
         "Не выбрана роль!"},

        // What the service keeps stays when both fields of a pair are left empty.
        {"existing user keeps both passwords", existing, nullptr},
        {"existing user types a new password only once",
         [] {
             auto v = existing();
             // Typing only the first field ends the blank-pair exemption, and the empty
             // confirmation then differs.
             v.password = QStringLiteral("new");
             return v;
         },
         "Пароли не совпадают!"},
        {"existing user types only the confirmation",
         [] {
             auto v = existing();
             // With the first field empty the pair is not wholly blank yet holds no password, so
             // the missing message comes before any comparison.
             v.password2 = QStringLiteral("new");
             return v;
         },
         "Не определен пароль!"},
        {"existing user gets a mailbox for the first time",
         [] {
             auto v = existing();
             // Once mailPasswordStored is false, the empty mailbox fields of existing count as
             // missing, even though the login password may stay empty.
             v.mailPasswordStored = false;
             return v;
         },
         "Не определен пароль почтового ящика!"},
        {"existing user's new mailbox passwords differ",
         [] {
             auto v = existing();
             v.mailPassword = QStringLiteral("11");
             v.mailPassword2 = QStringLiteral("12");
             return v;
         },
         "Пароли почтового ящика не совпадают!"},

        // The limited dialog of a user without a mailbox, who cannot give himself one.
        {"limited without mailbox",
         [] {
             auto v = existing();
             v.mailNo.clear();
             v.mailPasswordStored = false;
             // With mailboxAsked false, an empty mailbox number is accepted and the mailbox pair
             // is only compared.
             v.mailboxAsked = false;
             return v;
         },
         nullptr},
        {"limited without mailbox, passwords typed differ",
         [] {
             auto v = existing();
             v.mailNo.clear();
             v.mailboxAsked = false;
             // One typed mailbox field against an empty second one fails the comparison even
             // though no mailbox is asked.
             v.mailPassword = QStringLiteral("1");
             return v;
         },
         "Пароли почтового ящика не совпадают!"},
    };
    for (const Case& c : cases) {
        // values() is called for each case, so every case starts from its own copy.
        const auto problem = userform::check(c.values());
        if (c.message) {
            EXPECT_EQ(problem, QString::fromUtf8(c.message)) << c.what;
        } else {
            // problem is dereferenced only inside the streamed message, which gtest evaluates only
            // when the expectation fails, that is, when problem holds a value.
            EXPECT_FALSE(problem) << c.what << ": " << problem->toStdString();
        }
    }
}

TEST(UserFormChecks, WhatTheServiceKeepsFollowsTheRecord) {
    TUserRec fresh = userform::newUser();
    // A fresh record has an empty login, so neither its password nor a mailbox password counts as
    // stored.
    EXPECT_FALSE(userform::passwordStored(fresh));
    EXPECT_FALSE(userform::mailPasswordStored(fresh));
    EXPECT_TRUE(fresh.active);
    EXPECT_DOUBLE_EQ(fresh.maxLength, 300 * kSecond);
    // newUser sets no role, and the record's roleCode is expected to be 0.
    EXPECT_EQ(fresh.roleCode, 0);

    TUserRec listed;
    listed.login = QStringLiteral("TULPO");
    // Any login marks the password as stored; the mailbox password counts only once mailNo is also
    // set.
    EXPECT_TRUE(userform::passwordStored(listed));
    EXPECT_FALSE(userform::mailPasswordStored(listed));
    listed.mailNo = QStringLiteral("7");
    EXPECT_TRUE(userform::mailPasswordStored(listed));
}

TEST(UserFormChecks, OwnEditStartsWithoutPasswordsAndKeepsTheSessionsUntilANewOne) {
    TUserRec session;
    session.login = QStringLiteral("SIDOROV");
    session.password = QStringLiteral("typed at login");
    session.mailPassword = QStringLiteral("99");
    session.surname = QStringLiteral("Сидоров");

    // The copy drops both passwords but keeps every other field, here the surname.
    TUserRec copy = userform::ownUserCopy(session);
    EXPECT_TRUE(copy.password.isEmpty());
    EXPECT_TRUE(copy.mailPassword.isEmpty());
    EXPECT_EQ(copy.surname, session.surname);

    copy.surname = QStringLiteral("Сидоренко");
    // A mailbox password typed in the own-data dialog is dropped by acceptedOwnUser, while the
    // empty login password falls back to the session's.
    copy.mailPassword = QStringLiteral("55");
    TUserRec kept = userform::acceptedOwnUser(session, copy);
    EXPECT_EQ(kept.surname, QStringLiteral("Сидоренко"));
    EXPECT_EQ(kept.password, QStringLiteral("typed at login"));
    EXPECT_TRUE(kept.mailPassword.isEmpty());

    copy.password = QStringLiteral("new one");
    // A typed password replaces the session's.
    EXPECT_EQ(userform::acceptedOwnUser(session, copy).password, QStringLiteral("new one"));
}

TEST(UserFormChecks, ShortNameTakesInitialsOfTheNamesGiven) {
    struct NameCase {
        const char* surname;
        const char* first;
        const char* patronymic;
        const char* shown;
    };
    // Each row gives surname, first name, patronymic and the expected short name; the row with
    // only a first name shows the leading blank.
    for (const NameCase c :
         {NameCase{"Иванов", "Иван", "Петрович", "Иванов И. П."},
          NameCase{"Иванов", "", "Петрович", "Иванов П."},
          NameCase{"Иванов", "Иван", "", "Иванов И."}, NameCase{"", "Иван", "", " И."},
          NameCase{"Иванов", "", "", "Иванов"}}) {
        TUserRec u;
        u.surname = QString::fromUtf8(c.surname);
        u.firstName = QString::fromUtf8(c.first);
        u.patronymic = QString::fromUtf8(c.patronymic);
        EXPECT_EQ(userform::shortName(u), QString::fromUtf8(c.shown));
    }
}

TEST(UserFormChecks, RoleNameOfTwentyFitsAndTwentyOneDoesNot) {
    // Twenty repeats of one letter fit, and twenty-one produce the message, which states the limit
    // as 20.
    EXPECT_FALSE(userform::roleNameProblem(QString(20, QChar(0x042F))));
    EXPECT_EQ(userform::roleNameProblem(QString(21, QChar(0x042F))),
              QStringLiteral("Слишком длинное имя роли (больше 20 символов)!"));
    // Both questions quote the name exactly as given.
    EXPECT_EQ(userform::deleteUserQuestion(QStringLiteral("IVANOV")),
              QStringLiteral("Удалить пользователя \"IVANOV\"?"));
    EXPECT_EQ(userform::deleteRoleQuestion(QStringLiteral("Операторы")),
              QStringLiteral("Удалить роль \"Операторы\"?"));
}

}  // namespace
