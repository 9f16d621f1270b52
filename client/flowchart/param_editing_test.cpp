/*
 * Tests ParamEditing, which takes text, list choices and file choices from the property grid and
 * stores them into a diagram's blocks. Each fixture builds a fresh diagram from startDiagram() and
 * a Host that records messages and undo entries instead of showing them. The cases check three
 * things: what is stored, what the editor is told to show afterwards, and which messages and undo
 * entries each commit produces. Refusals must leave the diagram, its name slots and the undo list
 * unchanged.
 */
#include "flowchart/param_editing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "flowchart/test_support.h"
#include "wave/wave_header.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// Messages are kept as "type:text", so one string comparison checks both the message type and the
// wording; each undo entry is kept as the pair of block index and action.
struct Host : CanvasHost {
    QStringList messages;
    std::vector<std::pair<int, UndoAction>> undo;
    void showMessage(const QString& text, int type) override {
        messages << QStringLiteral("%1:%2").arg(type).arg(text);
    }
    // The third argument is ignored; the tests check only which block changed and how.
    void storeUndo(int index, UndoAction action, int) override { undo.emplace_back(index, action); }
};

class ParamEditingTest : public ::testing::Test {
protected:
    Diagram d = startDiagram();
    Host host;
    // Declared after d and host because the editor is built from both, and members are initialised
    // in declaration order.
    ParamEditing editing{d, host};
};

TEST_F(ParamEditingTest, ANameAndItsSlotChangeTogetherAndRefusalsStoreNothing) {
    const int input = append(d, -1, brMain, opInputUntilKey);  // Var1
    const int created = append(d, -1, brMain, opCreateVar);    // Var2

    // A variable name is trimmed and loses its inner blanks, so " Pin Code " becomes "PinCode".
    auto r = editing.commitLine(input, 0, " Pin Code ");
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.editorText, "PinCode");
    EXPECT_EQ(d.CmdArray[input].Params[0].Value, "PinCode");
    // Renaming the parameter renames the block's slot in VarNames as well, so the two never
    // disagree.
    EXPECT_EQ(d.VarNames, QStringList({"PinCode", "Var2"}));
    ASSERT_EQ(host.undo.size(), 1u);
    // One accepted change gives one undo entry, for the block that was edited.
    EXPECT_EQ(host.undo[0], std::make_pair(input, UndoAction::ParamsChanged));

    // Refused: an empty name, another block's name; the stored name comes back.
    for (const QString& bad : {QStringLiteral(" "), QStringLiteral("VAR2")}) {
        // " " is empty once trimmed, and "VAR2" matches Var2 without regard to case; both are
        // refused with restore, so the editor shows the stored name again.
        r = editing.commitLine(input, 0, bad);
        EXPECT_FALSE(r.stored);
        EXPECT_EQ(r.editorText, "PinCode");
    }
    // Both refusals are errors (type 16).
    EXPECT_EQ(host.messages, QStringList({"16:Имя переменной не может быть пустым!",
                                          "16:Переменная с таким именем уже существует!"}));
    EXPECT_EQ(d.VarNames, QStringList({"PinCode", "Var2"}));
    EXPECT_EQ(host.undo.size(), 1u);

    // The same value again records nothing.
    EXPECT_TRUE(editing.commitLine(created, 0, "Var2").stored);
    EXPECT_EQ(host.undo.size(), 1u);
    // A refused number keeps what was typed in the editor.
    const int pause = append(d, -1, brMain, opPause);
    // Row 0 of a pause takes an integer of 0 or more; "1 s" is refused without restore, so the
    // editor keeps the typed text for correction.
    r = editing.commitLine(pause, 0, "1 s");
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(r.editorText, "1 s");
    // The pause keeps its earlier value of 1000.
    EXPECT_EQ(d.CmdArray[pause].Params[0].Value, "1000");
    // An empty report means the diagram's structure and name slots are still consistent.
    EXPECT_EQ(checkDiagram(d), "");
}

