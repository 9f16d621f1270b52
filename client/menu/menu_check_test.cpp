/*
 * Exercises CheckMenuTree on small trees. Every prompt in them points at a file that the fake wave
 * check reports as present and well formed. Each test then breaks one field and compares the one
 * message that comes back. FakeWaves records every file the check asks about, so a test can show
 * that a path was refused before its file was looked for, or that the walk stopped before later
 * levels. The loop and nesting tests also run CompileMenuTree on the same tree and expect it to
 * fail in exactly the cases where the check fails.
 */
#include "menu_check.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "menu_compiler.h"

using namespace menu;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Prompt files: "good.wav" passes, "bad.wav" exists in another format, others are missing.
struct FakeWaves {
    // Every file name passed to the check, in call order and with duplicates. Tests clear it or
    // compare it whole.
    QStringList asked;
    WaveFormatCheck check() {
        // The lambda captures this, so the FakeWaves object must outlive every call of the
        // returned function.
        return [this](const QString& file, bool* badFormat) {
            asked << file;
            *badFormat = file == u("bad.wav");
            // Only "good.wav" both exists and has the right format. "bad.wav" exists but has
            // badFormat set. Any other name counts as missing, with badFormat false.
            return file == u("good.wav") || file == u("bad.wav");
        };
    }
};

// Points all ten prompt slots at the passing file and gives a non-blank login, so a level of any
// type passes the prompt and login checks until a test breaks one field.
void allPromptsGood(TMenuLevel& l) {
    for (QString* f : {&l.AudioFile, &l.GreetingFile, &l.BoxNoFile, &l.BoxNotFoundFile,
                       &l.PasswordFile, &l.WrongPasswordFile, &l.HearActsFile, &l.NavigateFile,
                       &l.BoxEmptyFile, &l.EndListFile}) {
        *f = u("good.wav");
    }
    // A record level refuses a blank login, so every level gets one here.
    l.Login = u("ADMIN");
}

struct CheckTree : ::testing::Test {
    MenuTree tree;
    // Members initialise in declaration order, so tree exists before root and sub are added. sub
    // is a child of root, and both take their type defaults with an empty prompt folder.
    TNodeId root = tree.addLevel(0, u("Главное"), mlMainMenu);
    TNodeId sub = tree.addLevel(root, u("Отдел"), mlCommonMenu);
    FakeWaves waves;

    // SetUp runs after the member initialisers, so it reaches only root and sub. A level a test
    // adds later needs its own allPromptsGood.
    void SetUp() override {
        for (TMenuLevel& l : tree.levels) {
            allPromptsGood(l);
        }
    }
    TMenuLevel& level(TNodeId id) { return *tree.levelOf(id); }
    // Each call makes a new check function over the same waves, so asked keeps growing across
    // calls until a test clears it.
    MenuCheckResult check() { return CheckMenuTree(tree, waves.check()); }
};

}  // namespace

TEST_F(CheckTree, CompleteTreePasses) {
    EXPECT_TRUE(check().ok);
    // An empty tree has no levels to walk, so it passes.
    EXPECT_TRUE(CheckMenuTree(MenuTree{}, waves.check()).ok);
}

TEST_F(CheckTree, PromptMessages) {
    // A missing file gives the short message. A file in the wrong format gives the longer one,
    // which names the file and the required format, with \r line breaks.
    level(root).AudioFile = u("missing.wav");
    EXPECT_EQ(check().message, u("В меню \"Главное\" указан неверный аудиофайл!"));
    level(root).AudioFile = u("bad.wav");
    EXPECT_EQ(check().message,
              u("Меню: \"Главное\".\rАудиофайл: \"bad.wav\".\r\rФормат аудиофайла не совпадает с "
                "форматом, используемым\rАвтосекретарем Velmor: 8 бит, моно, 11,025 кГц."));
}

