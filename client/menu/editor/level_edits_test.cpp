// The settings panel's and the action table's changes to the current level: what each
// refuses, what it stores, and that it records the level for undo only for a real change.

#include <gtest/gtest.h>

#include "action_rules.h"
#include "editor_test_support.h"

using namespace menu;
using namespace menu::testing;

namespace {

// Adds two helpers to EditorRig: one makes and selects a level of a given type under the root, and
// one lists a level's action kinds in row order.
struct LevelRig : EditorRig {
    // Common and record menus are added under the root, and the main menu is the root itself. Any
    // other type is found by walking first children down from the mailbox node that AddListenChain
    // returns, one step per type value above mlVoiceMailBox. For example, the password level is
    // one step down and the message level two, so this relies on the types' numeric order matching
    // the chain's depth.
    TNodeId add(uint8_t type) {
        TNodeId id = 0;
        switch (type) {
            case mlCommonMenu:
                id = editor.AddCommonMenu(root());
                break;
            case mlVoiceMailRecord:
                id = editor.AddRecordMenu(root());
                break;
            case mlMainMenu:
                id = root();
                break;
            default: {  // a level of the listen chain
                TNodeId n = editor.AddListenChain(root());
                for (int t = mlVoiceMailBox; t < type; ++t) {
                    n = child(n, 0);
                }
                id = n;
            }
        }
        // The selected node becomes the current level, which every editor setter in these tests
        // acts on.
        editor.selectNode(id);
        return id;
    }
    std::vector<int> kinds(TNodeId id) {
        std::vector<int> out;
        for (const TCMD& a : level(id).Actions) {
            out.push_back(a.Kind);
        }
        return out;
    }
};

}  // namespace

TEST(ActionTable, ResizingKeepsElseAndTimeOut) {
    LevelRig r;
    const TNodeId main = r.add(mlMainMenu);
    // Two value rows plus the fixed else and time-out rows at the end make ActionCount 4.
    ASSERT_TRUE(r.editor.SetActionCount(2));
    const TMenuLevel& l = r.level(main);
    ASSERT_EQ(l.ActionCount, 4);
    EXPECT_EQ(l.Actions[0].Value, u("1"));
    EXPECT_EQ(l.Actions[1].Value, u("2"));
    EXPECT_EQ(r.kinds(main), (std::vector<int>{akNone, akNone, akEndCall, akListenAgain}));
    // With zero value rows only the two fixed rows remain.
    ASSERT_TRUE(r.editor.SetActionCount(0));
    EXPECT_EQ(r.kinds(main), (std::vector<int>{akEndCall, akListenAgain}));
    // Undo restores the state before SetActionCount(0), so the level has four rows again.
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(main).ActionCount, 4);

    struct Case {
        uint8_t type;
        int refused;  // a row count the type refuses
        int allowed;
    };
    // For each type, one count just past its limit and one inside it. The mailbox takes no value
    // rows, so it refuses 1 and allows 0.
    for (const Case c : {Case{mlVoiceMailRecord, 2, 3}, Case{mlVoiceMailBox, 1, 0},
                         Case{mlVoiceMailPassword, 3, 4}, Case{mlVoiceMailListen, 4, 5},
                         Case{mlCommonMenu, kMaxValueRows + 1, kMaxValueRows}}) {
        SCOPED_TRACE(int(c.type));
        LevelRig t;
        const TNodeId id = t.add(c.type);
        // The stored bytes are compared so that a refused count is shown to change nothing at all,
        // not just the row count.
        const QByteArray before = t.stored();
        EXPECT_FALSE(t.editor.SetActionCount(c.refused));
        EXPECT_EQ(t.stored(), before);
        EXPECT_TRUE(t.editor.SetActionCount(c.allowed));
        // The fixed rows are added to the allowed count. For example, a record menu set to 3 ends
        // with 5 rows.
        EXPECT_EQ(t.level(id).ActionCount, c.allowed + 2);
    }
}

