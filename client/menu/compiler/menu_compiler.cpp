/*
 * Compiles a menu tree into a flat list of commands and links by expanding templates recursively.
 * `run` finds the root's main-menu level and calls `compileLevel`, which checks the level, records
 * it in `active_` and picks the template for its type. Templates emit commands through `add`,
 * which links each one into the branch a `Ctx` names, and build forks through `test` and
 * `closeFork`. An action that reaches another level calls `compileLevel` again, so that level is
 * expanded inline. After the first failure every emit does nothing. At the end, labels are bound,
 * the shape is checked, and a failed program is emptied.
 */
#include "menu_compiler.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "action_rules.h"
#include "default_prompts.h"
#include "program_shape.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString num(int32_t value) {
    return QString::number(value);
}

// A null key becomes an empty parameter instead of a one-character string holding U+0000.
QString keyText(QChar key) {
    return key.isNull() ? QString() : QString(key);
}

// The branch new commands are linked into: -1 and main, or a fork's branch.
struct Ctx {
    // This is the index of the link that entered the current fork branch, or -1 outside a fork.
    // `add` passes it with every link, so each later link of a branch carries the branch's first
    // link.
    int32_t branchLink = -1;
    TBranch branch = brMain;
};

// Names of the level being compiled that its actions jump to.
struct LevelNames {
    const TMenuLevel* level = nullptr;
    QString name;    // text of the level's node
    QString parent;  // LevelLabel of the level whose action led here
    QString self;    // LevelLabel: where "listen again" returns
    QString input;   // just before the input command
    QString exit;    // end of the level's commands (the hang-up label in the main menu)
    QString entry;   // record level: before the recording
    QString msg;     // listen level 3: before each message
    QString msgIdVar;
};

// This is a sentinel for `add`'s `from` argument, meaning "link from the command emitted just
// before". Any other value names the source command explicitly, as when a fork's no branch starts
// at its IfEqual.
constexpr int32_t kPrevious = -2;

// One compile's state: the tree, the output program, the first failure and the names shared across
// levels. `mainMenu` sets MainLabel and HangUpLabel, which every nested level jumps to.
// `mailboxMenu` sets BoxVar and `passwordMenu` sets PasswordVar, and the levels they open read
// these. That is why `levelRefused` enforces the opening order.
class MenuCompiler {
public:
    MenuCompiler(const MenuTree& tree, SubroutineSource& subroutines, const QString& folder,
                 CompiledProgram& program)
        : tree_(tree), subs_(subroutines), folder_(folder), p_(program) {}

    CompileResult run();

private:
    const MenuTree& tree_;
    SubroutineSource& subs_;
    const QString folder_;
    CompiledProgram& p_;
    CompileResult result_;
    QString MainLabel, HangUpLabel, BoxVar, PasswordVar;
    // Holds indices into `tree_.levels`, pushed and popped by `compileLevel`. They serve to detect
    // cycles and over-deep nesting and to find which level opened the current one.
    std::vector<int> active_;  // levels being expanded, outermost first

    bool failed() const { return !result_.ok; }
    // Only the first failure is kept, because everything after it is a no-op; later calls leave
    // its message and server code unchanged.
    void fail(const QString& message, int32_t serverError = 0) {
        if (result_.ok) {
            result_ = {false, message, serverError};
        }
    }
    int32_t last() const { return static_cast<int32_t>(p_.CompiledCommands.size()) - 1; }
    // Fails once the program already holds kMaxCompiledCommands commands, so `add` never goes past
    // the limit. It also returns false when an earlier failure is set.
    bool roomForOneMore() {
        if (static_cast<int64_t>(p_.CompiledCommands.size()) >= kMaxCompiledCommands) {
            fail(u("Программа из дерева меню слишком велика: больше %1 команд.")
                     .arg(kMaxCompiledCommands));
        }
        return !failed();
    }

