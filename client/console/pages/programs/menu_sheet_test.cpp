// The sheet "Дерево меню" in the main window logged in to the real service: the tree's
// commands in the Edit menu and tool bar on the shared undo store, the check, and the
// compile dialog saving the tree, compiling it into the constructor and checking it there;
// the saved tree loads back byte for byte, a failed load leaves the tree shown, and a compile
// that stops part way leaves the catalogue as it was.

#include "menu_sheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "authorize_form.h"
#include "compile_dialog.h"
#include "compile_steps.h"
#include "console_fixture.h"
#include "console_session.h"
#include "edit_commands.h"
#include "flowchart/ui/flowchart_editor.h"
#include "menu_tree_editor.h"
#include "program_lists.h"
#include "programs_page.h"
#include "records/prg_rec.h"
#include "save_load_form.h"
#include "stored_algorithm.h"
#include "tree_blobs.h"
#include "wave/wave_header.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A program of the catalogue made through the console's session; its code.
int32_t addProgram(ConsoleSession& session, const QString& name) {
    QByteArray m = packet::make(rqAddPrg);
    TPrgRec rec;
    rec.name = name;
    writePrgRec(m, 26, rec);
    EXPECT_TRUE(session.replySucceeded(session.request(m), rqAddPrg));
    const QByteArray list = session.request(packet::make(rqSendPrgList));
    const int32_t n = wire::getI32(list, 26);
    for (int32_t i = 0; i < n; ++i) {
        const TPrgRec p = readPrgRec(list, 30 + qsizetype(i) * prgrec::kSize);
        if (p.name == name) {
            return p.code;
        }
    }
    ADD_FAILURE() << "no program " << name.toStdString();
    return -1;
}

// The console logged in with the sheet "Дерево меню" shown, and a prompt in a folder of its
// own.
class MenuSheetPage : public ::testing::Test {
protected:
    void SetUp() override {
        QFile f(prompt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 100).toBytes() +
                QByteArray(100, '\x80'));
        f.close();
        ASSERT_TRUE(console.logIn());
        ASSERT_TRUE(console.clickTreeNode(u("Программы")));
        page = dynamic_cast<ProgramsPage*>(console.form().page(TaskPage::Programs));
        ASSERT_NE(page, nullptr);
        page->sheets()->setCurrentIndex(ProgramsPage::SheetMenus);
        sheet = page->menuSheet();
    }

    // "Скомпилировать" as the user runs it: the program named in the chooser, the rows of
    // the compile dialog once its last step has ended, and `whileShown` run then, before the
    // dialog is closed; the dialog's result.
    int compileInto(const QString& name, QStringList& rows,
                    const std::function<void(menu::ui::TformCompile*)>& whileShown = {}) {
        console.user().add(guitest::onDialog<TformMySaveLoad>([name](TformMySaveLoad* d) {
            d->edName()->setText(name);
            d->btnOK()->click();
        }));
        console.user().add([&rows, whileShown](QWidget* w) {
            auto* dialog = qobject_cast<menu::ui::TformCompile*>(w);
            QTreeWidget* list = dialog ? dialog->list() : nullptr;
            const int n = list ? list->topLevelItemCount() : 0;
            if (n == 0 || list->topLevelItem(n - 1)->text(1) == QStringLiteral("...") ||
                (n < 4 && list->topLevelItem(n - 1)->text(1) == QStringLiteral("OK"))) {
                return false;
            }
            for (int i = 0; i < n; ++i) {
                rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
            }
            if (whileShown) {
                whileShown(dialog);
            }
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            return true;
        });
        return sheet->toolbutSaveTreeClick();
    }
    // The names of the catalogue's programs.
    QStringList programNames() {
        QStringList names;
        const auto programs = RequestProgramList(console.form().session());
        for (const TPrgRec& p : programs.value()) {
            names << p.name;
        }
        return names;
    }
    // A prompt too big for one message to the service (its samples a hole in the file).
    QString hugePrompt() {
        const QString huge = dir.filePath(u("большой.wav"));
        QFile f(huge);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const uint32_t samples = 70 * 1024 * 1024;
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), samples).toBytes());
        EXPECT_TRUE(f.resize(f.size() + samples));
        return huge;
    }
    // A tree whose main menu plays `file`, with common menus below it that play the prompt.
    void withMainPrompt(const QString& file, int submenus) {
        menu::MenuTree t;
        const menu::TNodeId root = t.addLevel(0, u("Главное меню"), menu::mlMainMenu);
        t.levelOf(root)->AudioFile = file;
        for (int i = 1; i <= submenus; ++i) {
            const menu::TNodeId sub = t.addLevel(root, u("Подменю %1").arg(i), menu::mlCommonMenu);
            t.levelOf(sub)->AudioFile = prompt;
        }
        sheet->editor()->replaceTree(std::move(t));
    }
    // What the service holds of a program: its levels, tree text and commands, byte for byte.
    QByteArray stored(int32_t code) {
        QByteArray all;
        for (int32_t request : {rqSendTreeMenu, rqSendTree, rqSendPrgCommands}) {
            QByteArray m = packet::make(request);
            wire::putI32(m, 26, code);
            all += console.form().session().request(m);
        }
        return all;
    }

    QTemporaryDir dir;
    const QString prompt = dir.filePath(u("привет.wav"));
    guitest::ConsoleFixture console;
    ProgramsPage* page = nullptr;
    MenuSheet* sheet = nullptr;
};

}  // namespace

