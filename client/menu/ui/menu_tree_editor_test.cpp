// The sheet "Дерево меню" on the real widgets: the tree's commands and pop-up menu, the
// settings panel of each level type, the value table, the parameter pop-up, and pictures of
// them for review.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <functional>

#include "menu_editor_ui_test_support.h"
#include "prompt_field.h"
#include "tree_blobs.h"
#include "widgets/shown_text_test_util.h"

namespace menu::ui::testing {

TEST_F(SampleTree, PicturesOfTheEditorAndEachLevelType) {
    click(root());
    EXPECT_EQ(level(root()).Actions[0].Params[0].Value, QString::number(sales));
    EXPECT_EQ(acts()->grid()->model()->index(0, 3).data().toString(), u("Отдел продаж"));
    QTest::qWait(50);
    guitest::saveScreen(sheet.get(), QStringLiteral("menu_editor_tree"));
    const TNodeId password = child(box, 0);
    const struct {
        TNodeId node;
        const char* picture;
        const char* caption;
    } levels[] = {
        {root(), "menu_level_main", "Главное меню"},
        {sales, "menu_level_common", "Общее меню"},
        {record, "menu_level_record", "Меню \"Голосовая почта - Запись\""},
        {box, "menu_level_mailbox", "Меню \"Голосовая почта - Прослушать (уровень 1)\""},
        {password, "menu_level_password", "Меню \"Голосовая почта - Прослушать (уровень 2)\""},
        {child(password, 0), "menu_level_messages",
         "Меню \"Голосовая почта - Прослушать (уровень 3)\""},
    };
    for (const auto& l : levels) {
        click(l.node);
        EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("labTypeMenuName"))->text(),
                  u(l.caption));
        // The whole panel, as it scrolls, once its layout has settled.
        QTest::qWait(50);
        guitest::saveScreen(panel(), QString::fromLatin1(l.picture));
    }
}

TEST_F(SampleTree, ThePopupNamesChildrenByIdentity) {
    click(root());
    chooseRowKind(0, akGoToMenu);  // the kind already set: the pop-up opens on it
    ASSERT_TRUE(popup()->isVisible());
    auto* grid = popup()->grid();
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), u("Отдел продаж"));
    QImage shot = picture();
    shot.save(QStringLiteral(SCREENS_DIR "/menu_command_popup_menu.png"));
    closePopup();

    // A dial: the flash ticked, the last four rows grey while the call is not watched.
    chooseRowKind(1, akDial);
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_TRUE(popup()->useFlashBox()->isChecked());
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), u("F"));
    for (int slot = 2; slot < 6; ++slot) {
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(slot, 1)) & Qt::ItemIsEnabled);
    }
    popupSet(dpNumber, u("123"));
    auto* timeOut = qobject_cast<QLineEdit*>(cellEditor(grid, dpTimeOut, 1));
    EXPECT_EQ(timeOut, nullptr);  // a grey row takes no editor
    popupSet(dpControl, u("ЕСТЬ"));
    timeOut = qobject_cast<QLineEdit*>(cellEditor(grid, dpTimeOut, 1));
    ASSERT_NE(timeOut, nullptr);
    timeOut->selectAll();
    QTest::keyClicks(timeOut, u("4x5"));
    EXPECT_EQ(timeOut->text(), u("45"));  // letters do not go in
    QTest::keyClick(timeOut, Qt::Key_Return);
    picture().save(QStringLiteral(SCREENS_DIR "/menu_command_popup_dial.png"));
    closePopup();
    const TCMD& dial = level(root()).Actions[1];
    EXPECT_EQ(dial.Params[dpNumber].Value, u("F123"));
    EXPECT_EQ(dial.Params[dpControl].Value, u("ЕСТЬ"));
    EXPECT_EQ(dial.Params[dpTimeOut].Value, u("45"));
    EXPECT_EQ(acts()->grid()->model()->index(1, 3).data().toString(), u("F123"));

    // Closing without a change records nothing.
    const int cursor = history.cursor();
    acts()->grid()->setCurrentIndex(acts()->grid()->model()->index(0, 0));
    QTest::mouseClick(acts()->grid()->viewport(), Qt::LeftButton, {},
                      acts()->grid()->visualRect(acts()->grid()->model()->index(1, 2)).center());
    ASSERT_TRUE(popup()->isVisible());
    closePopup();
    EXPECT_EQ(history.cursor(), cursor);
    // One undo takes the dial's parameters back, the next its kind.
    sheet->Undo();
    EXPECT_EQ(level(root()).Actions[1].Params[dpNumber].Value, u("F"));
    sheet->Undo();
    EXPECT_EQ(level(root()).Actions[1].Kind, akGoToMenu);
}