    // The path from a level to the level nested in it (the level's template, its rows, an
    // action, a supervised dial) holds on the stack only what that path needs: the other
    // templates and the refusals are kept out of line, so a level costs little stack and
    // kMaxLevelNesting levels fit a small thread stack.
    int32_t add(Ctx& ctx, int32_t opcode, std::initializer_list<QString> params = {},
                int32_t from = kPrevious);
    void test(Ctx& ctx, const QString& var, const QString& value,
              const std::function<void(Ctx&)>& body);
    void closeFork(int32_t fork, int32_t yesLast, const Ctx& yes, int32_t noLast, const Ctx& no);
    void input(Ctx& ctx, const TMenuLevel& l, const QString& var);
    void entry(Ctx& ctx, const LevelNames& n, const QString& var, const QString& value,
               const TCMD& action);
    void rows(Ctx& ctx, const LevelNames& n, const QString& var);
    void action(Ctx& ctx, const LevelNames& n, const TCMD& a);
    [[gnu::noinline]] bool actionRefused(const LevelNames& n, const TCMD& a);
    [[gnu::noinline]] void plainAction(Ctx& ctx, const LevelNames& n, const TCMD& a);
    void goToLevel(Ctx& ctx, const LevelNames& n, const QString& reference);
    void dial(Ctx& ctx, const LevelNames& n, const TCMD& a);
    [[gnu::noinline]] QString dialHead(Ctx& ctx, const TCMD& a);
    [[gnu::noinline]] void callSubroutine(Ctx& ctx, const LevelNames& n, const TCMD& a);

    void compileLevel(int index, Ctx ctx, const QString& parentLabel, const QString& via);
    [[gnu::noinline]] bool levelRefused(int index, const LevelNames& n, const QString& via);
    [[gnu::noinline]] void mainMenu(LevelNames& n);
    [[gnu::noinline]] void commonMenu(Ctx ctx, LevelNames& n);
    [[gnu::noinline]] void recordMenu(Ctx ctx, LevelNames& n);
    [[gnu::noinline]] void mailboxMenu(Ctx ctx, LevelNames& n);
    [[gnu::noinline]] void passwordMenu(Ctx ctx, LevelNames& n);
    [[gnu::noinline]] void listenMenu(Ctx ctx, LevelNames& n);
};

int32_t MenuCompiler::add(Ctx& ctx, int32_t opcode, std::initializer_list<QString> params,
                          int32_t from) {
    // After a failure every emit returns -1, so callers may keep calling `add` without checking.
    if (failed() || !roomForOneMore()) {
        return -1;
    }
    const int32_t previous = last();
    // This must be read before the command is added. If a link is pending, the new command is
    // entered through it and `add` makes no link of its own.
    const bool entered = p_.hasPendingLink();  // an inlined subroutine's exit enters it
    const int32_t index = p_.AddCompiledCommand(opcode);
    int number = 1;
    for (const QString& text : params) {
        p_.CompiledCommands[index].setParamText(number++, text);
    }
    // The program's first command, where previous is -1, gets no incoming link.
    if (!entered && previous >= 0) {
        // An explicit `from` lets a branch start somewhere other than the last command emitted.
        // For example, a no branch links from its IfEqual and not from the end of the yes branch.
        const int32_t source = from == kPrevious ? previous : from;
        // A link whose source is a fork is the first link of a branch. Its index becomes the
        // branchLink that every later link in that branch carries.
        const bool leavesFork = p_.CompiledCommands[source].Opcode == opIfEqual;
        const int32_t link = p_.AddCommandLink(source, index, ctx.branchLink, ctx.branch);
        if (leavesFork) {
            ctx.branchLink = link;  // the rest of the branch carries its first link
        }
    }
    return index;
}

// Emits the EndIf, links each branch's last command to it with that branch's branchLink, and pairs
// fork and join both ways through PairIndex. If the yes branch ended with a pending link (a
// subroutine inlined at its end), that link enters the join, so only the no side is linked here.
void MenuCompiler::closeFork(int32_t fork, int32_t yesLast, const Ctx& yes, int32_t noLast,
                             const Ctx& no) {
    if (failed() || !roomForOneMore()) {
        return;
    }
    const bool entered = p_.hasPendingLink();
    const int32_t join = p_.AddCompiledCommand(opEndIf);
    if (!entered) {
        p_.AddCommandLink(yesLast, join, yes.branchLink, brYes);
    }
    p_.AddCommandLink(noLast, join, no.branchLink, brNo);
    p_.CompiledCommands[fork].PairIndex = join;
    p_.CompiledCommands[join].PairIndex = fork;
}