TEST_F(MenuSheetPage, EditsUndoCompilesAndSavesTheTreeWithTheService) {
    TMainForm& form = console.form();
    menu::ui::MenuTreeEditor* tree = sheet->editor();
    menu::MenuEditor& editor = tree->editor();
    ProgramEditCommands& commands = *page->commands();
    const auto act = [&](const char* name) {
        QAction* a = commands.action(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };

    // The tree's commands in the Edit menu, on the shared store.
    EXPECT_TRUE(act("mnuUnDo")->isVisible());
    EXPECT_FALSE(act("mnuUnDo")->isEnabled());
    EXPECT_TRUE(act("mnuRename")->isVisible());
    EXPECT_FALSE(act("mnuInsertUp")->isVisible());
    EXPECT_FALSE(act("mnuInsertDownBranch")->isVisible());
    sheet->action(QStringLiteral("toolbutAddCommonMenu"))->trigger();
    ASSERT_EQ(editor.tree().nodeCount(), 2);
    EXPECT_TRUE(act("toolbutUnDo")->isEnabled());
    EXPECT_TRUE(page->undoStore().UnDoCan());
    act("mnuUnDo")->trigger();
    EXPECT_EQ(editor.tree().nodeCount(), 1);
    EXPECT_TRUE(act("mnuReDo")->isEnabled());
    act("toolbutReDo")->trigger();
    ASSERT_EQ(editor.tree().nodeCount(), 2);
    const menu::TNodeId root = editor.tree().nodeAt(0);
    const menu::TNodeId sub = editor.tree().childrenOf(root).at(0);
    tree->selectNode(sub);
    act("mnuCopy")->trigger();
    tree->selectNode(root);
    EXPECT_TRUE(act("mnuInsert")->isEnabled());
    EXPECT_EQ(act("mnuInsert")->text(), u("Вставить"));
    act("mnuInsert")->trigger();
    EXPECT_EQ(editor.tree().childrenOf(root).size(), 2u);

    // The check names the first level whose prompt is missing; with prompts all is well.
    act("toolbutCheckPrg")->trigger();
    ASSERT_EQ(console.user().boxes().size(), 1);
    EXPECT_TRUE(console.user().boxes().constFirst().contains(u("указан неверный аудиофайл")));
    console.user().clearBoxes();
    for (menu::TNodeId id : editor.tree().preorder()) {
        tree->selectNode(id);
        ASSERT_TRUE(editor.setPromptFile(0, prompt));
    }
    act("mnuCheckError")->trigger();
    EXPECT_EQ(console.user().boxes(), QStringList{u("Ошибок не обнаружено")});
    console.user().clearBoxes();

    // Compiled and saved under a program: the tree is stored, the constructor shows, checks
    // and stores the program, the history is emptied and the sheets name the program.
    const int32_t code = addProgram(form.session(), u("Приёмная"));
    const int32_t other = addProgram(form.session(), u("Пустая"));
    sheet->hooks().chooseProgram = [&](const std::vector<TPrgRec>& programs) {
        std::optional<TPrgRec> chosen;
        for (const TPrgRec& p : programs) {
            if (p.code == code) {
                chosen = p;
            }
        }
        return chosen;
    };
    QStringList rows;
    console.user().add([&](QWidget* w) {
        auto* dialog = qobject_cast<menu::ui::TformCompile*>(w);
        if (!dialog || dialog->list()->topLevelItemCount() < 4 ||
            dialog->list()->topLevelItem(3)->text(1) == QStringLiteral("...")) {
            return false;
        }
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i) {
            rows << dialog->list()->topLevelItem(i)->text(0) + "|" +
                        dialog->list()->topLevelItem(i)->text(1);
        }
        guitest::saveScreen(dialog, QStringLiteral("menu_compile_dialog_real_service"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        return true;
    });
    const QByteArray stored = menu::treeText(editor.tree()) + menu::packLevelsBlob(editor.tree());
    EXPECT_EQ(sheet->toolbutSaveTreeClick(), menu::crDone);
    EXPECT_EQ(rows,
              QStringList({u("Сохранить дерево меню в БД|OK"), u("Скомпилировать дерево меню|OK"),
                           u("Проверить алгоритм на ошибки|OK"), u("Сохранить алгоритм в БД|OK")}));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    EXPECT_FALSE(act("mnuUnDo")->isEnabled());
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), u("Дерево меню [Приёмная]"));
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), u("Конструктор [Приёмная]"));
    EXPECT_GT(page->constructor()->diagram().blockCount(), 10);
    form.resize(1280, 860);
    tree->selectNode(root);
    guitest::saveScreen(&form, QStringLiteral("programs_page_menu_tree"));

    // Loaded back: the same tree; a program without a tree leaves the tree shown.
    sheet->action(QStringLiteral("toolbutAddRecordMenu"))->trigger();
    EXPECT_TRUE(sheet->LoadMenuTree(code));
    EXPECT_EQ(menu::treeText(editor.tree()) + menu::packLevelsBlob(editor.tree()), stored);
    EXPECT_FALSE(editor.UnDoCan());
    sheet->action(QStringLiteral("toolbutAddRecordMenu"))->trigger();
    const QByteArray changed = menu::treeText(editor.tree()) + menu::packLevelsBlob(editor.tree());
    EXPECT_FALSE(sheet->LoadMenuTree(other));
    EXPECT_EQ(console.user().boxes(), QStringList{u("Программа не содержит дерева меню.")});
    EXPECT_EQ(menu::treeText(editor.tree()) + menu::packLevelsBlob(editor.tree()), changed);
    EXPECT_TRUE(editor.UnDoCan());
}

