// Saving and loading the constructor's algorithm with the real service, and program files
// through the page: the stored blobs and prompts read back byte for byte, the saved program
// answering a call on the simulated recorder, loads and imports that fail keeping the
// diagram as it was.

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QThread>

#include "catalogue_forms.h"
#include "channel/mailbox_codes.h"
#include "channel_requests.h"
#include "host/secretary_service.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "program_transfer.h"
#include "programs_gui_test_util.h"
#include "sim/simulated_recorder.h"
#include "tree_blobs.h"

namespace programsgui {
namespace {

using namespace programstest;
using flowchart::testing::append;

class StoragePageTest : public ProgramsPageTest {
protected:
    void SetUp() override {
        ProgramsPageTest::SetUp();
        showSheet(ProgramsPage::SheetConstructor);
    }

    // The algorithm of a call: wait for a ring, play the prompt, take keys up to "#", log
    // the caller's number with them.
    flowchart::Diagram callAlgorithm() {
        flowchart::Diagram d = flowchart::testing::startDiagram();
        setParam(d, append(d, -1, brMain, opWaitRing), 1, QStringLiteral("1"));
        setParam(d, append(d, -1, brMain, opPlayFile), 1, hello);
        const int input = append(d, -1, brMain, opInputUntilKey);
        for (int p = 1; p <= 4; ++p) {
            setParam(d, input, p, QStringList({"ext", "#", "5", "0"})[p - 1]);
        }
        setParam(d, append(d, -1, brMain, opGetANI), 1, QStringLiteral("ani"));
        const int log = append(d, -1, brMain, opLogEvent);
        setParam(d, log, 1, QStringLiteral("9"));
        setParam(d, log, 2, QStringLiteral("%ani%: %ext%"));
        flowchart::ArrangeCommands(d);
        return d;
    }

    QByteArray blob(const QString& column, const QString& table, const QString& name) {
        return harness::selectBytes(
            console.service(),
            QStringLiteral("select %1 from %2 where name=:prmStr").arg(column, table), named(name));
    }

    // The event-log rows of a channel as "type code text".
    QStringList events(int channelCode) {
        return rows(QStringLiteral("select msgtypecode, msgcode, msg from eventlog where "
                                   "channelcode=:prmInt order by code"),
                    [&](TMyQuery& q) {
                        q.ParamByName(QStringLiteral("prmInt")).SetValue(channelCode);
                    })
            .replaceInStrings(QStringLiteral("|"), QStringLiteral(" "));
    }
    bool waitForEvent(int channelCode, const QString& prefix) {
        return guitest::waitUntil(
            [&] {
                const QStringList all = events(channelCode);
                return std::any_of(all.begin(), all.end(),
                                   [&](const QString& e) { return e.startsWith(prefix); });
            },
            20000);
    }

