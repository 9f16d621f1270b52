/*
 * Checks how actions and levels are packed into fixed-size records and read back, against a
 * four-node tree. Node identifiers are stored as pre-order indexes and mapped back to identifiers
 * on reading. A reference that names no node is stored empty, and a stored reference that names no
 * node reads back empty. Texts longer than their fields are cut, and a level must survive a full
 * round trip through its stored form.
 */
#include "stored_menu.h"

#include <gtest/gtest.h>

#include "text/fixed_text.h"
#include "wire/byte_io.h"

using namespace menu;

namespace {

// Builds strings from UTF-8 literals, which the Cyrillic test texts need.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// root, with children a (child a1) and b.
struct SmallTree : ::testing::Test {
    MenuTree tree;
    // Members initialise in declaration order, so each parent exists before its child is added;
    // the pre-order indexes are root 0, a 1, a1 2, b 3.
    TNodeId root = tree.addLevel(0, u("root"), mlMainMenu);
    TNodeId a = tree.addLevel(root, u("a"), mlCommonMenu);
    TNodeId a1 = tree.addLevel(a, u("a1"), mlCommonMenu);
    TNodeId b = tree.addLevel(root, u("b"), mlCommonMenu);
};

// A zero target leaves the parameter empty, which is how a reference to no node is expressed.
TCMD goTo(TNodeId target) {
    TCMD c = NewAction(akGoToMenu, u("1"));
    c.Params[0].Value = target ? QString::number(target) : QString();
    return c;
}

}  // namespace

TEST_F(SmallTree, ActionFieldsAtTheirOffsets) {
    TCMD dial = NewAction(akDial, u("12"), u("заметка"));
    dial.Params[dpNumber].Value = u("8%ext%");
    dial.Params[dpControl].Value = u("ЕСТЬ");
    dial.Params[dpBusyLevel].Value = QString::number(b);
    dial.Params[dpNoAnswerLevel].Value = QString::number(a1);
    const QByteArray rec = PackAction(dial, tree);
    ASSERT_EQ(rec.size(), kStoredActionSize);
    EXPECT_EQ(wire::getU8(rec, 0), akDial);
    EXPECT_EQ(wire::getU8(rec, 1), 6);
    EXPECT_EQ(fixedtext::read(rec, 2, 21), u("12"));
    EXPECT_EQ(fixedtext::read(rec, 23, 101), u("8%ext%"));
    EXPECT_EQ(fixedtext::read(rec, 23 + 101, 101), u("ЕСТЬ"));
    EXPECT_EQ(fixedtext::read(rec, 23 + 3 * 101, 101), u("3"));  // b is at index 3
    EXPECT_EQ(fixedtext::read(rec, 23 + 4 * 101, 101), u("2"));  // a1 is at index 2
    EXPECT_EQ(fixedtext::read(rec, 23 + 5 * 101, 101), u("20"));
    EXPECT_EQ(fixedtext::read(rec, 629, 51), u("заметка"));

    // Without keepIndexes the stored indexes are turned back into node identifiers, so the
    // unpacked action equals the original.
    const TCMD back = UnpackAction(rec, 0, tree);
    EXPECT_EQ(back, dial);
    const TCMD kept = UnpackAction(rec, 0, tree, true);
    EXPECT_EQ(kept.Params[dpBusyLevel].Value, u("3"));
}

TEST_F(SmallTree, ReferenceToMissingNodeIsStoredEmpty) {
    // Zero and 999 both name no node of the tree, so both are stored as empty text.
    for (TNodeId target : {TNodeId(0), TNodeId(999)}) {
        const QByteArray rec = PackAction(goTo(target), tree);
        EXPECT_EQ(fixedtext::read(rec, 23, 101), QString());
        EXPECT_TRUE(UnpackAction(rec, 0, tree).Params[0].Value.isEmpty());
    }
    const TCMD toA1 = goTo(a1);
    // The action was built while a1 existed; packing it afterwards finds no node and stores the
    // reference empty.
    tree.removeNode(a1);
    EXPECT_EQ(fixedtext::read(PackAction(toA1, tree), 23, 101), QString());
}