TEST(ActionTable, KindsByTypeAndFixedRows) {
    LevelRig r;
    const TNodeId rec = r.add(mlVoiceMailRecord);
    r.editor.SetActionCount(4);
    // Every refused choice below must leave the history cursor where it is.
    const int history = r.history.cursor();
    EXPECT_EQ(r.editor.chooseKind(1, akEndCall), KindChoice::Refused);   // fixed row 2
    EXPECT_EQ(r.editor.chooseKind(3, akGoToMenu), KindChoice::Refused);  // not for this type
    EXPECT_EQ(r.editor.chooseKind(3, akHearMessage), KindChoice::Refused);
    EXPECT_EQ(r.editor.chooseKind(kOneAction, akEndCall), KindChoice::Refused);  // table in use
    EXPECT_EQ(r.history.cursor(), history);
    // The first real change adds one undo step. Choosing the same kind again returns Unchanged and
    // records nothing, so the cursor ends at history + 1.
    EXPECT_EQ(r.editor.chooseKind(3, akReRecord), KindChoice::Changed);
    EXPECT_EQ(r.level(rec).Actions[3].Value, u("4"));  // a row keeps its value
    EXPECT_EQ(r.editor.chooseKind(3, akReRecord), KindChoice::Unchanged);
    EXPECT_EQ(r.history.cursor(), history + 1);

    // The else entry of the main menu becomes a dial with the default parameters.
    const TNodeId main = r.add(mlMainMenu);
    const int otherwise = r.level(main).elseIndex();
    // Turning the else row into a dial fills in the dial's parameter set with default values,
    // checked below.
    EXPECT_EQ(r.editor.chooseKind(otherwise, akDial), KindChoice::Changed);
    const TCMD& dial = r.level(main).Actions[otherwise];
    EXPECT_EQ(dial.ParamCount, 6);
    EXPECT_EQ(dial.Params[dpNumber].Value, u("F"));
    EXPECT_EQ(dial.Params[dpControl].Value, u("НЕТ"));
    EXPECT_EQ(dial.Params[dpTimeOut].Value, u("20"));
    EXPECT_TRUE(kindHasParams(dial.Kind));
}

TEST(ActionTable, AllowedKindsFollowTheTable) {
    // One string per level type and one character per action kind in kind order, with '1' where
    // kindAllowed is true.
    const char* expected[kLevelTypeCount] = {
        "11001111100000000", "11111111100000000", "10111011101100000",
        "10111011100000000", "11111011100011000", "10111011100100111",
    };
    for (int type = 0; type < kLevelTypeCount; ++type) {
        QString got;
        for (int kind = 0; kind < kActionKindCount; ++kind) {
            got += kindAllowed(type, kind) ? QLatin1Char('1') : QLatin1Char('0');
        }
        EXPECT_EQ(got, QString::fromLatin1(expected[type])) << type;
    }
    EXPECT_TRUE(kindOffered(mlVoiceMailRecord, akHearMessage));  // its fixed first row
    EXPECT_FALSE(kindOffered(mlCommonMenu, akHearMessage));
}

TEST(ActionTable, ValueAndNoteOfARow) {
    LevelRig r;
    const TNodeId main = r.add(mlMainMenu);
    r.editor.SetActionCount(1);
    const int history = r.history.cursor();
    // Writing the value a row already has records no undo step.
    r.editor.setRowValue(0, u("1"));  // unchanged
    EXPECT_EQ(r.history.cursor(), history);
    // A 25-character value is cut to 20 and a 60-character note to 50, as checked next.
    r.editor.setRowValue(0, QString(25, QLatin1Char('7')));
    r.editor.setRowNote(0, QString(60, QLatin1Char('n')));
    EXPECT_EQ(r.level(main).Actions[0].Value, QString(20, QLatin1Char('7')));
    EXPECT_EQ(r.level(main).Actions[0].Note, QString(50, QLatin1Char('n')));
    // With one value row, row 1 is the else entry. Its value stays empty and no step is recorded,
    // so only the two edits above count, giving history + 2.
    r.editor.setRowValue(1, u("9"));  // the else entry is not a value row
    EXPECT_EQ(r.level(main).Actions[1].Value, QString());
    EXPECT_EQ(r.history.cursor(), history + 2);
}

TEST(LevelSettings, InputVariablesStayApart) {
    LevelRig r;
    const TNodeId main = r.add(mlMainMenu);
    const TNodeId common = r.add(mlCommonMenu);
    const TNodeId other = r.add(mlCommonMenu);
    r.editor.selectNode(common);
    // A common menu may not reuse the main menu's input variable. The refusal shows exactly one
    // message.
    EXPECT_FALSE(r.editor.setInputVar(r.level(main).InputVar));
    EXPECT_EQ(r.host.messages, QStringList{u("Переменная с таким именем уже существует!")});
    // Sharing a variable with another common menu is accepted.
    EXPECT_TRUE(r.editor.setInputVar(r.level(other).InputVar));  // another common menu's
    EXPECT_EQ(r.level(common).InputVar, r.level(other).InputVar);
    // An empty name refuses a digit but takes a letter, a non-empty name takes a digit, and '-'
    // and space are always refused.
    for (const auto& [text, key, accepted] :
         {std::tuple{"", '7', false}, std::tuple{"Var", '7', true}, std::tuple{"", 'V', true},
          std::tuple{"V", '-', false}, std::tuple{"V", ' ', false}}) {
        EXPECT_EQ(inputVarKeyAccepted(u(text), QLatin1Char(key)), accepted) << text << key;
    }
    // Non-Latin letters are accepted too, also as the first key.
    EXPECT_TRUE(inputVarKeyAccepted(u("V"), u("ж")[0]));
    EXPECT_TRUE(inputVarKeyAccepted(u(""), u("Ё")[0]));
}