// Emits "if var equals value then body" with an empty no branch, so the no side links straight
// from the IfEqual to the EndIf.
void MenuCompiler::test(Ctx& ctx, const QString& var, const QString& value,
                        const std::function<void(Ctx&)>& body) {
    const int32_t fork = add(ctx, opIfEqual, {var, value});
    if (failed()) {
        return;
    }
    // The yes branch is entered by the next link made.
    Ctx yes{static_cast<int32_t>(p_.CompiledLinks.size()), brYes};
    body(yes);
    // Here `last()` is the end of the yes branch, or the fork itself when the body emitted
    // nothing. In that case the link `closeFork` makes gets exactly the index `yes` already holds.
    closeFork(fork, last(), yes, fork, Ctx{-1, brNo});
}

// Reads either until InputEndChar (InputByCount 0) or for InputCharCount keys, with InputTimeOut.
// The last parameter is "-1" in both forms.
void MenuCompiler::input(Ctx& ctx, const TMenuLevel& l, const QString& var) {
    if (l.InputByCount == 0) {
        add(ctx, opInputUntilKey,
            {var, keyText(l.InputEndChar), num(l.InputTimeOut), QStringLiteral("-1")});
    } else {
        add(ctx, opInputCount,
            {var, num(l.InputCharCount), num(l.InputTimeOut), QStringLiteral("-1")});
    }
}

// Handles one action-table row: if var equals value, run the action. Afterwards it jumps to the
// level's exit label unless `inJumpSet` holds for this level type and action kind.
void MenuCompiler::entry(Ctx& ctx, const LevelNames& n, const QString& var, const QString& value,
                         const TCMD& a) {
    test(ctx, var, value, [&](Ctx& body) {
        action(body, n, a);
        if (!inJumpSet(n.level->LevelType, a.Kind)) {
            add(body, opGoto, {n.exit});
        }
    });
}

// Tests every row except the last two against its own Value, then tests "-1" for the row at
// `timeOutIndex`; callers emit the else row afterwards. With 5 actions, rows 0 to 2 are tested.
// Writing r + 2 avoids the unsigned wrap of size() - 2, and `levelRefused` has already ensured at
// least two rows.
void MenuCompiler::rows(Ctx& ctx, const LevelNames& n, const QString& var) {
    const auto& actions = n.level->Actions;
    for (size_t r = 0; r + 2 < actions.size() && !failed(); ++r) {
        entry(ctx, n, var, actions[r].Value, actions[r]);
    }
    // This runs even after a failure in the loop, but `test` then stops at its first `add`.
    entry(ctx, n, var, QStringLiteral("-1"), actions[n.level->timeOutIndex()]);
}

// The reference is a level id written as text. A non-number, or an id with no level, emits nothing
// and leaves the branch empty. Otherwise the target is expanded inline, with this level's self
// label as its parent and this level's name for error messages.
void MenuCompiler::goToLevel(Ctx& ctx, const LevelNames& n, const QString& reference) {
    bool ok = false;
    const int id = reference.toInt(&ok);
    const int index = ok ? tree_.levelIndexOf(id) : -1;
    if (index >= 0) {
        compileLevel(index, ctx, n.self, n.name);
    }
}

// For a supervised dial, answers "1" and "2" expand the busy and no-answer levels inside their own
// forks. An unsupervised dial ends with its hang-up.
void MenuCompiler::dial(Ctx& ctx, const LevelNames& n, const TCMD& a) {
    const QString answer = dialHead(ctx, a);
    if (answer.isEmpty()) {
        return;
    }
    test(ctx, answer, QStringLiteral("1"),
         [&](Ctx& body) { goToLevel(body, n, a.Params[dpBusyLevel].Value); });
    test(ctx, answer, QStringLiteral("2"),
         [&](Ctx& body) { goToLevel(body, n, a.Params[dpNoAnswerLevel].Value); });
}

