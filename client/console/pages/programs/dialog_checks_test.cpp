// The checks of the chooser and of the properties dialogs, as a table of what they show.

#include "dialog_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace dialogchecks;

// Each case gives what the chooser shows and the message saveLoadProblem must return; an empty
// problem means the dialog may close.
TEST(DialogChecksTest, TheChooserWantsANameThatCanBeStored) {
    struct Case {
        bool save;
        bool programs;
        QString name;
        bool selected;
        QString problem;
    };
    // Thirty characters is exactly the name limit, so this name passes and one more character
    // fails.
    const QString thirty(30, QChar(0x0416));  // "Ж"
    const std::vector<Case> cases = {
        {true, true, QStringLiteral("Приветствие"), false, {}},
        {true, true, QStringLiteral("   "), false, QStringLiteral("Укажите имя программы!")},
        {true, false, {}, true, QStringLiteral("Укажите имя подпрограммы!")},
        {true, true, "  " + thirty + "  ", false, {}},
        {true, true, thirty + "Ж", false,
         QStringLiteral("Имя программы не может быть длиннее 30 символов!")},
        {true, false, QStringLiteral("日本"), false,
         QStringLiteral(
             "Имя подпрограммы содержит символы, которых нет в кодировке Windows-1251!")},
        {false, true, QStringLiteral("Ночь"), false, QStringLiteral("Укажите имя программы!")},
        {false, false, QStringLiteral("Ночь"), true, {}},
        // Loading takes the list's item as it is.
        {false, true, thirty + "Ж", true, {}},
    };
    // The name is printed with a failing case so that the case can be found in the output.
    for (const Case& c : cases) {
        EXPECT_EQ(saveLoadProblem(c.save, c.programs, c.name, c.selected), c.problem)
            << c.name.toStdString();
    }
}

// propertiesProblem trims before judging, so a lone blank counts as no name.
TEST(DialogChecksTest, PropertiesKeepAName) {
    EXPECT_EQ(propertiesProblem(true, QStringLiteral(" ")),
              QStringLiteral("Введите имя программы!"));
    EXPECT_EQ(propertiesProblem(false, {}), QStringLiteral("Введите имя подпрограммы!"));
    EXPECT_EQ(propertiesProblem(true, QStringLiteral("a")), QString());

    // code and waitMessage are set to show that applyProperties keeps the fields it is not given.
    TPrgRec rec;
    rec.code = 4;
    rec.waitMessage = 250;
    // A 35-character name and a 60-character note come back cut to 30 and 50 characters.
    const TPrgRec edited =
        applyProperties(rec, QString(35, QLatin1Char('n')), QString(60, QLatin1Char('t')), true);
    EXPECT_EQ(edited.name, QString(30, QLatin1Char('n')));
    EXPECT_EQ(edited.notice, QString(50, QLatin1Char('t')));
    EXPECT_TRUE(edited.isExclusive);
    EXPECT_EQ(edited.code, 4);
    EXPECT_EQ(edited.waitMessage, 250);
}

}  // namespace