// Each case builds one level of a type that uses extra prompt slots, then breaks one slot. The
// message names the slot by a bracketed label; the plain AudioFile slot has no label.
TEST_F(CheckTree, SlotNamesOfEachType) {
    struct Case {
        uint8_t type;
        QString TMenuLevel::*file;
        const char* message;
    };
    const Case cases[] = {
        {mlVoiceMailRecord, &TMenuLevel::GreetingFile,
         "В меню \"Уровень\" указан неверный аудиофайл (приветствие)!"},
        {mlVoiceMailBox, &TMenuLevel::BoxNotFoundFile,
         "В меню \"Уровень\" указан неверный аудиофайл (\"неправильный номер ящика\")!"},
        {mlVoiceMailPassword, &TMenuLevel::PasswordFile,
         "В меню \"Уровень\" указан неверный аудиофайл (\"введите пароль\")!"},
        {mlVoiceMailPassword, &TMenuLevel::AudioFile,
         "В меню \"Уровень\" указан неверный аудиофайл!"},
        {mlVoiceMailListen, &TMenuLevel::NavigateFile,
         "В меню \"Уровень\" указан неверный аудиофайл (действия при перемещении)!"},
        {mlVoiceMailListen, &TMenuLevel::EndListFile,
         "В меню \"Уровень\" указан неверный аудиофайл (\"конец списка\")!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MenuTree t;
        // A fresh tree for each case keeps the slot broken in one case out of the next.
        const TNodeId id = t.addLevel(0, u("Уровень"), c.type);
        allPromptsGood(*t.levelOf(id));
        t.levelOf(id)->*c.file = u("missing.wav");
        EXPECT_EQ(CheckMenuTree(t, waves.check()).message, u(c.message));
    }
}

// A path the 100-character field cannot hold, or with letters outside Windows-1251, would be
// cut or garbled when the tree is saved: refused before the file is looked for.
// A path of 100 characters fits the field, but the compiled program's check and the upload
// refuse it.
TEST_F(CheckTree, PromptPathsTheStoredFieldCannotHoldAreRefused) {
    // 95 letters plus ".wav" is 99 characters, the longest path that reaches the wave check.
    // Putting "b" in front makes 100, which is refused before the file is asked about.
    const QString longest = QString(95, QLatin1Char('a')) + u(".wav");
    struct Case {
        QString path;
        bool lookedFor;
        const char* message;
    };
    const Case cases[] = {
        {longest, true, "В меню \"Главное\" указан неверный аудиофайл!"},
        {u("b") + longest, false,
         "В меню \"Главное\" путь к аудиофайлу длиной 100 и более символов!"},
        {u("звук\u4e2d.wav"), false,
         "В меню \"Главное\" путь к аудиофайлу содержит символы, которых нет в кодировке "
         "Windows-1251!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so lookedFor reflects only this case's check.
        waves.asked.clear();
        level(root).AudioFile = c.path;
        EXPECT_EQ(check().message, u(c.message));
        // The 99-character path is looked up and fails only because the fake does not know it. The
        // too-long and non-1251 paths never reach the wave check.
        EXPECT_EQ(waves.asked.contains(c.path), c.lookedFor);
    }
    level(root).AudioFile = u("good.wav");
    // The length message of a labelled slot carries that slot's label too.
    const TNodeId box = tree.addLevel(sub, u("Ящик"), mlVoiceMailBox);
    allPromptsGood(level(box));
    level(box).BoxNotFoundFile = u("b") + longest;
    EXPECT_EQ(check().message,
              u("В меню \"Ящик\" путь к аудиофайлу (\"неправильный номер ящика\") длиной 100 и "
                "более символов!"));
}

TEST_F(CheckTree, RecordLevelNeedsALogin) {
    const TNodeId rec = tree.addLevel(sub, u("Запись"), mlVoiceMailRecord);
    allPromptsGood(level(rec));
    // A login made only of spaces is refused like an empty one.
    level(rec).Login = u("  ");
    EXPECT_EQ(check().message, u("В меню \"Запись\" не указан логин пользователя!"));
}

TEST_F(CheckTree, ActionMessages) {
    auto dial = [&](const char* number, const char* timeOut, const char* control, QString busy,
                    QString noAnswer) {
        // NewAction fills the dial's default parameters. The builder then overrides number,
        // time-out, control and the busy and no-answer levels.
        TCMD d = NewAction(akDial);
        d.Params[dpNumber].Value = u(number);
        d.Params[dpTimeOut].Value = u(timeOut);
        d.Params[dpControl].Value = u(control);
        d.Params[dpBusyLevel].Value = busy;
        d.Params[dpNoAnswerLevel].Value = noAnswer;
        return d;
    };
    // good is the decimal node id of sub. gone is an id that names no level in this two-level
    // tree.
    const QString good = QString::number(sub);
    const QString gone = QStringLiteral("999");
    // goToEmpty keeps the empty default value of its menu parameter.
    TCMD goToEmpty = NewAction(akGoToMenu);
    TCMD goToGone = NewAction(akGoToMenu);
    goToGone.Params[0].Value = gone;
    struct Case {
        TCMD action;
        const char* message;  // empty: passes
    };
    // With control "НЕТ" the busy and no-answer levels are not checked. With "ЕСТЬ" both must be
    // set and must name existing levels, and the busy level is checked first.
    const Case cases[] = {
        {goToEmpty, "В меню \"Главное\" не выбрано подменю \rдля действия \"Перейти в меню...\"!"},
        {goToGone,
         "В меню \"Главное\" для действия \"Перейти в меню...\" указано неверное подменю!"},
        {dial(" ", "20", "НЕТ", {}, {}),
         "В меню \"Главное\" для действия \"Набрать номер...\" не указан номер!"},
        {dial("12", " ", "НЕТ", {}, {}),
         "В меню \"Главное\" для действия \"Набрать номер...\" не указан тайм-аут!"},
        {dial("12", "20", "НЕТ", {}, {}), ""},
        {dial("12", "20", "ЕСТЬ", {}, good),
         "В меню \"Главное\" для действия \"Набрать номер...\" не выбрано подменю!"},
        {dial("12", "20", "ЕСТЬ", gone, good),
         "В меню \"Главное\"  для действия \"Набрать номер...\" указано неверное подменю!"},
        {dial("12", "20", "ЕСТЬ", good, {}),
         "В меню \"Главное\"  для действия \"Набрать номер...\" не выбрано подменю!"},
        {dial("12", "20", "ЕСТЬ", good, gone),
         "В меню \"Главное\"  для действия \"Набрать номер...\" указано неверное подменю!"},
        {dial("12", "20", "ЕСТЬ", good, good), ""},
        {NewAction(akCallSubroutine), "В меню \"Главное\" не указана подпрограмма!"},
        {NewAction(akFirstLevel), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TMenuLevel& main = level(root);
        // Only root's time-out entry is replaced, so the rest of the tree still passes and any
        // failure comes from this action.
        main.Actions[main.timeOutIndex()] = c.action;
        const MenuCheckResult r = check();
        // An empty expected message marks a case that must pass.
        EXPECT_EQ(r.ok, *c.message == 0);
        EXPECT_EQ(r.message, u(c.message));
    }
}

// With AudioEnabled 0 the audio file is not looked at. With UseActionTable 0 the table rows are
// skipped and OneAction is checked instead.
TEST_F(CheckTree, CommonMenuChecksOnlyWhatItUses) {
    TMenuLevel& l = level(sub);
    l.AudioEnabled = 0;
    l.AudioFile = u("missing.wav");
    l.UseActionTable = 0;
    l.Actions[0] = NewAction(akCallSubroutine);  // not looked at
    EXPECT_TRUE(check().ok);
    l.OneAction = NewAction(akCallSubroutine);
    EXPECT_EQ(check().message, u("В меню \"Отдел\" не указана подпрограмма!"));
    l.OneAction = NewAction(akNone);
    l.AudioEnabled = 1;
    EXPECT_EQ(check().message, u("В меню \"Отдел\" указан неверный аудиофайл!"));
}

TEST_F(CheckTree, FirstFailureEndsTheWalk) {
    // root has no value rows, so Actions[0] is its else entry.
    level(root).Actions[0] = NewAction(akCallSubroutine);
    level(sub).AudioFile = u("missing.wav");
    const MenuCheckResult r = check();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, u("В меню \"Главное\" не указана подпрограмма!"));
    // Only root's audio file was asked about before its action failed, which shows prompts are
    // checked before actions within a level.
    EXPECT_EQ(waves.asked, QStringList{u("good.wav")});  // the submenu was never looked at
}

TEST_F(CheckTree, LevelWithoutANodeIsNamedUnknown) {
    // Node id 12345 has no node, so the level gets the placeholder name. Its empty AudioFile, left
    // by the default with no prompt folder, fails the audio check.
    tree.levels.push_back(makeMenuLevel(mlCommonMenu, 12345, 3, {}));
    EXPECT_EQ(check().message, u("В меню \"@@Unknown Menu@@\" указан неверный аудиофайл!"));
}

// The input variable names what the compiled program reads the caller's keys into.
TEST_F(CheckTree, AnInputVariableIsNamedWhereTheLevelUsesIt) {
    level(root).InputVar = QString();
    EXPECT_EQ(check().message, u("В меню \"Главное\" не указана переменная для ввода!"));
    level(root).InputVar = u("Var1");
    TMenuLevel& l = level(sub);
    l.InputVar = u("  ");
    EXPECT_EQ(check().message, u("В меню \"Отдел\" не указана переменная для ввода!"));
    // Value rows compare the input variable, so it is still required with input off. Only dropping
    // the table as well lets the level pass.
    l.InputEnabled = 0;  // the value rows still compare it
    EXPECT_FALSE(check().ok);
    l.UseActionTable = 0;
    EXPECT_TRUE(check().ok);
}

namespace {

// The time-out entry of `from` leads to `to`.
void leadTo(MenuTree& t, TNodeId from, TNodeId to) {
    // Replaces the time-out entry with a go-to whose only parameter is the decimal id of `to`.
    TMenuLevel& l = *t.levelOf(from);
    l.Actions[l.timeOutIndex()] = NewAction(akGoToMenu);
    l.Actions[l.timeOutIndex()].Params[0].Value = QString::number(to);
}

}  // namespace

// The check refuses the trees the compiler would refuse after the tree is stored: a level
// that leads back into a level it is expanded in, and levels expanded one inside another
// deeper than the compiler goes.
TEST_F(CheckTree, LoopsAndNestingTheCompilerRefusesAreRefused) {
    // Builds the chain root → sub → desk, which every case starts from.
    const TNodeId desk = tree.addLevel(sub, u("Стол"), mlCommonMenu);
    allPromptsGood(level(desk));
    leadTo(tree, root, sub);
    leadTo(tree, sub, desk);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;  // empty: passes
    };
    TCMD dialBack = NewAction(akDial);
    dialBack.Params[dpNumber].Value = u("101");
    // A supervised dial whose busy and no-answer levels both point at desk. Placed in desk itself,
    // it leads back to its own level.
    dialBack.Params[dpControl].Value = dialControlYes();
    dialBack.Params[dpBusyLevel].Value = QString::number(desk);
    dialBack.Params[dpNoAnswerLevel].Value = QString::number(desk);
    const Case cases[] = {
        {"a chain down the tree", [] {}, ""},
        {"a level leading to itself", [&] { leadTo(tree, desk, desk); },
         "В меню \"Стол\" для действия \"Перейти в меню...\" указано само это меню!"},
        {"a level leading to the level that leads to it", [&] { leadTo(tree, desk, sub); },
         "В меню \"Стол\" для действия \"Перейти в меню...\" указано подменю \"Отдел\",\rиз "
         "которого снова попадают в меню \"Стол\"!"},
        {"a level leading to the main menu", [&] { leadTo(tree, desk, root); },
         "В меню \"Стол\" для действия \"Перейти в меню...\" указано подменю \"Главное\",\rиз "
         "которого снова попадают в меню \"Стол\"!"},
        {"a supervised dial whose busy level leads back",
         [&] { level(desk).Actions[level(desk).timeOutIndex()] = dialBack; },
         "В меню \"Стол\" для действия \"Набрать номер...\" указано само это меню!"},
        {"a loop the main menu never reaches",
         [&] {
             // root now jumps straight to desk, so sub and its self-loop are unreachable from the
             // main menu, and neither the check nor the compiler reports them.
             leadTo(tree, root, desk);
             leadTo(tree, sub, sub);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree is copied before each case and restored after it, so no case leaves its change
        // for the next.
        const MenuTree before = tree;
        c.make();
        EXPECT_EQ(check().message, u(c.message));
        MemorySubroutines none;
        CompiledProgram program;
        // The compiler must succeed in exactly the cases the check passes.
        EXPECT_EQ(CompileMenuTree(tree, none, u("/p/"), program).ok, *c.message == 0);
        tree = before;
    }
}

TEST(CheckNesting, TheDeepestChainTheCompilerTakesPassesAndOneMoreLevelIsRefused) {
    FakeWaves waves;
    MenuTree tree;
    TNodeId level = tree.addLevel(0, u("Уровень 1"), mlMainMenu);
    allPromptsGood(*tree.levelOf(level));
    // Adds a child of the current deepest level, points the current level's time-out entry at it,
    // and makes it the current level.
    const auto deepen = [&](int n) {
        const TNodeId next = tree.addLevel(level, u("Уровень %1").arg(n), mlCommonMenu);
        allPromptsGood(*tree.levelOf(next));
        leadTo(tree, level, next);
        level = next;
    };
    // Builds levels 1 to kMaxLevelNesting, the deepest chain both the check and the compiler
    // accept.
    for (int n = 2; n <= kMaxLevelNesting; ++n) {
        deepen(n);
    }
    MemorySubroutines none;
    CompiledProgram program;
    EXPECT_TRUE(CheckMenuTree(tree, waves.check()).ok);
    EXPECT_TRUE(CompileMenuTree(tree, none, u("/p/"), program).ok);
    // One more level makes the chain too deep. The message names that level and the limit.
    deepen(kMaxLevelNesting + 1);
    EXPECT_EQ(CheckMenuTree(tree, waves.check()).message,
              u("Меню \"Уровень 101\" вложено в другие меню\rглубже 100 уровней!"));
    EXPECT_FALSE(CompileMenuTree(tree, none, u("/p/"), program).ok);
}

// A level reached by several actions is expanded once for each, but walked once by the
// check: a ladder of levels each leading twice to the next is checked at once.
TEST(CheckNesting, ALevelReachedManyWaysIsWalkedOnce) {
    FakeWaves waves;
    MenuTree tree;
    TNodeId level = tree.addLevel(0, u("Уровень"), mlMainMenu);
    allPromptsGood(*tree.levelOf(level));
    // Sixty steps with two paths each give 2^60 paths to the last step. The check finishes only
    // because it visits each level once rather than once per path.
    for (int n = 0; n < 60; ++n) {
        const TNodeId next = tree.addLevel(level, u("Ступень"), mlCommonMenu);
        allPromptsGood(*tree.levelOf(next));
        leadTo(tree, level, next);
        TMenuLevel& l = *tree.levelOf(level);
        // Copies the go-to into the else entry, so both entries lead to the next step.
        l.Actions[l.elseIndex()] = l.Actions[l.timeOutIndex()];
        level = next;
    }
    EXPECT_TRUE(CheckMenuTree(tree, waves.check()).ok);
}