// Trees the compiler would refuse are refused by the check that runs first: "Проверить",
// "Скомпилировать" and the menu's "Компиляция..." show why, and nothing reaches the service.
TEST_F(MenuSheetPage, TreesTheCompilerRefusesAreStoppedBeforeAnyRequest) {
    ProgramEditCommands& commands = *page->commands();
    QAction* compile = commands.action(u("mnuCompile"));
    ASSERT_NE(compile, nullptr);
    EXPECT_EQ(compile->text(), u("Компиляция..."));
    EXPECT_TRUE(compile->isVisible());

    // A chain of common menus, each leading to the next by its time-out entry.
    const auto chain = [&](int levels) {
        menu::MenuTree t;
        menu::TNodeId at = t.addLevel(0, u("Главное меню"), menu::mlMainMenu);
        t.levelOf(at)->AudioFile = prompt;
        for (int n = 1; n < levels; ++n) {
            const menu::TNodeId next = t.addLevel(at, u("Меню %1").arg(n), menu::mlCommonMenu);
            t.levelOf(next)->AudioFile = prompt;
            menu::TMenuLevel& l = *t.levelOf(at);
            l.Actions[l.timeOutIndex()] = menu::NewAction(menu::akGoToMenu);
            l.Actions[l.timeOutIndex()].Params[0].Value = QString::number(next);
            at = next;
        }
        return t;
    };
    menu::MenuTree loop = chain(3);
    {
        menu::TMenuLevel& last = loop.levels.back();
        last.Actions[last.timeOutIndex()] = loop.levels[1].Actions[loop.levels[1].timeOutIndex()];
    }
    menu::MenuTree noVariable = chain(2);
    noVariable.levels[1].InputVar.clear();
    struct Case {
        const char* what;
        menu::MenuTree tree;
        QString message;
    };
    const Case cases[] = {
        {"a loop", loop,
         u("В меню \"Меню 2\" для действия \"Перейти в меню...\" указано само это меню!")},
        {"101 levels one inside another", chain(101),
         u("Меню \"Меню 100\" вложено в другие меню\rглубже 100 уровней!")},
        {"no input variable", noVariable, u("В меню \"Меню 1\" не указана переменная для ввода!")},
    };
    ServerLink& link = console.form().session().link();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet->editor()->replaceTree(c.tree);
        const uint64_t reads = link.readsSeen();
        console.user().clearBoxes();
        commands.action(u("toolbutCheckPrg"))->trigger();
        EXPECT_EQ(sheet->toolbutSaveTreeClick(), menu::crNoProgram);
        compile->trigger();
        // A box shows the message's carriage returns as line breaks.
        const QString shown = QString(c.message).replace(QChar(13), QChar(10));
        EXPECT_EQ(console.user().boxes(), QStringList({shown, shown, shown}));
        EXPECT_EQ(link.readsSeen(), reads);
    }

    // The constructor has no compile command.
    page->sheets()->setCurrentIndex(ProgramsPage::SheetConstructor);
    EXPECT_FALSE(compile->isVisible());
}

