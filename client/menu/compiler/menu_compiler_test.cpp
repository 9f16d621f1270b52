/*
 * Tests CompileMenuTree by building small menu trees with addLevel and setRows, compiling them,
 * and comparing the command and link listings either with golden text or with another compile.
 * Each compile returns its CompileResult together with its CompiledProgram. A test can then check
 * the outcome, and can also check that a failed compile left the program empty. Successful
 * compiles also go through findBadCommand and programShapeDefect. Failure cases compare the exact
 * message, covering bad trees, the command-count and nesting bounds, and subroutine fetch or body
 * errors.
 */
#include "menu_compiler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <memory>

#include "golden_listings.h"
#include "listing_for_tests.h"
#include "program/program_check.h"
#include "program_shape.h"

using namespace menu;
using menu::testing::commandListing;
using menu::testing::goldenListing;
using menu::testing::GoldenListing;
using menu::testing::linkListing;
using menu::testing::transferSubroutine;

namespace {

// Level names and expected messages are Cyrillic literals, so every one goes through a UTF-8
// decode.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Keeps the result and the program of one compile together so tests can assert on both.
struct Compiled {
    CompileResult result;
    CompiledProgram program;
};

Compiled compile(const MenuTree& tree, SubroutineSource& subs) {
    Compiled c;
    c.result = CompileMenuTree(tree, subs, u("/p/"), c.program);
    return c;
}

// Compiles with an empty catalogue, so any callSub in the tree cannot be resolved and the compile
// fails.
Compiled compile(const MenuTree& tree) {
    MemorySubroutines none;
    return compile(tree, none);
}

// Inserts `actions` as value rows in front of the else and time-out entries.
void setRows(TMenuLevel& level, std::initializer_list<TCMD> actions) {
    // Inserting at the front keeps the else and time-out entries last. ActionCount must then be
    // resynced, because a count that disagrees with the table fails with the "action table"
    // message.
    level.Actions.insert(level.Actions.begin(), actions);
    level.ActionCount = static_cast<int32_t>(level.Actions.size());
}

// The target level travels as its node id in decimal text in the first parameter; `value` is the
// key that selects the row.
TCMD goTo(const char* value, TNodeId target) {
    TCMD c = NewAction(akGoToMenu, u(value));
    c.Params[0].Value = QString::number(target);
    return c;
}

// The subroutine is named by its catalogue name; the compiler resolves it through the
// SubroutineSource at compile time.
TCMD callSub(const char* value, const char* name) {
    TCMD c = NewAction(akCallSubroutine, u(value));
    c.Params[0].Value = u(name);
    return c;
}

MenuTree defaultRoot() {
    MenuTree tree;
    tree.addLevel(0, u("Главное меню"), mlMainMenu);
    return tree;
}

// The failure cases address this tree as levels[0] for the root and levels[1] for the submenu,
// which follows the order in which addLevel appended them.
MenuTree rootWithSubmenu() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId sub = tree.addLevel(root, u("Отдел продаж"), mlCommonMenu);
    setRows(*tree.levelOf(root), {goTo("1", sub)});
    return tree;
}

// "1" dials without supervision; "2" dials with it, with a busy and a no-answer level.
MenuTree dialTree() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId busy = tree.addLevel(root, u("Занято"), mlCommonMenu);
    const TNodeId noAnswer = tree.addLevel(root, u("Нет ответа"), mlCommonMenu);
    TCMD plain = NewAction(akDial, u("1"));
    plain.Params[dpNumber].Value = u("F101");
    TCMD watched = NewAction(akDial, u("2"));
    watched.Params[dpNumber].Value = u("F%ext%");
    watched.Params[dpControl].Value = u("ЕСТЬ");
    watched.Params[dpLogin].Value = u("OPER");
    watched.Params[dpBusyLevel].Value = QString::number(busy);
    watched.Params[dpNoAnswerLevel].Value = QString::number(noAnswer);
    watched.Params[dpTimeOut].Value = u("30");
    setRows(*tree.levelOf(root), {plain, watched});
    // With UseActionTable at 0 the level runs OneAction instead of its table. Here the busy level
    // ends the call with input and audio switched off.
    TMenuLevel& b = *tree.levelOf(busy);
    b.UseActionTable = 0;
    b.InputEnabled = 0;
    b.AudioEnabled = 0;
    b.OneAction = NewAction(akEndCall);
    TMenuLevel& n = *tree.levelOf(noAnswer);
    n.UseActionTable = 0;
    n.OneAction = NewAction(akLevelUp);
    return tree;
}

