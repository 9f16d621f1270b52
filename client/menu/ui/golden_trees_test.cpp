// Each tree of the compiler's golden listings built through the editor's own commands and
// controls, then compiled: the program must be exactly the golden one.

#include <QCheckBox>
#include <QGroupBox>

#include "golden_listings.h"
#include "listing_for_tests.h"
#include "menu_compiler.h"
#include "menu_editor_ui_test_support.h"

namespace menu::ui::testing {

namespace {

// Drives the editor as a user would, then compiles the tree and compares the program with a golden
// listing by name.
class GoldenTrees : public MenuEditorTest {
protected:
    // Clicks the parent, adds a common menu and takes it as the parent's last child, then selects
    // and renames it, so the new level stays current on return and the next panel edits apply to
    // it.
    TNodeId addCommon(TNodeId parent, const QString& name) {
        click(parent);
        sheet->AddCommonMenu();
        const auto& kids = tree().childrenOf(parent);
        const TNodeId id = kids.back();
        click(id);
        rename(name);
        return id;
    }

    // Subroutine 4, "Перевод", is registered so that call actions chosen by that name resolve. The
    // tree compiles with the path "/p/", and both the command listing and the link listing must
    // match the golden text exactly.
    void expectGolden(const char* name) {
        const menu::testing::GoldenListing* golden = menu::testing::goldenListing(name);
        ASSERT_NE(golden, nullptr);
        MemorySubroutines subs;
        subs.add(4, u("Перевод"), menu::testing::transferSubroutine());
        CompiledProgram program;
        const CompileResult result = CompileMenuTree(tree(), subs, u("/p/"), program);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(menu::testing::commandListing(program), u(golden->commands));
        EXPECT_EQ(menu::testing::linkListing(program), u(golden->links));
    }
};

}  // namespace

// The tree the fixture starts with must compile to the golden program with no edits at all.
TEST_F(GoldenTrees, DefaultRootAlone) {
    expectGolden("default root alone");
}

TEST_F(GoldenTrees, RootWithOneSubmenu) {
    const TNodeId sales = addCommon(root(), u("Отдел продаж"));
    click(root());
    setRows(1);
    chooseRowKind(0, akGoToMenu);
    popupSet(0, u("Отдел продаж"));
    closePopup();
    // The row picks its target by name, but the level stores the target's node id as text.
    EXPECT_EQ(level(root()).Actions[0].Params[0].Value, QString::number(sales));
    expectGolden("root with one submenu");
}

// Each addCommon leaves its new level current, so the group and one-action edits after it apply to
// "Занято" and then to "Нет ответа". The second dial row names both levels by name as its busy and
// no-answer targets.
TEST_F(GoldenTrees, DiallingWithAndWithoutSupervision) {
    const TNodeId busy = addCommon(root(), u("Занято"));
    panel()->audioGroup()->setChecked(false);
    panel()->inputGroup()->setChecked(false);
    chooseKind(acts()->oneActionKind(), akEndCall);
    addCommon(root(), u("Нет ответа"));
    acts()->oneActionChoice()->click();
    chooseKind(acts()->oneActionKind(), akLevelUp);
    EXPECT_EQ(level(busy).InputEnabled, 0);
    EXPECT_EQ(level(busy).UseActionTable, 0);

    click(root());
    setRows(2);
    chooseRowKind(0, akDial);
    popupSet(dpNumber, u("101"));
    closePopup();
    chooseRowKind(1, akDial);
    popupSet(dpNumber, u("%ext%"));
    popupSet(dpControl, u("ЕСТЬ"));
    popupSet(dpLogin, u("OPER"));
    popupSet(dpBusyLevel, u("Занято"));
    popupSet(dpNoAnswerLevel, u("Нет ответа"));
    popupSet(dpTimeOut, u("30"));
    closePopup();
    expectGolden("dialling with and without supervision");
}

// AddHearMenu creates a chain of three levels, each the first child of the one above, and the
// chain is renamed top down.
TEST_F(GoldenTrees, ListenChain) {
    click(root());
    sheet->AddHearMenu();
    const TNodeId box = child(root(), 0);
    click(box);
    rename(u("Ящик"));
    click(child(box, 0));
    rename(u("Пароль"));
    click(child(child(box, 0), 0));
    rename(u("Сообщения"));
    click(root());
    setRows(1);
    setRowValue(0, u("9"));
    chooseRowKind(0, akGoToMenu);
    popupSet(0, u("Ящик"));
    closePopup();
    expectGolden("listen chain");
}

// A table row and the else action both call the subroutine that expectGolden registers under that
// name.
TEST_F(GoldenTrees, SubroutineCalls) {
    click(root());
    setRows(1);
    chooseRowKind(0, akCallSubroutine);
    popupSet(0, u("Перевод"));
    closePopup();
    chooseKind(acts()->elseKind(), akCallSubroutine);
    popupSet(0, u("Перевод"));
    closePopup();
    expectGolden("subroutine calls");
}

}  // namespace menu::ui::testing