    QTemporaryDir prompts;
    QString hello = writeFile(prompts.filePath(QStringLiteral("привет.wav")), prompt(2205, '\x90'));
    QString greet = writeFile(prompts.filePath(QStringLiteral("greet.wav")), prompt(300, '\x70'));
};

TEST_F(StoragePageTest, ASavedProgramIsStoredWholeAndAnswersACall) {
    const flowchart::Diagram d = callAlgorithm();
    editor()->replaceDiagram(d);
    choose(true, QStringLiteral("  Приветствие "), QStringLiteral("programs_save_form"));
    clickTool("toolbutSavePrg");
    ASSERT_EQ(rows(QStringLiteral("select name from programs")),
              QStringList(QStringLiteral("Приветствие")));
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор [Приветствие]");

    // The blobs as the editor wrote them, and the prompt as it lies on disk.
    EXPECT_EQ(blob("commands", "programs", "Приветствие"), packCommands(d.storedCommands()));
    EXPECT_EQ(blob("links", "programs", "Приветствие"), packLinks(d.storedLinks()));
    const QStringList files =
        rows(QStringLiteral("select NameInClient, NameInServer from AudioFiles"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].section('|', 0, 0), hello);
    EXPECT_EQ(readFile(QDir(console.service().dir())
                           .filePath("Audio Files Bank/" + files[0].section('|', 1, 1))),
              readFile(hello));

    // Switched on for a channel, the program answers a call and plays the prompt.
    ConsoleSession& session = console.form().session();
    const auto channels = RequestChannelList(session);
    ASSERT_TRUE(channels && !channels->empty());
    const TChannelRec& ch = channels->front();
    const int32_t program = rows(QStringLiteral("select code from programs")).value(0).toInt();
    ASSERT_TRUE(SetChannelProgram(session, ch, program));
    ASSERT_TRUE(StartChannelProgram(session, ch));
    sim::SimulatedRecorder* sim = nullptr;
    console.service().call([&](SecretaryService& s) { sim = s.simulatedRecorder(); });
    ASSERT_NE(sim, nullptr);
    const int code = ch.code;
    ASSERT_TRUE(waitForEvent(code, QStringLiteral("1 %1 ").arg(stRunStart)))
        << events(code).join('\n').toStdString();
    ASSERT_TRUE(sim->ring(ch.channelhardname, QStringLiteral("84951234567"), 0).ok);
    ASSERT_TRUE(waitForEvent(code, QStringLiteral("2 %1 ").arg(opInputUntilKey)));
    ASSERT_TRUE(sim->keys(ch.channelhardname, QStringLiteral("42#")).ok);
    EXPECT_TRUE(waitForEvent(code, QStringLiteral("5 9 84951234567: 42")))
        << events(code).join('\n').toStdString();
    // What was played is complete once the program has ended: on a busy machine, later.
    EXPECT_TRUE(waitForEvent(code, QStringLiteral("1 %1 ").arg(stRunDone)));
    QByteArray played;
    ASSERT_TRUE(sim->played(ch.channelhardname, played));
    EXPECT_TRUE(played.contains(QByteArray(2205, '\x90')));
}

TEST_F(StoragePageTest, LoadingReplacesTheDiagramOnlyWithAWholeAlgorithm) {
    const flowchart::Diagram saved = promptAlgorithm(hello, greet, hello);
    editor()->replaceDiagram(saved);
    choose(true, QStringLiteral("Приветствие"));
    clickTool("toolbutSavePrg");
    // As a subroutine too: no prompt goes with it.
    choose(false, QStringLiteral("Меню"));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(blob("links", "subroutines", "Меню"), packLinks(saved.storedLinks()));
    QStringList uploaded = rows(QStringLiteral("select NameInClient from AudioFiles"));
    uploaded.sort();
    EXPECT_EQ(uploaded, QStringList({greet, hello}));

    // "Создать" asks, then leaves the two start blocks.
    console.user().answerBox(QStringLiteral("Текущий алгоритм будет"), QMessageBox::Yes);
    clickTool("toolbutNewPrg");
    EXPECT_EQ(diagram().blockCount(), 2);
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор");

    choose(true, QStringLiteral("Приветствие"), QStringLiteral("programs_load_form"));
    clickTool("toolbutLoadPrg");
    EXPECT_EQ(diagram().storedCommands(), saved.storedCommands());
    EXPECT_EQ(diagram().storedLinks(), saved.storedLinks());
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор [Приветствие]");
    guitest::saveScreen(&console.form(), QStringLiteral("programs_loaded_algorithm"));

    // Stored algorithms that are not whole leave the diagram as it is.
    std::vector<TStoredCommand> broken = saved.storedCommands();
    broken[5].PairIndex = -1;  // the fork loses its join
    struct Case {
        const char* name;
        QByteArray commands;
        QByteArray links;
        QString box;
    };
    const std::vector<Case> cases = {
        {"Без связей",
         packCommands(saved.storedCommands()),
         {},
         QStringLiteral("Алгоритм не содержит связи команд. Загрузка отменена.")},
        {"Сломанная", packCommands(broken), packLinks(saved.storedLinks()),
         QStringLiteral("Алгоритм повреждён и не может быть загружен.")},
        {"Пустая", {}, {}, QStringLiteral("Алгоритм не содержит команд.")},
    };
    for (const Case& c : cases) {
        const int code = addProgram(QString::fromUtf8(c.name), c.commands);
        exec(QStringLiteral("update programs set links=:prmVarBytes where code=:prmInt"),
             [&](TMyQuery& q) {
                 q.ParamByName(QStringLiteral("prmVarBytes")).LoadFromStream(c.links);
                 q.ParamByName(QStringLiteral("prmInt")).SetValue(code);
             });
        console.user().clearBoxes();
        choose(true, QString::fromUtf8(c.name));
        clickTool("toolbutLoadPrg");
        EXPECT_EQ(console.user().boxes(), QStringList(c.box)) << c.name;
        EXPECT_EQ(diagram().storedCommands(), saved.storedCommands()) << c.name;
        EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor),
                  "Конструктор [Приветствие]");
    }