TEST_F(ParamEditingTest, ListsOfferNamesAndChoicesStoreWhereTheBlockWantsThem) {
    const int first = append(d, -1, brMain, opLabel);   // Label1
    const int second = append(d, -1, brMain, opLabel);  // Label2
    const int go = append(d, -1, brMain, opGoto, first);
    const int input = append(d, -1, brMain, opInputCount);  // Var1
    append(d, -1, brMain, opGetANI);                        // Var2, not offered as a login
    const int password = append(d, -1, brMain, opCheckBoxPassword);
    const int event = append(d, -1, brMain, opLogEvent);
    // A jump appended with `first` as its target takes that label's name.
    ASSERT_EQ(d.CmdArray[go].Params[0].Value, "Label1");

    EXPECT_EQ(labelItems(d), QStringList({"Label1", "Label2"}));
    EXPECT_EQ(variableItems(d), QStringList({"Var1", "Var2", "Var3"}));
    // The logins passed in come first, followed by a %name% reference for the input variable only.
    EXPECT_EQ(loginItems(d, {"IVANOV"}), QStringList({"IVANOV", "%Var1%"}));
    EXPECT_EQ(eventTypeItems().size(), 10);
    EXPECT_EQ(eventTypeItems().front(), "Входящие звонки");

    // A jump chosen onto another label binds to the first label of that name.
    editing.chooseListItem(go, 0, "Label2", 1);
    EXPECT_EQ(d.CmdArray[go].Params[0].Value, "Label2");
    // Choosing the jump target by name also rebinds PairIndex to the block that holds that label.
    EXPECT_EQ(d.CmdArray[go].PairIndex, second);
    // The password check stores into the row that was chosen from.
    editing.chooseListItem(password, 1, "Var1", 0);
    // Row 0 is left untouched because only the row chosen from is written.
    EXPECT_EQ(d.CmdArray[password].Params[0].Value, "");
    EXPECT_EQ(d.CmdArray[password].Params[1].Value, "Var1");
    // An event type is stored as its number.
    editing.chooseListItem(event, 0, eventTypeItems()[2], 2);
    // An event type is stored as its list index plus one: index 2 is stored as "3".
    EXPECT_EQ(d.CmdArray[event].Params[0].Value, "3");
    EXPECT_EQ(listItemIndex(EditorKind::EventTypeList, eventTypeItems(), "3"), 2);
    // A stored "0" matches no list entry, so the index is -1.
    EXPECT_EQ(listItemIndex(EditorKind::EventTypeList, eventTypeItems(), "0"), -1);
    // The grid cell shows the event type's name, not the stored number.
    EXPECT_EQ(cellText(d.CmdArray[event], 0), "Оператор взял трубку");
    // Each of the three accepted choices adds one undo entry.
    EXPECT_EQ(host.undo.size(), 3u);
    (void)input;

    // The "&" form becomes a %name% reference padded with a blank on each side.
    EXPECT_EQ(variableReference("&Var1"), " %Var1% ");
}

TEST_F(ParamEditingTest, PromptFilesAndDateFlags) {
    QTemporaryDir tmp;
    QFile file(QDir(tmp.path()).filePath("hello.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header declares 11025 Hz, 8-bit, mono PCM with no data bytes, which is enough for the
    // format check.
    file.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 0).toBytes());
    file.close();

    const int play = append(d, -1, brMain, opPlayFile);
    const int record = append(d, -1, brMain, opRecordVoiceMail);
    EXPECT_TRUE(editing.choosePromptFile(play, file.fileName()));
    EXPECT_TRUE(editing.choosePromptFile(record, file.fileName()));
    EXPECT_EQ(d.CmdArray[play].Params[0].Value, file.fileName());
    // Recording voice mail keeps its prompt file in row 1, while playing a file keeps it in row 0.
    EXPECT_EQ(d.CmdArray[record].Params[1].Value, file.fileName());
    // A path that does not exist is refused with a warning (type 48) and nothing is stored.
    EXPECT_FALSE(editing.choosePromptFile(play, file.fileName() + "x"));
    EXPECT_EQ(host.messages, QStringList({"48:Указанный аудиофайл не найден."}));

    const int mail = append(d, -1, brMain, opPlayVoiceMail);
    // The blanks around " 95 " are ignored, and the number comes back unsigned.
    EXPECT_EQ(editing.dateFlags(" 95 "), 95u);
    EXPECT_EQ(editing.dateFlags("-1"), std::nullopt);
    EXPECT_EQ(host.messages.last(), "16:Неправильное число");
    // The date flags go into row 1 of the voice mail playback block.
    editing.setDateFlags(mail, 66);
    EXPECT_EQ(d.CmdArray[mail].Params[1].Value, "66");
    // The two prompt choices and the date flags each add one undo entry; the refused file adds
    // none.
    EXPECT_EQ(host.undo.size(), 3u);
}

}  // namespace
}  // namespace flowchart