MenuTree listenChainTree() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId box = tree.addLevel(root, u("Ящик"), mlVoiceMailBox);
    const TNodeId pswd = tree.addLevel(box, u("Пароль"), mlVoiceMailPassword);
    const TNodeId listen = tree.addLevel(pswd, u("Сообщения"), mlVoiceMailListen);
    // Points the password level's first action at the listen level, which completes the box,
    // password, listen chain that root key 9 opens.
    tree.levelOf(pswd)->Actions[0].Params[0].Value = QString::number(listen);
    setRows(*tree.levelOf(root), {goTo("9", box)});
    return tree;
}

// Row "1" and the else entry both call the subroutine.
MenuTree subroutineTree() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    TMenuLevel& main = *tree.levelOf(root);
    setRows(main, {callSub("1", "Перевод")});
    // The else slot gets the same call with an empty key, so the subroutine is inserted twice with
    // two different counters.
    main.Actions[main.elseIndex()] = callSub("", "Перевод");
    return tree;
}

}  // namespace

// Each name is also the key into the golden listings, so renaming a case here breaks the lookup at
// goldenListing.
TEST(MenuCompiler, GoldenListings) {
    const std::pair<const char*, MenuTree> trees[] = {
        {"default root alone", defaultRoot()},
        {"root with one submenu", rootWithSubmenu()},
        {"dialling with and without supervision", dialTree()},
        {"listen chain", listenChainTree()},
        {"subroutine calls", subroutineTree()},
    };
    MemorySubroutines subs;
    // Code 4 and the name must match what subroutineTree calls, or the compile fails with the
    // catalogue message.
    subs.add(4, u("Перевод"), transferSubroutine());
    for (const auto& [name, tree] : trees) {
        SCOPED_TRACE(name);
        const GoldenListing* golden = goldenListing(name);
        ASSERT_NE(golden, nullptr);
        const Compiled out = compile(tree, subs);
        ASSERT_TRUE(out.result.ok) << out.result.message.toStdString();
        EXPECT_EQ(commandListing(out.program), u(golden->commands));
        EXPECT_EQ(linkListing(out.program), u(golden->links));
        // -1 means findBadCommand found no command to object to.
        EXPECT_EQ(findBadCommand(out.program.CompiledCommands), -1);
        EXPECT_EQ(programShapeDefect(out.program.CompiledCommands, out.program.CompiledLinks),
                  QString());
    }
}

// Undo and loading may leave the levels in any order: the compiler finds the main menu by
// the root and the listen chain's levels by their parents, never by array position.
TEST(MenuCompiler, LevelOrderInTheArrayDoesNotMatter) {
    const MenuTree ordered = listenChainTree();
    const Compiled expected = compile(ordered);
    ASSERT_TRUE(expected.result.ok);
    MenuTree shuffled = ordered;
    // Reversing puts the listen level first and the root last, so a compiler that relied on
    // positions would pick the wrong main menu.
    std::reverse(shuffled.levels.begin(), shuffled.levels.end());
    const Compiled out = compile(shuffled);
    ASSERT_TRUE(out.result.ok) << out.result.message.toStdString();
    EXPECT_EQ(commandListing(out.program), commandListing(expected.program));
    EXPECT_EQ(linkListing(out.program), linkListing(expected.program));
}