TEST(LevelSettings, PromptFilesAreCheckedAndSwapOnUndo) {
    LevelRig r;
    const TNodeId main = r.add(mlMainMenu);
    // The stub reports names ending in missing.wav as absent and flags names ending in stereo.wav
    // as bad. This way each refusal case below is reached by exactly one file.
    r.editor.fileCheck = [](const QString& file, bool* bad) {
        *bad = file.endsWith(u("stereo.wav"));
        return !file.endsWith(u("missing.wav"));
    };
    struct Case {
        QString file;
        const char* refusal;
    };
    // The third path is the slash plus 100 characters, 101 in all, one over the limit.
    const Case cases[] = {
        {u("/a/missing.wav"), "Указанный аудиофайл не найден."},
        {u("/a/stereo.wav"),
         "Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
         "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц."},
        {u("/") + QString(100, QLatin1Char('a')), "Путь к аудиофайлу длиннее 100 символов!"},
        {u("/a/\u4e2d.wav"),
         "Путь к аудиофайлу содержит символы, которых нет в кодировке Windows-1251!"},
    };
    const QString old = r.level(main).AudioFile;
    for (const Case& c : cases) {
        QString why;
        // Slot 0 is the level's AudioFile. A refused file leaves it as it was and fills why with
        // the reason.
        EXPECT_FALSE(r.editor.setPromptFile(0, c.file, &why));
        EXPECT_EQ(why, u(c.refusal));
        EXPECT_EQ(r.level(main).AudioFile, old);
    }
    EXPECT_TRUE(r.editor.setPromptFile(0, u("/a/hello.wav")));
    EXPECT_TRUE(r.editor.setPromptFile(0, u("/a/welcome.wav")));
    // Two accepted files make two undo steps. Undoing both returns the original file, redoing both
    // re-applies them, and one more undo steps back to hello.wav.
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(main).AudioFile, u("/a/hello.wav"));
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(main).AudioFile, old);
    r.editor.RedoMenuTree();
    r.editor.RedoMenuTree();
    EXPECT_EQ(r.level(main).AudioFile, u("/a/welcome.wav"));
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(main).AudioFile, u("/a/hello.wav"));
}

TEST(LevelSettings, NumbersAndSwitches) {
    LevelRig r;
    const TNodeId common = r.add(mlCommonMenu);
    // The value is clamped to the field's range, so 32767 becomes 3600.
    EXPECT_TRUE(r.editor.setNumber(1, 32767));
    EXPECT_EQ(r.level(common).InputTimeOut, 3600);  // the field's range
    // Field 2 sets the value rows: 3 rows plus the two fixed rows give 5.
    EXPECT_TRUE(r.editor.setNumber(2, 3));
    EXPECT_EQ(r.level(common).ActionCount, 5);

    // Without input only the single action is run; undo brings back both settings.
    const int history = r.history.cursor();
    // Switching input off also switches the action table off, and both changes form a single undo
    // step.
    r.editor.setInputEnabled(false);
    EXPECT_EQ(r.level(common).InputEnabled, 0);
    EXPECT_EQ(r.level(common).UseActionTable, 0);
    EXPECT_EQ(r.history.cursor(), history + 1);
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(common).InputEnabled, 1);
    EXPECT_EQ(r.level(common).UseActionTable, 1);

    // The switches of a common menu do nothing for other types.
    const TNodeId main = r.add(mlMainMenu);
    // For the main menu both setters are no-ops, so its flags stay at 1.
    r.editor.setAudioEnabled(false);
    r.editor.setUseActionTable(false);
    EXPECT_EQ(r.level(main).AudioEnabled, 1);
    EXPECT_EQ(r.level(main).UseActionTable, 1);
}