// A prompt too big for one message to the service is refused at the compile's last step, after
// the tree was saved: a program made for the compile goes again, and one that was there keeps
// the tree and the commands it held.
TEST_F(MenuSheetPage, ACompileThatStopsAtItsLastStepLeavesTheCatalogueAsItWas) {
    const QString huge = hugePrompt();
    const QStringList failedLast = {
        u("Сохранить дерево меню в БД|OK"), u("Скомпилировать дерево меню|OK"),
        u("Проверить алгоритм на ошибки|OK"), u("Сохранить алгоритм в БД|Ошибка!")};
    const QString tooBig = u("Аудиофайл \"%1\" слишком велик для передачи на сервер!").arg(huge);

    // What the catalogue holds while the failure is on screen: in the box that says why,
    // and then in the dialog's rows.
    int32_t code = -1;
    const auto catalogue = [&] {
        return programNames().join(u("|")).toUtf8() + (code < 0 ? QByteArray() : stored(code));
    };
    std::vector<QByteArray> seen;
    console.user().add(
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->text() == tooBig && seen.empty()) {
                seen.push_back(catalogue());
            }
            return false;  // then answered as any box
        },
        false);
    const auto inDialog = [&](menu::ui::TformCompile*) { seen.push_back(catalogue()); };

    withMainPrompt(huge, 1);
    QStringList rows;
    EXPECT_EQ(compileInto(u("BigTree"), rows, inDialog), menu::crNotStored);
    EXPECT_EQ(rows, failedLast);
    EXPECT_EQ(console.user().boxes(), QStringList(tooBig));
    EXPECT_EQ(seen, std::vector<QByteArray>(2, catalogue()));
    EXPECT_EQ(programNames(), QStringList());

    withMainPrompt(prompt, 1);
    rows.clear();
    ASSERT_EQ(compileInto(u("Приёмная"), rows), menu::crDone);
    code = RequestProgramList(console.form().session()).value().at(0).code;
    const QByteArray before = catalogue();
    withMainPrompt(huge, 2);
    page->forgetEntry(ProgramsPage::SheetMenus);  // as an imported tree is shown
    menu::MenuEditor& editor = sheet->editor()->editor();
    editor.selectNode(editor.tree().nodeAt(0));
    editor.RenameLevel(u("Главное меню компании"));
    rows.clear();
    seen.clear();
    console.user().clearBoxes();
    EXPECT_EQ(compileInto(u("Приёмная"), rows, inDialog), menu::crNotStored);
    EXPECT_EQ(rows, failedLast);
    EXPECT_EQ(console.user().boxes(), QStringList(tooBig));
    EXPECT_TRUE(seen == std::vector<QByteArray>(2, before));
    EXPECT_TRUE(catalogue() == before);
    // The sheets do not name the program, and the tree's changes can still be undone.
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), u("Дерево меню"));
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), u("Конструктор"));
    EXPECT_TRUE(sheet->editor()->editor().UnDoCan());
}