    // A subroutine loads into the constructor as well.
    choose(false, QStringLiteral("Меню"));
    clickTool("toolbutLoadPrg");
    EXPECT_EQ(diagram().storedLinks(), saved.storedLinks());
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор [Меню]");
}

TEST_F(StoragePageTest, AnExportedAlgorithmImportsIntoTheUsersDataFolder) {
    editor()->replaceDiagram(promptAlgorithm(hello, greet, hello));
    const flowchart::Diagram exported = diagram();
    const QString file = prompts.filePath(QStringLiteral("Приём звонков"));
    answerFileDialog("Экспорт алгоритма", file);
    clickTool("toolbutExport");
    ASSERT_TRUE(QFileInfo::exists(file + ".alg"));

    console.user().answerBox(QStringLiteral("Текущий алгоритм будет"), QMessageBox::Yes);
    clickTool("toolbutNewPrg");
    answerFileDialog("Импорт алгоритма", file + ".alg");
    clickTool("toolbutImport");
    const QString folder =
        QDir(programfile::userImportRoot()).filePath(programfile::importFolderName(file + ".alg"));
    EXPECT_TRUE(folder.startsWith(data.path()));
    ASSERT_EQ(diagram().blockCount(), exported.blockCount());
    EXPECT_EQ(diagram().CmdArray[3].Params[0].Value, folder + "/привет.wav");
    EXPECT_EQ(readFile(folder + "/привет.wav"), readFile(hello));
    EXPECT_EQ(readFile(folder + "/greet.wav"), readFile(greet));
    EXPECT_EQ(diagram().storedLinks(), exported.storedLinks());

    // A file that is no program changes nothing.
    const QString junk = writeFile(prompts.filePath(QStringLiteral("junk.alg")), "MZ junk");
    console.user().clearBoxes();
    answerFileDialog("Импорт алгоритма", junk);
    clickTool("toolbutImport");
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Указанный файл не содержит программы!")));
    EXPECT_EQ(diagram().blockCount(), exported.blockCount());
}