// The dial and, when it is supervised, the wait for the answer up to the tests of its
// result; the answer's variable, or empty for a dial without supervision.
QString MenuCompiler::dialHead(Ctx& ctx, const TCMD& a) {
    const auto& prm = a.Params;
    add(ctx, opDial, {prm[dpNumber].Value});
    // Only dialControlYes() marks a supervised dial. Any other value hangs up and returns empty,
    // so `dial` emits no result tests.
    if (prm[dpControl].Value != dialControlYes()) {
        add(ctx, opHangUp);
        return {};
    }
    // A fresh variable takes the wait's result. Answer "0" plays the transfer prompt and jumps to
    // HangUpLabel, which `mainMenu` names before any nested level is compiled.
    const QString answer = p_.NewVarName();
    add(ctx, opWaitAnswer, {answer, prm[dpTimeOut].Value});
    test(ctx, answer, QStringLiteral("0"), [&](Ctx& body) {
        add(body, opPlayFile, {defaultPromptPath(folder_, kPromptTransfer)});
        add(body, opHangUp);
        add(body, opGoto, {HangUpLabel});
    });
    // These commands follow the "0" test and come before `dial`'s tests for "1" and "2".
    add(ctx, opDial, {QStringLiteral("F")});
    add(ctx, opPause, {QStringLiteral("1000")});
    add(ctx, opCreateVar, {QStringLiteral("@VarLogin")});
    add(ctx, opSetVar, {QStringLiteral("@VarLogin"), prm[dpLogin].Value});
    return answer;
}

// Resolves the action's first parameter, a subroutine name, to a code, fetches the body and
// inlines it into the current branch. Each failed step records its own message. A failed fetch
// keeps the service's message and error code when the service gave them.
void MenuCompiler::callSubroutine(Ctx& ctx, const LevelNames& n, const TCMD& a) {
    const QString name = a.Params[0].Value;
    const std::optional<int32_t> code = subs_.codeOf(name);
    if (!code) {
        fail(u("В меню \"%1\" указана подпрограмма \"%2\", которой нет в списке подпрограмм.")
                 .arg(n.name, name));
        return;
    }
    const SubroutineFetch fetched = subs_.fetch(*code);
    if (!fetched.ok()) {
        fail(fetched.message.isEmpty() ? u("Не удалось получить подпрограмму \"%1\".").arg(name)
                                       : fetched.message,
             fetched.serverError);
        return;
    }
    // Passing the branch's link and side lets the inlined commands join the current fork branch
    // just as `add` would.
    const QString defect = InsertSubroutine(p_, *fetched.body, ctx.branchLink, ctx.branch);
    if (!defect.isEmpty()) {
        fail(u("Подпрограмма \"%1\" не вставлена в меню \"%2\": %3").arg(name, n.name, defect));
        return;
    }
    // `InsertSubroutine` adds commands without `add`'s check, so the limit is tested afterwards,
    // and `roomForOneMore` records the size failure. A program of exactly kMaxCompiledCommands
    // passes here, as it does through `add`.
    if (static_cast<int64_t>(p_.CompiledCommands.size()) > kMaxCompiledCommands) {
        roomForOneMore();
    }
}

// Nothing is emitted after an earlier failure or for a kind the level type does not offer. Only
// akGoToMenu and akDial can expand other levels.
void MenuCompiler::action(Ctx& ctx, const LevelNames& n, const TCMD& a) {
    if (failed() || actionRefused(n, a)) {
        return;
    }
    switch (a.Kind) {
        case akGoToMenu:
            goToLevel(ctx, n, a.Params[0].Value);
            break;
        case akDial:
            dial(ctx, n, a);
            break;
        default:
            plainAction(ctx, n, a);
            break;
    }
}

bool MenuCompiler::actionRefused(const LevelNames& n, const TCMD& a) {
    if (kindOffered(n.level->LevelType, a.Kind)) {
        return false;
    }
    fail(u("В меню \"%1\" действие \"%2\" недопустимо для меню этого типа.")
             .arg(n.name, ActionName(a.Kind)));
    return true;
}