// The link to the service is lost while a failed compile into a new name is undone (the
// service went away and came back): the program keeps the tree and no algorithm, the dialog
// says it is incomplete, and the next compile of that name completes it.
TEST_F(MenuSheetPage, AFailedCompileThatCouldNotBeUndoneIsSaidIncompleteAndCompletedNextTime) {
    const QString huge = hugePrompt();
    MenuSheet::ProgramHooks& hooks = sheet->hooks();
    const std::function<bool()> undo = hooks.undoCompile;
    hooks.undoCompile = [&] {
        console.form().session().link().close();
        return undo();
    };
    const quint16 port = console.service().port();
    console.user().add(guitest::onDialog<TAuthorizeForm>([port](TAuthorizeForm* d) {
        d->editLogin()->setText(QStringLiteral("tulpo"));
        d->editPassword()->setText(QStringLiteral("tulpo"));
        d->findChild<QLineEdit*>(QStringLiteral("edPort"))->setText(QString::number(port));
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    }));

    withMainPrompt(huge, 0);
    QStringList rows;
    QString note;
    EXPECT_EQ(compileInto(u("Новая"), rows,
                          [&](menu::ui::TformCompile* d) {
                              note = d->note()->isVisible() ? d->note()->text() : QString();
                              guitest::saveScreen(d, QStringLiteral("menu_compile_incomplete"));
                          }),
              menu::crNotStored);
    EXPECT_EQ(rows.constLast(), u("Сохранить алгоритм в БД|Ошибка!"));
    EXPECT_EQ(note, u("Программа \"Новая\" осталась незавершённой: её дерево меню не совпадает "
                      "с алгоритмом. Скомпилируйте дерево меню в эту программу ещё раз."));
    ASSERT_EQ(programNames(), QStringList(u("Новая")));
    const int32_t code = RequestProgramList(console.form().session()).value().at(0).code;
    const auto commandsOf = [&] {
        return storedalgorithm::StoredCommands(console.form().session(), true, code).value();
    };
    EXPECT_EQ(commandsOf(), QByteArray(4, '\0'));
    EXPECT_EQ(sheet->LoadMenuTree(code), true);

    hooks.undoCompile = undo;
    withMainPrompt(prompt, 0);
    rows.clear();
    note.clear();
    EXPECT_EQ(compileInto(u("Новая"), rows,
                          [&](menu::ui::TformCompile* d) {
                              note = d->note()->isVisible() ? d->note()->text() : QString();
                          }),
              menu::crDone);
    EXPECT_EQ(note, QString());
    EXPECT_EQ(programNames(), QStringList(u("Новая")));
    EXPECT_GT(commandsOf().size(), 4);
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), u("Дерево меню [Новая]"));
}