// The tree sheet shares the storage commands: the tree is saved under a program it creates,
// loaded back, and carried in a program file with its prompts.
TEST_F(StoragePageTest, TheTreeSheetSavesLoadsAndCarriesTheTree) {
    showSheet(ProgramsPage::SheetMenus);
    menu::ui::MenuTreeEditor* tree = page->menuSheet()->editor();
    tree->replaceTree(promptTree(hello, greet, hello));
    const auto storedForm = [&] {
        return menu::treeText(tree->editor().tree()) + menu::packLevelsBlob(tree->editor().tree());
    };
    const QByteArray original = storedForm();

    choose(true, QStringLiteral("Меню приёма"), QStringLiteral("programs_save_tree_form"));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(blob("treemenu", "programs", "Меню приёма"),
              menu::packLevelsBlob(tree->editor().tree()));
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), "Дерево меню [Меню приёма]");

    page->menuSheet()->action(QStringLiteral("toolbutAddCommonMenu"))->trigger();
    ASSERT_NE(storedForm(), original);
    choose(true, QStringLiteral("Меню приёма"));
    clickTool("toolbutLoadPrg");
    EXPECT_EQ(storedForm(), original);

    const QString file = prompts.filePath(QStringLiteral("Приёмная.mnu"));
    answerFileDialog("Экспорт дерева меню", file);
    clickTool("toolbutExport");
    ASSERT_TRUE(QFileInfo::exists(file));
    page->menuSheet()->action(QStringLiteral("toolbutAddCommonMenu"))->trigger();
    answerFileDialog("Импорт дерева меню", file);
    clickTool("toolbutImport");
    const QString folder = programfile::userImportRoot() + QStringLiteral("/Приёмная");
    const menu::MenuTree& imported = tree->editor().tree();
    ASSERT_EQ(imported.levels.size(), 3u);
    EXPECT_EQ(imported.levels[0].AudioFile, folder + "/привет.wav");
    EXPECT_EQ(readFile(folder + "/привет.wav"), readFile(hello));
    EXPECT_EQ(readFile(folder + "/greet.wav"), readFile(greet));
    EXPECT_FALSE(tree->editor().UnDoCan());
}

// What the service's program check would refuse (a pause of letters, as an imported file
// may bring) is named by the check before the chooser opens: no request is sent.
TEST_F(StoragePageTest, AnAlgorithmTheServiceWouldRefuseIsStoppedBeforeAnyRequest) {
    flowchart::Diagram d = callAlgorithm();
    const int pause = append(d, -1, brMain, opPause);
    setParam(d, pause, 1, QStringLiteral("abc"));
    editor()->replaceDiagram(d);
    ServerLink& link = console.form().session().link();
    const uint64_t reads = link.readsSeen();
    clickTool("toolbutSavePrg");
    EXPECT_EQ(console.user().boxes(),
              QStringList("В команде \"Пауза\" параметр \"Задержка (мсек)\"\nсодержит "
                          "неправильное число!"));
    EXPECT_EQ(editor()->editMenuBlock(), pause);
    EXPECT_EQ(link.readsSeen(), reads);
    EXPECT_TRUE(rows(QStringLiteral("select name from programs")).isEmpty());
}

// A save that fails after it created its program takes the empty program away again; one
// that fails under a program that was there leaves it.
TEST_F(StoragePageTest, AFailedSaveLeavesNoNewEmptyProgram) {
    editor()->replaceDiagram(callAlgorithm());
    // The prompt goes away while the chooser is open: its upload then fails.
    const auto chooseAndLosePrompt = [&](const QString& name) {
        console.user().add(guitest::onDialog<TformMySaveLoad>([this, name](TformMySaveLoad* d) {
            d->edName()->setText(name);
            QFile::rename(hello, hello + ".gone");
            d->btnOK()->click();
        }));
    };
    chooseAndLosePrompt(QStringLiteral("Новая"));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(console.user().boxes(), QStringList("Неверное имя файла!"));
    EXPECT_TRUE(rows(QStringLiteral("select name from programs")).isEmpty());
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор");

    addProgram(QStringLiteral("Старая"));
    QFile::rename(hello + ".gone", hello);
    chooseAndLosePrompt(QStringLiteral("Старая"));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(rows(QStringLiteral("select name from programs")),
              QStringList(QStringLiteral("Старая")));
}