// The actions that lead to no other level.
void MenuCompiler::plainAction(Ctx& ctx, const LevelNames& n, const TCMD& a) {
    const uint8_t type = n.level->LevelType;
    switch (a.Kind) {
        // n.parent is the label of the level whose action led here. In the main menu it is
        // MainLabel itself.
        case akLevelUp:
            add(ctx, opGoto, {n.parent});
            break;
        case akFirstLevel:
            add(ctx, opGoto, {MainLabel});
            break;
        case akListenAgain:
            add(ctx, opGoto, {n.self});
            break;
        case akEndCall:
            add(ctx, opGoto, {HangUpLabel});
            break;
        case akCallSubroutine:
            callSubroutine(ctx, n, a);
            break;
        case akRepeatInput:
            add(ctx, opGoto, {n.input});
            break;
        // msgIdVar comes from the record or listen level. Control returns to the level's self
        // label.
        case akHearMessage:
            add(ctx, opPlayVoiceMail, {n.msgIdVar, QStringLiteral("0")});
            add(ctx, opGoto, {n.self});
            break;
        // Deletes the message just recorded and jumps to n.entry, before the recording, to record
        // again.
        case akReRecord:
            add(ctx, opDeleteVoiceMail, {n.msgIdVar});
            add(ctx, opGoto, {n.entry});
            break;
        // A record level returns to its parent and a listen level to its message label. Other
        // level types delete only.
        case akDeleteMessage:
            add(ctx, opDeleteVoiceMail, {n.msgIdVar});
            if (type == mlVoiceMailRecord) {
                add(ctx, opGoto, {n.parent});
            } else if (type == mlVoiceMailListen) {
                add(ctx, opGoto, {n.msg});
            }
            break;
        case akDeleteAll:
            add(ctx, opDeleteAllVoiceMail, {BoxVar});
            add(ctx, opGoto, {n.self});
            break;
        case akDeleteHeard:
            add(ctx, opDeleteHeardVoiceMail, {BoxVar});
            add(ctx, opGoto, {n.self});
            break;
        case akRepeatMessage:
            add(ctx, opGoto, {n.msg});
            break;
        case akPrevMessage:
            add(ctx, opPrevMessage);
            add(ctx, opGoto, {n.msg});
            break;
        case akNextMessage:
            add(ctx, opNextMessage);
            add(ctx, opGoto, {n.msg});
            break;
        default:
            break;  // akNone and unknown kinds compile to nothing
    }
}

// An out-of-range index or an unknown level type compiles to nothing without failing. ctx is a
// copy, so link changes made by the nested level stay here; `test` has already given the caller's
// branch its first link index.
void MenuCompiler::compileLevel(int index, Ctx ctx, const QString& parentLabel,
                                const QString& via) {
    if (failed() || index < 0 || index >= static_cast<int>(tree_.levels.size())) {
        return;
    }
    const TMenuLevel& l = tree_.levels[index];
    if (l.LevelType >= kLevelTypeCount) {
        return;
    }
    LevelNames n;
    n.level = &l;
    n.name = tree_.text(l.NodeId);
    n.parent = parentLabel;
    if (levelRefused(index, n, via)) {
        return;
    }
    // There is no return between this push and the pop, so `active_` always mirrors the chain of
    // levels being expanded.
    active_.push_back(index);
    // The main menu is skipped because it starts a fresh program and opens no fork branch.
    if (l.LevelType != mlMainMenu) {
        // A level that opens a fork's branch makes that branch wide enough for it.
        p_.FitIfEqualWidth(last(), 144, 42, ctx.branch);
    }
    switch (l.LevelType) {
        case mlMainMenu:
            mainMenu(n);
            break;
        case mlCommonMenu:
            commonMenu(ctx, n);
            break;
        case mlVoiceMailRecord:
            recordMenu(ctx, n);
            break;
        case mlVoiceMailBox:
            mailboxMenu(ctx, n);
            break;
        case mlVoiceMailPassword:
            passwordMenu(ctx, n);
            break;
        case mlVoiceMailListen:
            listenMenu(ctx, n);
            break;
        default:
            break;
    }
    active_.pop_back();
}

// Fails the compile when the level cannot be expanded here: it is already being
// expanded (or is the main menu), it opens only from the level before it in the listen
// chain, the nesting is too deep, or its action table is damaged.
bool MenuCompiler::levelRefused(int index, const LevelNames& n, const QString& via) {
    const TMenuLevel& l = *n.level;
    // In a cycle A→B→A, A's index is already on `active_` when B reaches it. The main menu must be
    // outermost, so reaching it from any level is a cycle.
    if (std::find(active_.begin(), active_.end(), index) != active_.end() ||
        (l.LevelType == mlMainMenu && !active_.empty())) {
        fail(u("Меню \"%1\" ведёт в меню \"%2\", внутри которого находится само: такое дерево "
               "компилировалось бы без конца.")
                 .arg(via, n.name));
        return true;
    }
    // The password and message levels use the mailbox and password of the levels that open
    // them, so each is expanded only from the level before it in the listen chain.
    const uint8_t opener = active_.empty() ? 0xff : tree_.levels[active_.back()].LevelType;
    if ((l.LevelType == mlVoiceMailPassword && opener != mlVoiceMailBox) ||
        (l.LevelType == mlVoiceMailListen && opener != mlVoiceMailPassword)) {
        fail(u("Меню \"%1\" открывается только из предыдущего меню голосовой почты, а не из "
               "меню \"%2\".")
                 .arg(n.name, via));
        return true;
    }
    // This counts the levels already open, so with a limit of 100 the 101st nested level fails.
    if (static_cast<int>(active_.size()) >= kMaxLevelNesting) {
        fail(u("В дереве меню больше %1 уровней вложены друг в друга.").arg(kMaxLevelNesting));
        return true;
    }
    // `rows` and the else and timeout lookups index Actions, so a short table or a count that
    // disagrees with the vector is refused before any of them runs.
    if (l.ActionCount < 2 || static_cast<size_t>(l.ActionCount) != l.Actions.size()) {
        fail(u("В меню \"%1\" нарушена таблица действий.").arg(n.name));
        return true;
    }
    return false;
}