TEST_F(SmallTree, StoredReferencesThatNameNoNodeReadEmpty) {
    // "4" is past the last index (3); the others are not plain non-negative decimal numbers or are
    // too large to be an index.
    for (const char* stored : {"4", "-1", "x1", " 1", "99999999999"}) {
        SCOPED_TRACE(stored);
        QByteArray rec = PackAction(goTo(0), tree);
        // Writes straight into the first parameter slot at offset 23, bypassing the conversion
        // PackAction does.
        fixedtext::write(rec, 23, 100, u(stored));
        EXPECT_TRUE(UnpackAction(rec, 0, tree).Params[0].Value.isEmpty());
    }
}

TEST_F(SmallTree, LongTextsAreCut) {
    // The limits count characters: 25 digits come back as 20, and 60 copies of a non-ASCII letter
    // come back as 50.
    TCMD c = NewAction(akEndCall, QString(25, QLatin1Char('7')), QString(60, QChar(0x0436)));
    const TCMD back = UnpackAction(PackAction(c, tree), 0, tree);
    EXPECT_EQ(back.Value, QString(20, QLatin1Char('7')));
    EXPECT_EQ(back.Note, QString(50, QChar(0x0436)));
}

TEST_F(SmallTree, KindWithoutParametersUnpacksEmpty) {
    TCMD c = NewAction(akHearMessage);
    // Because akHearMessage takes no parameters, leftover values in the slots must not survive the
    // round trip.
    c.Params[0] = {u("x"), u("y"), u("z")};  // left over from an earlier kind
    const TCMD back = UnpackAction(PackAction(c, tree), 0, tree);
    EXPECT_EQ(back.ParamCount, 0);
    for (const TMyParam& p : back.Params) {
        EXPECT_EQ(p, TMyParam{});
    }
}

TEST_F(SmallTree, LevelRoundTripKeepsEveryField) {
    TMenuLevel& l = *tree.levelOf(a);
    l.RingCount = 5;
    l.Login = u("ИВАНОВ");
    l.GreetingFile = u("g.wav");
    l.BoxNoFile = u("bn.wav");
    l.BoxNotFoundFile = u("bnf.wav");
    l.PasswordFile = u("p.wav");
    l.WrongPasswordFile = u("wp.wav");
    l.PswdByCount = 1;
    l.PswdEndChar = QLatin1Char('*');
    l.PswdCharCount = 4;
    l.PswdTimeOut = 9;
    l.DateFlags = 31;
    l.HearActsFile = u("h.wav");
    l.NavigateFile = u("n.wav");
    l.BoxEmptyFile = u("be.wav");
    l.EndListFile = u("el.wav");
    l.AudioFile = u("Приветствие.wav");
    l.AudioEnabled = 0;
    l.InputByCount = 0;
    l.InputEndChar = QLatin1Char('#');
    l.InputCharCount = 3;
    l.InputTimeOut = 15;
    l.InputEnabled = 0;
    l.InputVar = u("Ext");
    l.UseActionTable = 0;
    l.OneAction = goTo(a1);
    l.Actions.insert(l.Actions.begin(), goTo(b));
    l.ActionCount = 3;

    const QByteArray stored = packStoredLevel(l, tree);
    ASSERT_EQ(stored.size(), kStoredMenuLevelSize);
    EXPECT_EQ(wire::getI32(stored, storedlevel::kNodeIndex), 1);
    EXPECT_EQ(wire::getI32(stored, storedlevel::kActionCount), 3);
    EXPECT_EQ(wire::getU8(stored, storedlevel::kUseActionTable), 0);
    EXPECT_EQ(fixedtext::read(stored, storedlevel::kInputVar, 101), u("Ext"));
    // OneAction points at a1, so its first parameter slot inside the level record holds index 2.
    EXPECT_EQ(fixedtext::read(stored, storedlevel::kOneAction + 23, 101), u("2"));

    // The image holds no action list, so each action is round-tripped separately and passed to
    // UnpackMenuLevel beside the image.
    std::vector<TCMD> actions;
    for (const TCMD& c : l.Actions) {
        actions.push_back(UnpackAction(PackAction(c, tree), 0, tree));
    }
    const TMenuLevel back = UnpackMenuLevel(
        stored, l.NodeId, UnpackAction(stored, storedlevel::kOneAction, tree), actions);
    EXPECT_EQ(back, l);
    // The image alone leaves the node index and the single action zero.
    const QByteArray image = PackMenuLevel(l);
    EXPECT_EQ(wire::getI32(image, storedlevel::kNodeIndex), 0);
    EXPECT_EQ(image.mid(storedlevel::kOneAction, kStoredActionSize),
              QByteArray(kStoredActionSize, '\0'));
}