TEST_F(SampleTree, ValueTableRefusals) {
    click(record);
    chooseRowKind(0, akEndCall);  // a fixed row
    auto* kinds = qobject_cast<QComboBox*>(openEditor(acts()->grid()));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->currentIndex(), int(akHearMessage));
    EXPECT_EQ(level(record).Actions[0].Kind, akHearMessage);
    // Fewer than three rows are refused and the count shows the old number again.
    setRows(2);
    EXPECT_EQ(acts()->countEdit()->value(), 3);
    EXPECT_EQ(level(record).ActionCount, 5);
    setRows(4);
    chooseRowKind(3, akGoToMenu);  // not offered for a record menu
    EXPECT_EQ(level(record).Actions[3].Kind, akNone);
    EXPECT_FALSE(popup()->isVisible());
    // The else entry of the main menu becomes a dial and opens the pop-up beside its list.
    click(root());
    chooseKind(acts()->elseKind(), akDial);
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_GT(popup()->x(), acts()->elseKind()->mapToGlobal(QPoint()).x());
    closePopup();
    EXPECT_EQ(acts()->elseParam()->text(), u("Номер: F"));
}

// "Количество значений" takes effect when the typed number is left, however it is left, and
// always on the level it was typed for.
TEST_F(SampleTree, TheValueCountTypedIsAppliedHoweverTheFieldIsLeft) {
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    QSpinBox* count = acts()->countEdit();
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"Enter", [&] { QTest::keyClick(count, Qt::Key_Return); }},
        {"Tab", [&] { QTest::keyClick(count, Qt::Key_Tab); }},
        {"a click in the table",
         [&] {
             QTableView* grid = acts()->grid();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(0, 3)).center());
         }},
        {"a click on another level", [&] { click(sales); }},
        // A tool button takes no focus: the command finds the number still typed.
        {"a command of the tool bar", [&] { sheet->AddCommonMenu(); }},
        {"another level made current by a command", [&] { sheet->selectNode(sales); }},
        {"the sheet closed", [&] { sheet->hide(); }},
    };
    int typed = 4;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        sheet->show();
        click(root());
        const int salesRows = level(sales).ActionCount;
        count->setFocus();
        ASSERT_TRUE(count->hasFocus());
        count->selectAll();
        QTest::keyClicks(count, QString::number(typed));
        ASSERT_EQ(level(root()).ActionCount, 3 + 2) << "nothing applied while typing";
        w.leave();
        EXPECT_EQ(level(root()).ActionCount, typed + 2);
        EXPECT_EQ(level(sales).ActionCount, salesRows) << "the other level keeps its rows";
        // Back to three rows for the next way.
        sheet->show();
        click(root());
        setRows(3);
        ++typed;
    }
    // A tree loaded over the one being edited takes nothing of what was typed there.
    MenuTree loaded = tree();
    click(root());
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("9"));
    sheet->replaceTree(std::move(loaded));
    EXPECT_EQ(level(root()).ActionCount, 3 + 2);
}