TEST(MenuCompiler, CommonMenuWithSingleActionHasNoFork) {
    MenuTree tree = rootWithSubmenu();
    // levels[1] is the submenu because addLevel appended it after the root.
    TMenuLevel& sub = tree.levels[1];
    sub.UseActionTable = 0;
    sub.OneAction = NewAction(akFirstLevel);
    const Compiled c = compile(tree);
    ASSERT_TRUE(c.result.ok);
    const QString listing = commandListing(c.program);
    // Inside the row's yes branch: log, labels, the prompt, the input, the action, exit.
    EXPECT_TRUE(
        listing.contains(u("10 Label(@Label5) in=9 out=10 next=11\n"
                           "11 InputCount(Var2, 1, 20, -1) in=10 out=11 next=12\n"
                           "12 Goto(@Label1) pair=2 in=11 out=12 next=13\n"
                           "13 Label(@Label6) in=12 out=13 next=14\n"
                           "14 Goto(@Label3) pair=20 in=13 out=14 next=15\n"
                           "15 EndIf() pair=6")))
        << listing.toStdString();
}

TEST(MenuCompiler, ListenLevelOneIgnoresItsElseEntry) {
    MenuTree tree = listenChainTree();
    TMenuLevel& box = tree.levels[1];
    // The box level's else entry is changed, yet the listing must equal that of the untouched
    // tree.
    box.Actions[box.elseIndex()] = NewAction(akFirstLevel);  // would jump to @Label1
    const Compiled c = compile(tree);
    ASSERT_TRUE(c.result.ok);
    EXPECT_EQ(commandListing(c.program), commandListing(compile(listenChainTree()).program));
}

// Two keys lead to the same level, so that level is expanded inline twice and every label must
// still be distinct.
TEST(MenuCompiler, LevelReachedTwiceIsExpandedTwiceWithFreshNames) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId sub = tree.addLevel(root, u("Отдел"), mlCommonMenu);
    setRows(*tree.levelOf(root), {goTo("1", sub), goTo("2", sub)});
    const Compiled c = compile(tree);
    ASSERT_TRUE(c.result.ok);
    QStringList labels;
    for (const TStoredCommand& cmd : c.program.CompiledCommands) {
        if (cmd.Opcode == opLogEvent) {
            // Parameter 2 of each log event carries the level name, so both copies log under the
            // submenu's name.
            EXPECT_EQ(cmd.paramText(2), u("Отдел"));
        }
        if (cmd.Opcode == opLabel) {
            labels << cmd.paramText(1);
        }
    }
    // 3 labels for the main menu plus 3 for each of the 2 submenu copies gives 9.
    EXPECT_EQ(labels.size(), 9);  // 3 of the main menu, 3 for each copy of the submenu
    // removeDuplicates returns how many it dropped, so 0 proves that all 9 labels differ.
    EXPECT_EQ(labels.removeDuplicates(), 0);
    EXPECT_EQ(programShapeDefect(c.program.CompiledCommands, c.program.CompiledLinks), QString());
}

