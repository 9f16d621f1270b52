// The parameter pop-up's rows without the pop-up, and the compile dialog's steps without the
// dialog.

#include "command_params.h"

#include <gtest/gtest.h>

#include "compile_steps.h"
#include "editor_test_support.h"

using namespace menu;
using namespace menu::testing;

// A dial with an empty number opens with the flash ticked: the cell shows a lone "F", the edit
// starts empty, and finishing puts the flash before what was committed, or drops it once unticked.
TEST(CommandParams, ANewDialStartsWithTheFlash) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    TCMD dial = NewAction(akDial);
    dial.Params[dpNumber].Value.clear();
    CommandParams p(tree, root, dial);
    EXPECT_TRUE(p.useFlash());
    EXPECT_EQ(p.cellText(dpNumber), u("F"));
    EXPECT_EQ(p.editText(dpNumber), QString());
    p.commitEdit(dpNumber, u("123"));
    EXPECT_EQ(p.finished().Params[dpNumber].Value, u("F123"));
    p.setUseFlash(false);
    EXPECT_EQ(p.cellText(dpNumber), u("123"));
    EXPECT_EQ(p.finished().Params[dpNumber].Value, u("123"));

    // Flashes in either case and anywhere, as in "f2F0", still tick the box: the edit shows "20"
    // and finishing gives one upper-case flash in front.
    dial.Params[dpNumber].Value = u("f2F0");
    CommandParams q(tree, root, dial);
    EXPECT_TRUE(q.useFlash());
    EXPECT_EQ(q.editText(dpNumber), u("20"));
    EXPECT_EQ(q.finished().Params[dpNumber].Value, u("F20"));
    dial.Params[dpNumber].Value = u("101");
    EXPECT_FALSE(CommandParams(tree, root, dial).useFlash());
}

// With the control row on its first entry the rows from dpLogin on are greyed; choosing the second
// entry ungreys all six.
TEST(CommandParams, RowsOfADial) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    CommandParams p(tree, root, NewAction(akDial));
    ASSERT_EQ(p.rowCount(), 6);
    EXPECT_EQ(p.nameOf(dpNoAnswerLevel), u("Не отвечает"));
    EXPECT_EQ(p.editorOf(dpNumber), CommandParams::Editor::Text);
    EXPECT_EQ(p.editorOf(dpTimeOut), CommandParams::Editor::Digits);
    EXPECT_EQ(p.editorOf(dpBusyLevel), CommandParams::Editor::MenuList);
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(p.rowDisabled(slot), slot >= dpLogin) << slot;  // "НЕТ": the last four grey
    }
    int current = -1;
    const auto control = p.choices(dpControl, {}, {}, &current);
    ASSERT_EQ(control.size(), 2u);
    EXPECT_EQ(current, 0);
    ASSERT_TRUE(p.choose(dpControl, control[1]));
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_FALSE(p.rowDisabled(slot));
    }
    EXPECT_FALSE(p.keyAccepted(dpTimeOut, QLatin1Char('a')));
    EXPECT_TRUE(p.keyAccepted(dpTimeOut, QLatin1Char('4')));
    EXPECT_TRUE(p.keyAccepted(dpNumber, QLatin1Char('%')));
    // The new dial's login is neither of the fetched logins, so current comes back -1.
    const auto logins = p.choices(dpLogin, {u("TULPO"), u("OPER")}, {}, &current);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(current, -1);
    p.choose(dpLogin, logins[1]);
    EXPECT_EQ(p.cellText(dpLogin), u("OPER"));
}

// A menu row stores the child's node id as text, so two children with one name are told apart;
// only direct children are offered.
TEST(CommandParams, MenuRowsNameChildrenByIdentity) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId first = tree.addLevel(root, u("Отдел"), mlCommonMenu);
    const TNodeId second = tree.addLevel(root, u("Отдел"), mlCommonMenu);  // the same name
    const TNodeId grandchild = tree.addLevel(first, u("Склад"), mlCommonMenu);
    CommandParams p(tree, root, NewAction(akGoToMenu));
    // Starts at 0 to show that choices() overwrites it with -1: a new go-to-menu holds no child.
    int current = 0;
    const auto menus = p.choices(0, {}, {}, &current);
    ASSERT_EQ(menus.size(), 2u);  // direct children only
    EXPECT_EQ(current, -1);
    ASSERT_TRUE(p.choose(0, menus[1]));
    EXPECT_EQ(p.edited().Params[0].Value, QString::number(second));
    EXPECT_EQ(p.cellText(0), u("Отдел"));
    p.choices(0, {}, {}, &current);
    EXPECT_EQ(current, 1);

    QString refusal;
    EXPECT_FALSE(p.choose(0, {u("Склад"), QString::number(grandchild)}, &refusal));
    EXPECT_EQ(refusal, u("Подменю с именем \"Склад\" не найдено!"));
    // CommandParams holds a reference to the tree and sees this removal: the stored id names no
    // child, so the choice is refused and the cell turns empty.
    tree.removeNode(second);
    EXPECT_FALSE(p.choose(0, menus[1], &refusal));
    EXPECT_EQ(p.cellText(0), QString());  // the target is gone
}

// A started step adds a row with its caption and the running mark, and its end replaces that row
// with OK or the error text, so steps after a failure get no row.
TEST(CompileSteps, ResultCodes) {
    struct Case {
        int failing;  // the step that fails, -1 none
        TCompileResult result;
        QStringList rows;
    };
    const Case cases[] = {
        {-1, crDone, {u("OK"), u("OK"), u("OK"), u("OK")}},
        {0, crTreeNotSaved, {u("Ошибка!")}},
        {1, crNotCompiled, {u("OK"), u("Ошибка!")}},
        {2, crCheckFailed, {u("OK"), u("OK"), u("Ошибка!")}},
        {3, crNotStored, {u("OK"), u("OK"), u("OK"), u("Ошибка!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The inner function fails only at the failing index; it captures the case by reference,
        // which stays alive for the whole run.
        auto step = [&](int i) { return [&c, i] { return c.failing != i; }; };
        const auto steps = compileSteps(step(0), step(1), step(2), step(3));
        QStringList rows;
        const TCompileResult result = runCompileSteps(
            steps, [&](int i) { rows << steps[i].caption + u(" ") + stepRunning(); },
            [&](int i, bool ok) { rows[i] = ok ? stepDone() : stepFailed(); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rows, c.rows);
    }
}