TEST_F(SampleTree, PromptFilesAndTheInputVariable) {
    click(root());
    PromptField* prompt = panel()->prompt(0);
    type(prompt->edit(), u("/prompts/hello.wav"));
    EXPECT_EQ(level(root()).AudioFile, u("/prompts/hello.wav"));
    type(prompt->edit(), u("/prompts/stereo.wav"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(u("48:Формат указанного аудиофайла")));
    EXPECT_EQ(prompt->edit()->text(), u("/prompts/hello.wav"));
    // Leaving a missing file says so on the status bar and keeps the old one.
    prompt->edit()->setText(u("/prompts/missing.wav"));
    emit prompt->edit()->editingFinished();
    EXPECT_EQ(status, u("Указанный аудиофайл не найден."));
    EXPECT_EQ(level(root()).AudioFile, u("/prompts/hello.wav"));
    chosenFile = u("/prompts/welcome.wav");
    prompt->chooseButton()->click();
    EXPECT_EQ(level(root()).AudioFile, chosenFile);
    EXPECT_EQ(prompt->edit()->text(), chosenFile);

    // A digit cannot start a variable name; another main or record menu's name is refused.
    click(sales);
    QLineEdit* var = panel()->varEdit();
    var->clear();
    QTest::keyClicks(var, u("7Var7"));
    EXPECT_EQ(var->text(), u("Var7"));
    type(var, level(root()).InputVar);
    EXPECT_EQ(messages.last(), u("16:Переменная с таким именем уже существует!"));
    EXPECT_NE(level(sales).InputVar, level(root()).InputVar);
    type(var, u("Отдел"));
    EXPECT_EQ(level(sales).InputVar, u("Отдел"));
}

// Names that look like markup are shown as typed: beside the else, time-out and single
// actions, in the value table's tool tips and as a prompt's file name.
TEST_F(SampleTree, NamesAreShownAsTyped) {
    using widgets::testing::shownText;
    for (const QString& name : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        subroutines = {name};
        click(sales);
        rename(name);
        acts()->oneActionChoice()->click();
        chooseKind(acts()->oneActionKind(), akCallSubroutine);
        popupSet(0, name);
        closePopup();
        EXPECT_EQ(shownText(acts()->oneActionParam()), u("Подпрограмма: ") + name);

        click(root());
        chooseKind(acts()->elseKind(), akGoToMenu);
        popupSet(0, name);
        closePopup();
        EXPECT_EQ(shownText(acts()->elseParam()), u("Меню: ") + name);
        chooseKind(acts()->timeOutKind(), akCallSubroutine);
        popupSet(0, name);
        closePopup();
        EXPECT_EQ(shownText(acts()->timeOutParam()), u("Подпрограмма: ") + name);
        // Row 1 goes to the menu just renamed: its note is the menu's name.
        const QModelIndex note = acts()->grid()->model()->index(0, ActionTableModel::ColNote);
        EXPECT_EQ(note.data().toString(), name);

        chosenFile = u("/prompts/") + name + u(".wav");
        panel()->prompt(0)->chooseButton()->click();
        EXPECT_EQ(shownText(panel()->findChild<QLabel*>(QStringLiteral("edCommonAudioFileName"))),
                  name + u(".wav"));
    }
}

TEST_F(SampleTree, TreeCommandsAndThePopupMenu) {
    // The second and third levels of the listen chain are not deleted; the first takes all.
    const TNodeId password = child(box, 0);
    click(password);
    sheet->DeleteMenus();
    EXPECT_TRUE(tree().contains(password));
    EXPECT_FALSE(sheet->canAddHearMenu());
    click(box);
    sheet->DeleteMenus();
    EXPECT_FALSE(tree().contains(password));
    EXPECT_TRUE(sheet->canAddHearMenu());
    sheet->Undo();
    EXPECT_TRUE(tree().contains(password));
    EXPECT_FALSE(sheet->canAddHearMenu());

    // Copy the sales subtree and paste it below the record menu; the copy's own references
    // name its own levels.
    click(sales);
    sheet->CopyMenus();
    click(record);
    sheet->PasteMenus();
    const TNodeId copy = child(record, 0);
    EXPECT_EQ(tree().text(copy), u("Подменю 2-1"));
    EXPECT_EQ(tree().text(child(copy, 0)), u("Оптовые продажи"));

    // The pop-up menu: the listen chain cannot be added twice; paste is offered after a copy.
    QTreeView* view = sheet->treeView();
    const QRect at = view->visualRect(editor().model().indexOf(record));
    QMenu* menu = sheet->popupMenu();
    QTimer::singleShot(50, menu, [menu] { menu->hide(); });
    emit view->customContextMenuRequested(at.center());
    EXPECT_EQ(editor().currentNode(), record);
    auto action = [menu](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    EXPECT_FALSE(action("pmnuHearMenu")->isEnabled());
    EXPECT_TRUE(action("pmnuInsertTreeMenu")->isEnabled());
    EXPECT_TRUE(action("pmnuDelTreeMenu")->isEnabled());
    QTest::qWait(100);

    // Selection stays among siblings: a child of another node drops out.
    view->selectionModel()->select(editor().model().indexOf(sales),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(editor().model().indexOf(desk),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(sheet->selectedNodes(), (std::vector<TNodeId>{record, sales}));

    // Renaming in place keeps out control characters.
    editor().model().setData(editor().model().indexOf(sales), u("Продажи\tопт"));
    EXPECT_EQ(tree().text(sales), u("Продажиопт"));
}

namespace {

// The tree's shape, a line a node: a TAB for each level of depth, then the node's name.
QStringList shape(const MenuTree& t) {
    QStringList out;
    for (TNodeId id : t.preorder()) {
        out << QString(t.depth(id), QLatin1Char('\t')) + t.text(id);
    }
    return out;
}

std::string shown(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// Delete, cut and copy take the nodes the view shows selected when they run, however the
// view came to show them: after a new tree, an undo or a loaded tree, identities that were
// selected once belong to nodes again, and none of those may come along.
TEST_F(MenuEditorTest, CommandsTakeTheSelectionTheViewShowsWhenTheyRun) {
    const auto fourMenus = [&] {
        click(root());
        for (int i = 0; i < 4; ++i) {
            sheet->AddCommonMenu();
        }
    };
    const auto clickNamed = [&](const char* name) {
        for (TNodeId id : tree().preorder()) {
            if (tree().text(id) == u(name)) {
                return click(id);
            }
        }
        FAIL() << name;
    };
    const struct {
        const char* what;
        std::function<void()> before;
    } befores[] = {
        {"a new tree",
         [&] {
             fourMenus();
             clickNamed("Подменю 2");
             ASSERT_TRUE(sheet->NewTree());
             fourMenus();
         }},
        {"an undo",
         [&] {
             fourMenus();
             clickNamed("Подменю 2");
             sheet->DeleteMenus();
             sheet->Undo();
         }},
        {"a loaded tree",
         [&] {
             fourMenus();
             clickNamed("Подменю 2");
             MenuTree loaded;
             const TNodeId top = loaded.addLevel(0, u("Главное меню"), mlMainMenu);
             for (int i = 1; i <= 4; ++i) {
                 loaded.addLevel(top, u("Подменю %1").arg(i), mlCommonMenu);
             }
             sheet->replaceTree(std::move(loaded));
         }},
    };
    const QStringList four = {u("Главное меню"), u("\tПодменю 1"), u("\tПодменю 2"),
                              u("\tПодменю 3"), u("\tПодменю 4")};
    const struct {
        const char* what;
        std::function<void()> run;
        QStringList after;
    } commands[] = {
        {"delete", [&] { sheet->DeleteMenus(); }, four.mid(0, 1) + four.mid(2)},
        {"cut and paste",
         [&] {
             sheet->CutMenus();
             clickNamed("Подменю 4");
             sheet->PasteMenus();
         },
         four.mid(0, 1) + four.mid(2) + QStringList(u("\t\tПодменю 4-1"))},
        {"copy and paste",
         [&] {
             sheet->CopyMenus();
             clickNamed("Подменю 4");
             sheet->PasteMenus();
         },
         four + QStringList(u("\t\tПодменю 4-1"))},
    };
    for (const auto& before : befores) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(before.what) + ", then " + command.what);
            ASSERT_TRUE(sheet->NewTree());
            before.before();
            ASSERT_EQ(shown(shape(tree())), shown(four));
            clickNamed("Подменю 1");
            EXPECT_EQ(sheet->selectedNodes(), std::vector<TNodeId>{editor().currentNode()});
            command.run();
            EXPECT_EQ(shown(shape(tree())), shown(command.after));
        }
    }
}

// A cut whose move an undo takes back before the paste: the clipboard's levels are pasted as
// the tree holds them then, a level now inside another one coming with it once; nothing is
// lost, and undoing the paste brings back the tree as it was, each level once.
TEST_F(MenuEditorTest, ACutPastedAfterAnUndoTakesEachLevelOnce) {
    ASSERT_TRUE(sheet->NewTree());
    sheet->AddCommonMenu();
    const TNodeId first = child(root(), 0);
    click(first);
    sheet->AddCommonMenu();
    click(child(first, 0));
    sheet->CutMenus();
    click(root());
    sheet->PasteMenus();
    const QStringList moved = {u("Главное меню"), u("\tПодменю 1"), u("\tПодменю 2")};
    ASSERT_EQ(shown(shape(tree())), shown(moved));

    // "Подменю 1" and, with Ctrl, "Подменю 2" cut; the move undone.
    click(first);
    QTreeView* view = sheet->treeView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(editor().model().indexOf(child(root(), 1))).center());
    ASSERT_EQ(sheet->selectedNodes().size(), 2u);
    sheet->CutMenus();
    sheet->Undo();
    const QStringList before = {u("Главное меню"), u("\tПодменю 1"), u("\t\tПодменю 1-1")};
    ASSERT_EQ(shown(shape(tree())), shown(before));
    const QByteArray stored = menu::treeText(tree()) + menu::packLevelsBlob(tree());

    click(root());
    sheet->PasteMenus();
    EXPECT_EQ(shown(shape(tree())),
              shown({u("Главное меню"), u("\tПодменю 2"), u("\t\tПодменю 1-1")}));
    EXPECT_EQ(tree().levels.size(), 3u);
    sheet->Undo();
    sheet->ExpandAll();
    EXPECT_EQ(shown(shape(tree())), shown(before));
    EXPECT_EQ(menu::treeText(tree()) + menu::packLevelsBlob(tree()), stored);
}

// Taking away the level the panel shows selects its parent, which the panel then shows:
// a deleted sub-level and an added one undone.
TEST_F(SampleTree, TheParentOfALevelTakenAwayIsSelectedAndShown) {
    click(desk);
    sheet->DeleteMenus();
    ASSERT_FALSE(tree().contains(desk));
    EXPECT_EQ(sheet->selectedNodes(), std::vector<TNodeId>{sales});
    EXPECT_EQ(editor().currentNode(), sales);
    EXPECT_EQ(panel()->nameEdit()->text().toStdString(), "Отдел продаж");

    click(record);
    sheet->AddCommonMenu();
    click(child(record, 0));
    sheet->Undo();
    EXPECT_EQ(sheet->selectedNodes(), std::vector<TNodeId>{record});
    EXPECT_EQ(editor().currentNode(), record);
    EXPECT_EQ(panel()->nameEdit()->text().toStdString(), "Записать ГС");
}

TEST_F(MenuEditorTest, NewTreeAsksWhenThereAreChanges) {
    sheet->AddCommonMenu();
    answer = false;
    EXPECT_FALSE(sheet->NewTree());
    EXPECT_EQ(tree().nodeCount(), 2);
    answer = true;
    EXPECT_TRUE(sheet->NewTree());
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_EQ(editor().currentNode(), root());
    EXPECT_EQ(sheet->treeView()->currentIndex(), editor().model().indexOf(root()));
}

}  // namespace menu::ui::testing