// Builds the program's start: reset, Begin, WaitRing, then the main label that akFirstLevel jumps
// to. HangUpLabel is named before the rows so nested levels can jump to it. Its Label is placed
// only after the else action, followed by the pause, hang-up, Restart and End.
void MenuCompiler::mainMenu(LevelNames& n) {
    const TMenuLevel& l = *n.level;
    Ctx ctx;
    p_.reset();
    add(ctx, opBegin);
    add(ctx, opWaitRing, {num(l.RingCount)});
    MainLabel = p_.NewLabelName();
    add(ctx, opLabel, {MainLabel});
    // In the main menu, level-up and listen-again both return to the main label.
    n.parent = n.self = MainLabel;
    add(ctx, opPlayFile, {l.AudioFile});
    n.input = p_.NewLabelName();
    add(ctx, opLabel, {n.input});
    input(ctx, l, l.InputVar);
    HangUpLabel = p_.NewLabelName();
    n.exit = HangUpLabel;
    rows(ctx, n, l.InputVar);
    action(ctx, n, l.Actions[l.elseIndex()]);
    add(ctx, opLabel, {HangUpLabel});
    add(ctx, opPause, {QStringLiteral("1000")});
    add(ctx, opHangUp);
    add(ctx, opRestart);
    add(ctx, opEnd);
}

// Logs the level, then plays the prompt and reads input when each is enabled. It then runs the
// action table, or OneAction when UseActionTable is 0. The input label is placed even with input
// off, so akRepeatInput always has a target.
void MenuCompiler::commonMenu(Ctx ctx, LevelNames& n) {
    const TMenuLevel& l = *n.level;
    add(ctx, opLogEvent, {QStringLiteral("5"), n.name});
    n.self = p_.NewLabelName();
    add(ctx, opLabel, {n.self});
    if (l.AudioEnabled != 0) {
        add(ctx, opPlayFile, {l.AudioFile});
    }
    n.input = p_.NewLabelName();
    add(ctx, opLabel, {n.input});
    if (l.InputEnabled != 0) {
        input(ctx, l, l.InputVar);
    }
    n.exit = p_.NewLabelName();
    if (l.UseActionTable != 0) {
        rows(ctx, n, l.InputVar);
        action(ctx, n, l.Actions[l.elseIndex()]);
    } else {
        action(ctx, n, l.OneAction);
    }
    add(ctx, opLabel, {n.exit});
}

// n.entry comes before the recording so akReRecord records again. n.self comes after it, so
// listen-again replays the prompt without recording. msgIdVar receives the ID used by hear,
// re-record and delete. Keys go to a fresh variable, not InputVar.
void MenuCompiler::recordMenu(Ctx ctx, LevelNames& n) {
    const TMenuLevel& l = *n.level;
    add(ctx, opLogEvent, {QStringLiteral("5"), n.name});
    n.entry = p_.NewLabelName();
    add(ctx, opLabel, {n.entry});
    add(ctx, opRecordVoiceMail, {l.Login, l.GreetingFile});
    n.self = p_.NewLabelName();
    add(ctx, opLabel, {n.self});
    add(ctx, opPause, {QStringLiteral("1000")});
    add(ctx, opPlayFile, {l.AudioFile});
    n.msgIdVar = p_.NewVarName();
    add(ctx, opGetLastVoiceMailID, {n.msgIdVar});
    n.input = p_.NewLabelName();
    add(ctx, opLabel, {n.input});
    const QString var = p_.NewVarName();
    input(ctx, l, var);
    n.exit = p_.NewLabelName();
    rows(ctx, n, var);
    action(ctx, n, l.Actions[l.elseIndex()]);
    add(ctx, opLabel, {n.exit});
}