TEST(ActionPopup, EditsComeBackAsOneUndoStep) {
    LevelRig r;
    const TNodeId main = r.add(mlMainMenu);
    const int otherwise = r.level(main).elseIndex();
    r.editor.chooseKind(otherwise, akDial);
    const int history = r.history.cursor();
    // A copy of the row as stored, so storing it back unedited records nothing.
    TCMD edited = *r.editor.action(main, otherwise);
    r.editor.storeEditedAction(main, otherwise, edited);  // no change: nothing recorded
    EXPECT_EQ(r.history.cursor(), history);
    edited.Params[dpNumber].Value = u("F123");
    // One changed parameter gives one undo step, and undoing it brings back the default number.
    r.editor.storeEditedAction(main, otherwise, edited);
    EXPECT_EQ(r.level(main).Actions[otherwise].Params[dpNumber].Value, u("F123"));
    EXPECT_EQ(r.history.cursor(), history + 1);
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(main).Actions[otherwise].Params[dpNumber].Value, u("F"));

    // The action's kind changed while the pop-up was open: the edits are dropped.
    TCMD stale = edited;
    // The row stops being a dial while the copy still holds dial parameters. Storing the copy is
    // then refused with an error message, and the row keeps its new kind.
    r.editor.chooseKind(otherwise, akEndCall);
    r.editor.storeEditedAction(main, otherwise, stale);
    EXPECT_EQ(r.host.messages, QStringList{u("Системная ошибка! Код: 567")});
    EXPECT_EQ(r.level(main).Actions[otherwise].Kind, akEndCall);
}

TEST(ActionTexts, ParameterAndNoteColumns) {
    LevelRig r;
    const TNodeId sub = r.add(mlCommonMenu);
    TCMD go = NewAction(akGoToMenu);
    // The go-to-menu parameter holds the target node's id as a number, which actionParamText
    // resolves to that node's name.
    go.Params[0].Value = QString::number(sub);
    TCMD dial = NewAction(akDial);
    dial.Params[dpNumber].Value = u("F101");
    TCMD sub7 = NewAction(akCallSubroutine);
    sub7.Params[0].Value = u("Перевод");
    EXPECT_EQ(actionParamText(r.tree(), go), u("Меню: Подменю 1"));
    EXPECT_EQ(actionParamText(r.tree(), dial), u("Номер: F101"));
    EXPECT_EQ(actionParamText(r.tree(), sub7), u("Подпрограмма: Перевод"));
    EXPECT_EQ(actionParamText(r.tree(), NewAction(akEndCall)), QString());
    // With no note of its own, the note column falls back to the parameter's target. A note set on
    // the action takes precedence, as shown next.
    EXPECT_EQ(actionNoteText(r.tree(), go), u("Подменю 1"));
    EXPECT_EQ(actionNoteText(r.tree(), dial), u("F101"));
    go.Note = u("Продажи");
    EXPECT_EQ(actionNoteText(r.tree(), go), u("Продажи"));
    // An id the tree does not hold gives empty parameter text.
    go.Params[0].Value = u("999");
    EXPECT_EQ(actionParamText(r.tree(), go), QString());
}

// The audio editor hands a saved prompt back to a level by its identity, whichever level the
// panel shows meanwhile.
TEST(LevelSettings, APromptSavedInTheAudioEditorComesBackToItsLevel) {
    LevelRig r;
    const TNodeId box = r.add(mlVoiceMailBox);
    const TNodeId main = r.add(mlMainMenu);
    const int history = r.history.cursor();
    const int shown = r.host.shown;
    // For a mailbox level, slot 3 is BoxNotFoundFile. The level is found by its id even though the
    // main menu is current.
    r.editor.promptFileSaved(box, 3, u("/home/oper/нет ящика.wav"));
    EXPECT_EQ(r.level(box).BoxNotFoundFile, u("/home/oper/нет ящика.wav"));
    EXPECT_EQ(r.history.cursor(), history + 1);
    EXPECT_EQ(r.host.shown, shown);                                   // another level is shown
    // Saving the same name again records no step.
    r.editor.promptFileSaved(box, 3, u("/home/oper/нет ящика.wav"));  // the same name
    EXPECT_EQ(r.history.cursor(), history + 1);
    // A 121-character path is refused with a message rather than stored.
    r.editor.promptFileSaved(main, 0, u("/") + QString(120, QLatin1Char('a')));
    EXPECT_EQ(r.host.messages, QStringList{u("Путь к аудиофайлу длиннее 100 символов!")});
    r.editor.promptFileSaved(main, 0, u("/home/oper/привет.wav"));
    EXPECT_EQ(r.level(main).AudioFile, u("/home/oper/привет.wav"));
    // The saved level is the current one, so the panel is redrawn.
    EXPECT_GT(r.host.shown, shown);  // the panel shows the new name
    r.editor.DeleteSelectedMenus({box});
    // After the box is deleted, a save addressed to it changes nothing. The undo below restores
    // the box with its default BoxNoFile, which shows that the slot-2 save did not land.
    r.editor.promptFileSaved(box, 2, u("/home/oper/x.wav"));  // gone: nothing happens
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.level(box).BoxNoFile, u("Audiofiles/VoicecMailNo.wav"));
}