// Each case spoils a fresh rootWithSubmenu. It expects the exact message and a program with no
// commands and no links, so a failed compile never hands back partial output.
TEST(MenuCompiler, TreesThatCannotCompileFailWithAnEmptyProgram) {
    struct Case {
        const char* name;
        std::function<void(MenuTree&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"level going to itself",
         [](MenuTree& t) {
             const TNodeId sub = t.levels[1].NodeId;
             setRows(t.levels[1], {goTo("1", sub)});
         },
         "Меню \"Отдел продаж\" ведёт в меню \"Отдел продаж\", внутри которого находится само: "
         "такое дерево компилировалось бы без конца."},
        {"level going to the main menu",
         [](MenuTree& t) { setRows(t.levels[1], {goTo("1", t.levels[0].NodeId)}); },
         "Меню \"Отдел продаж\" ведёт в меню \"Главное меню\", внутри которого находится само: "
         "такое дерево компилировалось бы без конца."},
        {"busy level that is an ancestor",
         [](MenuTree& t) {
             // A supervised dial whose busy level is its own level counts as leading into that
             // level, so it gets the same cycle message as a goTo.
             TCMD d = NewAction(akDial, u("5"));
             d.Params[dpControl].Value = u("ЕСТЬ");
             d.Params[dpBusyLevel].Value = QString::number(t.levels[1].NodeId);
             t.levels[1].OneAction = d;
             t.levels[1].UseActionTable = 0;
         },
         "Меню \"Отдел продаж\" ведёт в меню \"Отдел продаж\", внутри которого находится само: "
         "такое дерево компилировалось бы без конца."},
        {"subroutine not in the catalogue",
         [](MenuTree& t) { setRows(t.levels[1], {callSub("1", "Нет такой")}); },
         "В меню \"Отдел продаж\" указана подпрограмма \"Нет такой\", которой нет в списке "
         "подпрограмм."},
        {"kind the level type does not offer",
         [](MenuTree& t) { setRows(t.levels[1], {NewAction(akHearMessage, u("1"))}); },
         "В меню \"Отдел продаж\" действие \"Прослушать ГС\" недопустимо для меню этого типа."},
        {"mailbox level without its password level",
         [](MenuTree& t) {
             // The mailbox level is added with no password level beneath it.
             const TNodeId box = t.addLevel(t.levels[1].NodeId, u("Ящик"), mlVoiceMailBox);
             setRows(t.levels[1], {goTo("1", box)});
         },
         "За меню \"Ящик\" не следует меню ввода пароля голосовой почты."},
        {"password level opened from a common menu",
         [](MenuTree& t) {
             // The password level is reached straight from a common menu, skipping its mailbox
             // level.
             const TNodeId box = t.addLevel(t.levels[1].NodeId, u("Ящик"), mlVoiceMailBox);
             const TNodeId pswd = t.addLevel(box, u("Пароль"), mlVoiceMailPassword);
             setRows(t.levels[1], {goTo("1", pswd)});
         },
         "Меню \"Пароль\" открывается только из предыдущего меню голосовой почты, а не из "
         "меню \"Отдел продаж\"."},
        {"message level opened from the main menu",
         [](MenuTree& t) {
             const TNodeId listen =
                 t.addLevel(t.levels[0].NodeId, u("Сообщения"), mlVoiceMailListen);
             setRows(t.levels[0], {goTo("7", listen)});
         },
         "Меню \"Сообщения\" открывается только из предыдущего меню голосовой почты, а не из "
         "меню \"Главное меню\"."},
        {"action table out of step", [](MenuTree& t) { t.levels[1].ActionCount = 5; },
         "В меню \"Отдел продаж\" нарушена таблица действий."},
        {"root not a main menu", [](MenuTree& t) { t.levels[0].LevelType = mlCommonMenu; },
         "Корнем дерева меню должно быть главное меню."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree tree = rootWithSubmenu();
        c.spoil(tree);
        const Compiled out = compile(tree);
        EXPECT_FALSE(out.result.ok);
        EXPECT_EQ(out.result.message, u(c.message));
        EXPECT_TRUE(out.program.CompiledCommands.empty());
        EXPECT_TRUE(out.program.CompiledLinks.empty());
    }
    // A default MenuTree has no levels and so no root. Only the failure is checked here, not the
    // message.
    const Compiled empty = compile(MenuTree{});
    EXPECT_FALSE(empty.result.ok);
}

TEST(MenuCompiler, ExpansionThatWouldGrowWithoutBoundStops) {
    // Each level reaches the next by two keys, so a full expansion would double per level.
    MenuTree tree;
    TNodeId parent = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    std::vector<TNodeId> chain{parent};
    for (int i = 0; i < 40; ++i) {
        chain.push_back(tree.addLevel(chain.back(), QStringLiteral("L%1").arg(i), mlCommonMenu));
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        setRows(*tree.levelOf(chain[i]), {goTo("1", chain[i + 1]), goTo("2", chain[i + 1])});
    }
    const Compiled out = compile(tree);
    EXPECT_FALSE(out.result.ok);
    EXPECT_EQ(
        out.result.message,
        u("Программа из дерева меню слишком велика: больше %1 команд.").arg(kMaxCompiledCommands));
    EXPECT_TRUE(out.program.CompiledCommands.empty());
}

TEST(MenuCompiler, NestingDepthIsBoundedAndTheDeepestTreeFitsA1MbStack) {
    // A chain of menus each leading to the next, by a key or by a supervised dial's busy
    // branch (the step that takes the most stack): fine up to the bound, refused past it.
    auto chainOf = [](int depth, bool byDial) {
        MenuTree tree;
        TNodeId parent = tree.addLevel(0, u("Главное меню"), mlMainMenu);
        for (int i = 0; i < depth; ++i) {
            const TNodeId child = tree.addLevel(parent, QStringLiteral("L%1").arg(i), mlCommonMenu);
            TCMD step = goTo("1", child);
            if (byDial) {
                step = NewAction(akDial, u("1"));
                step.Params[dpNumber].Value = u("101");
                step.Params[dpControl].Value = u("ЕСТЬ");
                step.Params[dpBusyLevel].Value = QString::number(child);
                step.Params[dpTimeOut].Value = u("30");
            }
            setRows(*tree.levelOf(parent), {step});
            parent = child;
        }
        return tree;
    };
    // The console may compile on any thread; 1 MB is the smallest stack it is given.
    auto onSmallStack = [](const MenuTree& tree) {
        Compiled out;
        // `out` is captured by reference and filled on the new thread. The stack size is set
        // before start(), and wait() joins before `out` is returned.
        std::unique_ptr<QThread> thread(QThread::create([&] { out = compile(tree); }));
        thread->setStackSize(1024 * 1024);
        thread->start();
        thread->wait();
        return out;
    };
    for (const bool byDial : {false, true}) {
        EXPECT_TRUE(onSmallStack(chainOf(kMaxLevelNesting - 1, byDial)).result.ok) << byDial;
        const Compiled deep = onSmallStack(chainOf(kMaxLevelNesting, byDial));
        EXPECT_FALSE(deep.result.ok) << byDial;
        EXPECT_EQ(deep.result.message,
                  u("В дереве меню больше %1 уровней вложены друг в друга.").arg(kMaxLevelNesting));
    }
}

TEST(MenuCompiler, SubroutineFetchFailureFailsTheCompile) {
    MenuTree tree = subroutineTree();
    struct Failing : MemorySubroutines {
        // Fetch returns no body and server error -10, which the compile must pass on unchanged in
        // serverError.
        SubroutineFetch fetch(int32_t) override { return {std::nullopt, -10, {}}; }
    } failing;
    failing.add(4, u("Перевод"), transferSubroutine());
    const Compiled out = compile(tree, failing);
    EXPECT_FALSE(out.result.ok);
    EXPECT_EQ(out.result.serverError, -10);
    EXPECT_TRUE(out.program.CompiledCommands.empty());

    MemorySubroutines damaged;
    SubroutineBody body = transferSubroutine();
    // subroutineDefect rejects any link that ends at index 0, so the insert fails with the
    // "damaged" text, prefixed with the subroutine and level names.
    body.links[3].ToIndex = 0;  // a link back into the begin command
    damaged.add(4, u("Перевод"), body);
    const Compiled bad = compile(tree, damaged);
    EXPECT_FALSE(bad.result.ok);
    EXPECT_EQ(bad.result.message,
              u("Подпрограмма \"Перевод\" не вставлена в меню \"Главное меню\": Подпрограмма "
                "повреждена."));
}