// A program renamed in "Список" keeps its code: the sheets that hold it follow the new name,
// and so does the name the chooser offers next.
TEST_F(StoragePageTest, TheSheetCaptionsFollowARenameInTheList) {
    editor()->replaceDiagram(callAlgorithm());
    choose(true, QStringLiteral("Приветствие"));
    clickTool("toolbutSavePrg");
    showSheet(ProgramsPage::SheetMenus);
    choose(true, QStringLiteral("Приветствие"));
    clickTool("toolbutSavePrg");
    ASSERT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), "Дерево меню [Приветствие]");

    showSheet(ProgramsPage::SheetLists);
    console.user().add(guitest::onDialog<TformPrg>([](TformPrg* d) {
        d->nameEdit()->setText(QStringLiteral("Приёмная"));
        d->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    }));
    clickTool("toolbutPrgProp");
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetMenus), "Дерево меню [Приёмная]");
    EXPECT_EQ(page->sheets()->tabText(ProgramsPage::SheetConstructor), "Конструктор [Приёмная]");
    EXPECT_EQ(page->storage().SaveName, "Приёмная");
}

// The captions name the program a sheet holds as it is written ("&" is no shortcut mark),
// and only while the sheet holds it: a program deleted in "Список" leaves both sheets, and a
// file imported into a sheet belongs to no program, so the next save asks for a name.
TEST_F(StoragePageTest, TheCaptionsNameOnlyTheProgramASheetHolds) {
    QTabWidget* sheets = page->sheets();
    const auto shown = [&](ProgramsPage::Sheet s) { return sheets->tabText(s).toStdString(); };
    editor()->replaceDiagram(callAlgorithm());
    choose(true, QStringLiteral("R&D line"));
    clickTool("toolbutSavePrg");
    showSheet(ProgramsPage::SheetMenus);
    page->menuSheet()->editor()->replaceTree(promptTree(hello, greet, hello));
    choose(true, QStringLiteral("R&D line"));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(shown(ProgramsPage::SheetMenus), "Дерево меню [R&&D line]");
    EXPECT_EQ(shown(ProgramsPage::SheetConstructor), "Конструктор [R&&D line]");
    EXPECT_TRUE(QKeySequence::mnemonic(sheets->tabText(ProgramsPage::SheetMenus)).isEmpty());
    guitest::saveScreen(&console.form(), QStringLiteral("programs_page_caption_with_ampersand"));

    showSheet(ProgramsPage::SheetLists);
    console.user().answerBox(QStringLiteral("Удалить программу"), QMessageBox::Yes);
    clickTool("toolbutPrgDel");
    ASSERT_TRUE(rows(QStringLiteral("select name from programs")).isEmpty());
    console.user().clearBoxes();
    EXPECT_EQ(shown(ProgramsPage::SheetMenus), "Дерево меню");
    EXPECT_EQ(shown(ProgramsPage::SheetConstructor), "Конструктор");
    EXPECT_EQ(page->storage().SaveName, QString());

    // Saved under a program, then a file imported over it.
    showSheet(ProgramsPage::SheetMenus);
    choose(true, QStringLiteral("Приёмная"));
    clickTool("toolbutSavePrg");
    ASSERT_EQ(shown(ProgramsPage::SheetMenus), "Дерево меню [Приёмная]");
    const QString file = prompts.filePath(QStringLiteral("Другая.mnu"));
    answerFileDialog("Экспорт дерева меню", file);
    clickTool("toolbutExport");
    answerFileDialog("Импорт дерева меню", file);
    clickTool("toolbutImport");
    EXPECT_EQ(shown(ProgramsPage::SheetMenus), "Дерево меню");
    EXPECT_EQ(page->storage().SaveName, QString());
    QString offered = QStringLiteral("?");
    console.user().add(guitest::onDialog<TformMySaveLoad>([&](TformMySaveLoad* d) {
        offered = d->edName()->text();
        d->reject();
    }));
    clickTool("toolbutSavePrg");
    EXPECT_EQ(offered, QString());
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

}  // namespace
}  // namespace programsgui