// Reads a box number into BoxVar and handles the timeout row first, then checks that the box
// exists. The fork is built by hand because its no branch is not empty: the yes branch expands the
// password level, and the no branch plays the not-found prompt and asks again.
void MenuCompiler::mailboxMenu(Ctx ctx, LevelNames& n) {
    const TMenuLevel& l = *n.level;
    // The password level is the mailbox level's child of that type, wherever it stands in
    // the level array.
    const int password = tree_.childLevelIndex(l.NodeId, mlVoiceMailPassword);
    if (password < 0) {
        fail(u("За меню \"%1\" не следует меню ввода пароля голосовой почты.").arg(n.name));
        return;
    }
    add(ctx, opLogEvent, {QStringLiteral("5"), n.name});
    n.self = p_.NewLabelName();
    add(ctx, opLabel, {n.self});
    add(ctx, opPlayFile, {l.BoxNoFile});
    n.input = p_.NewLabelName();
    add(ctx, opLabel, {n.input});
    BoxVar = p_.NewVarName();
    input(ctx, l, BoxVar);
    n.exit = p_.NewLabelName();
    entry(ctx, n, BoxVar, QStringLiteral("-1"), l.Actions[l.timeOutIndex()]);
    const QString exists = p_.NewVarName();
    add(ctx, opBoxExists, {BoxVar, exists});
    const int32_t fork = add(ctx, opIfEqual, {exists, QStringLiteral("1")});
    if (failed()) {
        return;
    }
    Ctx yes{static_cast<int32_t>(p_.CompiledLinks.size()), brYes};
    // The password level gets this level's parent, not its self label. Its level-up and empty-box
    // jumps therefore return to the level that opened the mailbox.
    compileLevel(password, yes, n.parent, n.name);
    // This is read after the nested level's commands, so it is the yes branch's last command.
    const int32_t yesLast = last();
    Ctx no{-1, brNo};
    // Passing `from = fork` makes the no branch start at the IfEqual instead of after the yes
    // branch.
    add(no, opPlayFile, {l.BoxNotFoundFile}, fork);
    const int32_t noLast = add(no, opGoto, {n.self});
    closeFork(fork, yesLast, yes, noLast, no);
    add(ctx, opLabel, {n.exit});
}

// Repeats the password prompt while the input equals "-1", then checks the password against
// BoxVar. The no branch is emitted before the yes branch, so its commands and links come first.
// `closeFork` is given both branch ends explicitly, so the order does not matter to it.
void MenuCompiler::passwordMenu(Ctx ctx, LevelNames& n) {
    const TMenuLevel& l = *n.level;
    const QString passwordLabel = p_.NewLabelName();
    add(ctx, opLabel, {passwordLabel});
    add(ctx, opPlayFile, {l.PasswordFile});
    PasswordVar = p_.NewVarName();
    if (l.PswdByCount == 0) {
        add(ctx, opInputUntilKey,
            {PasswordVar, keyText(l.PswdEndChar), num(l.PswdTimeOut), QStringLiteral("-1")});
    } else {
        add(ctx, opInputCount,
            {PasswordVar, num(l.PswdCharCount), num(l.PswdTimeOut), QStringLiteral("-1")});
    }
    test(ctx, PasswordVar, QStringLiteral("-1"),
         [&](Ctx& body) { add(body, opGoto, {passwordLabel}); });
    const QString result = p_.NewVarName();
    add(ctx, opCheckBoxPassword, {BoxVar, PasswordVar, result});
    const int32_t fork = add(ctx, opIfEqual, {result, QStringLiteral("1")});
    if (failed()) {
        return;
    }
    Ctx no{-1, brNo};
    add(no, opPlayFile, {l.WrongPasswordFile}, fork);
    const int32_t noLast = add(no, opGoto, {passwordLabel});

    // The yes branch holds the rest of the level.
    Ctx yes{-1, brYes};
    n.self = p_.NewLabelName();
    // Passing `from = fork` starts the yes branch at the IfEqual, after the no branch's commands.
    add(yes, opLabel, {n.self}, fork);
    add(yes, opSayMessageCounts, {BoxVar});
    const QString empty = p_.NewVarName();
    add(yes, opIsBoxEmpty, {BoxVar, empty});
    test(yes, empty, QStringLiteral("0"), [&](Ctx& body) { add(body, opGoto, {n.parent}); });
    add(yes, opPlayFile, {l.AudioFile});
    n.input = p_.NewLabelName();
    add(yes, opLabel, {n.input});
    const QString var = p_.NewVarName();
    input(yes, l, var);
    n.exit = p_.NewLabelName();
    rows(yes, n, var);
    action(yes, n, l.Actions[l.elseIndex()]);
    // The exit label doubles as the yes branch's last command for `closeFork`.
    const int32_t yesLast = add(yes, opLabel, {n.exit});
    closeFork(fork, yesLast, yes, noLast, no);
}

// Fetches BoxVar's message list and places n.msg, the label that repeat, previous, next and delete
// jump to. Each pass tests the list-end variable for "0" and "1" before reading and playing the
// current message, then shows the navigation prompt and actions.
void MenuCompiler::listenMenu(Ctx ctx, LevelNames& n) {
    const TMenuLevel& l = *n.level;
    add(ctx, opPlayFile, {l.HearActsFile});
    add(ctx, opGetMailList, {BoxVar});
    n.msg = p_.NewLabelName();
    add(ctx, opLabel, {n.msg});
    const QString atEnd = p_.NewVarName();
    add(ctx, opIsListEnd, {atEnd});
    test(ctx, atEnd, QStringLiteral("0"), [&](Ctx& body) {
        add(body, opPlayFile, {l.BoxEmptyFile});
        add(body, opGoto, {n.parent});
    });
    test(ctx, atEnd, QStringLiteral("1"), [&](Ctx& body) {
        add(body, opPlayFile, {l.EndListFile});
        // n.self is named inside this body, but its Label is emitted further down. The goto
        // therefore jumps forward past the message playback to the navigation prompt, and
        // `BindGotoLabels` resolves it at the end.
        n.self = p_.NewLabelName();
        add(body, opGoto, {n.self});
    });
    n.msgIdVar = p_.NewVarName();
    add(ctx, opGetMessageID, {n.msgIdVar});
    add(ctx, opPlayVoiceMail, {n.msgIdVar, num(l.DateFlags)});
    // Listen-again returns here, to the navigation prompt, without replaying the message.
    add(ctx, opLabel, {n.self});
    add(ctx, opPlayFile, {l.NavigateFile});
    n.input = p_.NewLabelName();
    add(ctx, opLabel, {n.input});
    const QString var = p_.NewVarName();
    input(ctx, l, var);
    n.exit = p_.NewLabelName();
    rows(ctx, n, var);
    action(ctx, n, l.Actions[l.elseIndex()]);
    add(ctx, opLabel, {n.exit});
}

CompileResult MenuCompiler::run() {
    p_.reset();
    // The main menu is the level of the tree's root, wherever it stands in the level array.
    const int root = tree_.levelIndexOf(tree_.nodeAt(0));
    // After this failure `compileLevel` returns at once, so nothing is emitted.
    if (root < 0 || tree_.levels[root].LevelType != mlMainMenu) {
        fail(u("Корнем дерева меню должно быть главное меню."));
    }
    compileLevel(root, Ctx{}, QString(), QString());
    // A subroutine inlined as the very last action leaves a link with no command to enter.
    if (!failed() && p_.hasPendingLink()) {
        fail(u("Подпрограмма в конце программы ни с чем не связана."));
    }
    if (!failed()) {
        // Labels are bound only once every Goto and Label exists, because some gotos, such as
        // listen's n.self, jump forward.
        p_.BindGotoLabels();
        const QString defect = programShapeDefect(p_.CompiledCommands, p_.CompiledLinks);
        if (!defect.isEmpty()) {
            fail(u("Программа из дерева меню получилась неверной (") + defect + u(")."));
        }
    }
    // Any failure, including a subroutine fetch, leaves the program empty, so callers never see a
    // partial program.
    if (failed()) {
        p_.reset();
    }
    return result_;
}

}  // namespace

// Each call builds a fresh compiler, so its labels, `active_` and first failure never carry over
// between compiles.
CompileResult CompileMenuTree(const MenuTree& tree, SubroutineSource& subroutines,
                              const QString& promptFolder, CompiledProgram& program) {
    return MenuCompiler(tree, subroutines, promptFolder, program).run();
}

}  // namespace menu
