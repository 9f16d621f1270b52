/*
 * Checks a menu tree before it is compiled. First it checks every level on its own, then it checks
 * how deeply the compiler nests levels inside one another. TreeChecker indexes the levels by node
 * id in run. It then checks each level's audio files, input variable and actions according to its
 * type, and stops at the first failure, keeping that failure's text in message_. Only if every
 * level passes does a depth-first walk start from the main menu's level. The walk follows the
 * targets that stepsFrom finds and reports either a loop or a chain longer than kMaxLevelNesting.
 */
#include "menu_check.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "action_rules.h"
#include "menu_compiler.h"
#include "stored_menu.h"
#include "text/cp1251.h"

namespace menu {

namespace {

// Reads a UTF-8 literal into a QString; every user-facing message in this file is built through
// it.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Wraps a slot name in double quotes, so quoted("ящик пуст") becomes "ящик пуст" with the quotes
// included in the text.
QString quoted(const char* text) {
    return QLatin1Char('"') + u(text) + QLatin1Char('"');
}

// A checker is built for one run. Each check reports failure through fail, which stores the text
// and returns false, so the && chains in checkLevel stop at the first failing file or action.
class TreeChecker {
public:
    TreeChecker(const MenuTree& tree, const WaveFormatCheck& checkWave)
        : tree_(tree), checkWave_(checkWave) {}

    // The index is built before any check because both the action checks and the nesting walk
    // resolve menu references through it. Levels are checked in array order, so the first bad
    // level is the one reported.
    MenuCheckResult run() {
        for (size_t i = 0; i < tree_.levels.size(); ++i) {
            // try_emplace keeps the first index when two levels share a NodeId; later duplicates
            // are never reached by a reference.
            levelIndex_.try_emplace(tree_.levels[i].NodeId, static_cast<int>(i));
        }
        for (const TMenuLevel& level : tree_.levels) {
            if (!checkLevel(level)) {
                return {false, message_};
            }
        }
        if (!checkNesting()) {
            return {false, message_};
        }
        // Returns a default-constructed result when every check passes.
        return {};
    }

private:
    const MenuTree& tree_;
    const WaveFormatCheck& checkWave_;
    // Set only by fail; it holds the text of the failure that ended the run.
    QString message_;
    std::unordered_map<TNodeId, int> levelIndex_;  // the first level of each node

    // Returns false so that callers can write return fail(...) and still report failure.
    bool fail(const QString& message) {
        message_ = message;
        return false;
    }

    // The file is tested in a fixed order: length, then encoding, then the wave check. A non-empty
    // slot adds a parenthesised slot name to the length, encoding and invalid-file messages.
    bool CheckFile(const QString& m, const QString& file, const QString& slot = {}) {
        // A path the stored field cannot hold whole would be cut or garbled on saving; one of
        // 100 characters fits the field, but neither the compiled program's check nor the
        // prompt upload takes it.
        const QString where = slot.isEmpty() ? QString() : u(" (%1)").arg(slot);
        if (file.size() >= storedlevel::kFileChars) {
            return fail(u("В меню \"%1\" путь к аудиофайлу%2 длиной %3 и более символов!")
                            .arg(m, where)
                            .arg(storedlevel::kFileChars));
        }
        if (!cp1251::fits(file)) {
            return fail(u("В меню \"%1\" путь к аудиофайлу%2 содержит символы, которых нет в "
                          "кодировке Windows-1251!")
                            .arg(m, where));
        }
        // The file passes only if checkWave_ returns true and leaves badFormat false. A raised
        // flag wins over the return value and gives the format message; any other failure gives
        // the generic invalid-file message.
        bool badFormat = false;
        if (checkWave_(file, &badFormat) && !badFormat) {
            return true;
        }
        if (badFormat) {
            return fail(u("Меню: \"%1\".\rАудиофайл: \"%2\".\r\rФормат аудиофайла не совпадает "
                          "с форматом, используемым\rАвтосекретарем Velmor: 8 бит, моно, "
                          "11,025 кГц.")
                            .arg(m, file));
        }
        if (slot.isEmpty()) {
            return fail(u("В меню \"%1\" указан неверный аудиофайл!").arg(m));
        }
        return fail(u("В меню \"%1\" указан неверный аудиофайл (%2)!").arg(m, slot));
    }

    // Index in the level array of the level a menu reference names; -1 for none.
    int levelOfReference(const QString& value) const {
        // The ok flag matters because toInt of non-numeric text returns 0. Without it, "abc" would
        // resolve to a level whose NodeId is 0 instead of giving -1.
        bool ok = false;
        const auto it = levelIndex_.find(value.toInt(&ok));
        return ok && it != levelIndex_.end() ? it->second : -1;
    }

    bool refersToLevel(const QString& value) const { return levelOfReference(value) >= 0; }

    // Only three kinds carry checks; every other kind passes. A go-to needs a resolvable target. A
    // dial needs a number and a time-out, and it needs its two result levels only when its control
    // is on. A subroutine call needs a name.
    bool CheckCMD(const TCMD& action, const QString& m) {
        const QString a = ActionName(action.Kind);
        const auto& p = action.Params;
        switch (action.Kind) {
            case akGoToMenu:
                if (p[0].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\" не выбрано подменю \rдля действия \"%2\"!").arg(m, a));
                }
                if (!refersToLevel(p[0].Value)) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" указано неверное подменю!").arg(m, a));
                }
                return true;
            case akDial:
                if (p[dpNumber].Value.trimmed().isEmpty()) {
                    return fail(u("В меню \"%1\" для действия \"%2\" не указан номер!").arg(m, a));
                }
                if (p[dpTimeOut].Value.trimmed().isEmpty()) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" не указан тайм-аут!").arg(m, a));
                }
                // When control is not dialControlYes, the busy and no-answer levels are neither
                // required here nor followed by stepsFrom.
                if (p[dpControl].Value != dialControlYes()) {
                    return true;
                }
                if (p[dpBusyLevel].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\" для действия \"%2\" не выбрано подменю!").arg(m, a));
                }
                if (!refersToLevel(p[dpBusyLevel].Value)) {
                    return fail(u("В меню \"%1\"  для действия \"%2\" указано неверное подменю!")
                                    .arg(m, a));
                }
                if (p[dpNoAnswerLevel].Value.isEmpty()) {
                    return fail(
                        u("В меню \"%1\"  для действия \"%2\" не выбрано подменю!").arg(m, a));
                }
                if (!refersToLevel(p[dpNoAnswerLevel].Value)) {
                    return fail(u("В меню \"%1\"  для действия \"%2\" указано неверное подменю!")
                                    .arg(m, a));
                }
                return true;
            case akCallSubroutine:
                if (p[0].Value.isEmpty()) {
                    return fail(u("В меню \"%1\" не указана подпрограмма!").arg(m));
                }
                return true;
            default:
                return true;
        }
    }

    bool checkInputVar(const TMenuLevel& l, const QString& m) {
        // trimmed makes a name of only spaces count as missing.
        if (l.InputVar.trimmed().isEmpty()) {
            return fail(u("В меню \"%1\" не указана переменная для ввода!").arg(m));
        }
        return true;
    }

    bool checkTable(const TMenuLevel& level, const QString& m) {
        // Stops at the first failing row, so the earliest bad action in table order is the one
        // reported.
        for (const TCMD& action : level.Actions) {
            if (!CheckCMD(action, m)) {
                return false;
            }
        }
        return true;
    }

    QString levelName(const TMenuLevel& l) const {
        // A level whose node is not in the tree is still checked, but its messages use the
        // placeholder name.
        return tree_.contains(l.NodeId) ? tree_.text(l.NodeId) : u("@@Unknown Menu@@");
    }

    bool checkLevel(const TMenuLevel& l) {
        const QString m = levelName(l);
        switch (l.LevelType) {
            case mlMainMenu:
                return CheckFile(m, l.AudioFile) && checkInputVar(l, m) && checkTable(l, m);
            case mlCommonMenu:
                // A common menu needs its audio file only when audio is enabled.
                if (l.AudioEnabled && !CheckFile(m, l.AudioFile)) {
                    return false;
                }
                // The variable takes the input and the value rows compare it.
                if ((l.InputEnabled || l.UseActionTable) && !checkInputVar(l, m)) {
                    return false;
                }
                // When UseActionTable is zero, only the single OneAction is checked and the rows
                // are ignored.
                if (l.UseActionTable == 0) {
                    return CheckCMD(l.OneAction, m);
                }
                return checkTable(l, m);
            case mlVoiceMailRecord:
                if (!CheckFile(m, l.AudioFile) || !CheckFile(m, l.GreetingFile, u("приветствие"))) {
                    return false;
                }
                if (l.Login.trimmed().isEmpty()) {
                    return fail(u("В меню \"%1\" не указан логин пользователя!").arg(m));
                }
                return checkTable(l, m);
            case mlVoiceMailBox:
                return CheckFile(m, l.BoxNoFile, quoted("введите номер ящика")) &&
                       CheckFile(m, l.BoxNotFoundFile, quoted("неправильный номер ящика")) &&
                       checkTable(l, m);
            case mlVoiceMailPassword:
                return CheckFile(m, l.PasswordFile, quoted("введите пароль")) &&
                       CheckFile(m, l.WrongPasswordFile, quoted("неправильный пароль")) &&
                       CheckFile(m, l.AudioFile) && checkTable(l, m);
            case mlVoiceMailListen:
                return CheckFile(m, l.HearActsFile, u("действия при прослушивании")) &&
                       CheckFile(m, l.NavigateFile, u("действия при перемещении")) &&
                       CheckFile(m, l.BoxEmptyFile, quoted("ящик пуст")) &&
                       CheckFile(m, l.EndListFile, quoted("конец списка")) && checkTable(l, m);
            // Level types not listed here get only their action table checked.
            default:
                return checkTable(l, m);
        }
    }

    // A level expanded inside another: `action` leads there (null for the password level,
    // which its mailbox level always opens).
    struct Step {
        // The index of the target in tree_.levels. It is never negative once stepsFrom has
        // returned.
        int level;
        // Points into the level's Actions or OneAction, so it stays valid only while tree_ is
        // unchanged.
        const TCMD* action;
    };

    // The levels the compiler expands inside level `index`, in the order it meets them: the
    // targets of the actions it compiles there (the value rows, the time-out entry, then the
    // else entry, or the single action), and for a mailbox level its password level.
    std::vector<Step> stepsFrom(int index) const {
        const TMenuLevel& l = tree_.levels[index];
        std::vector<const TCMD*> compiled;
        const auto& rows = l.Actions;
        // Fewer than two rows, or a count that disagrees with the vector, gives no compiled
        // actions at all. The table branch below needs the two entries named by timeOutIndex and
        // elseIndex besides the value rows.
        if (l.ActionCount < 2 || static_cast<size_t>(l.ActionCount) != rows.size()) {
            // A damaged table: the compiler refuses the level before its actions.
        } else if (l.LevelType == mlVoiceMailBox) {
            // A mailbox level compiles only its time-out entry; its password level is added
            // separately below.
            compiled.push_back(&rows[l.timeOutIndex()]);
        } else if (l.LevelType == mlCommonMenu && l.UseActionTable == 0) {
            compiled.push_back(&l.OneAction);
        } else {
            // Takes the first size minus two rows as value rows; for example, five rows give rows
            // 0, 1 and 2.
            for (size_t r = 0; r + 2 < rows.size(); ++r) {
                compiled.push_back(&rows[r]);
            }
            compiled.push_back(&rows[l.timeOutIndex()]);
            compiled.push_back(&rows[l.elseIndex()]);
        }
        std::vector<Step> steps;
        for (const TCMD* a : compiled) {
            // Actions of kinds not offered for this level type make no step.
            if (!kindOffered(l.LevelType, a->Kind)) {
                continue;
            }
            if (a->Kind == akGoToMenu) {
                steps.push_back({levelOfReference(a->Params[0].Value), a});
            } else if (a->Kind == akDial && a->Params[dpControl].Value == dialControlYes()) {
                // A controlled dial gives two steps that share one action, busy first and then
                // no-answer.
                steps.push_back({levelOfReference(a->Params[dpBusyLevel].Value), a});
                steps.push_back({levelOfReference(a->Params[dpNoAnswerLevel].Value), a});
            }
        }
        if (l.LevelType == mlVoiceMailBox) {
            steps.push_back({tree_.childLevelIndex(l.NodeId, mlVoiceMailPassword), nullptr});
        }
        // Steps with a negative index are dropped, so state and height can be indexed by s.level
        // without further checks.
        std::erase_if(steps, [](const Step& s) { return s.level < 0; });
        return steps;
    }

    // Always returns false. A step with no action is the mailbox-to-password step; a step back to
    // its own level gets the self-reference message; any other step gets the loop message naming
    // the target.
    bool loopFound(int from, const Step& step) {
        const TMenuLevel& l = tree_.levels[from];
        const QString m = levelName(l);
        const QString t = levelName(tree_.levels[step.level]);
        if (!step.action) {
            return fail(u("Меню \"%1\" ведёт в меню \"%2\",\rиз которого снова попадают в "
                          "меню \"%1\"!")
                            .arg(m, t));
        }
        const QString a = ActionName(step.action->Kind);
        if (step.level == from) {
            return fail(u("В меню \"%1\" для действия \"%2\" указано само это меню!").arg(m, a));
        }
        return fail(u("В меню \"%1\" для действия \"%2\" указано подменю \"%3\",\rиз "
                      "которого снова попадают в меню \"%1\"!")
                        .arg(m, a, t));
    }

    // What the compiler expands, walked from the main menu as it walks it: a level that
    // leads back into a level it is expanded in would be expanded without end, and a chain
    // of levels expanded one inside another may be kMaxLevelNesting long. Each level is
    // walked once: the longest chain below a level does not depend on the way to it.
    bool checkNesting() {
        const int root = tree_.levelIndexOf(tree_.nodeAt(0));
        if (root < 0 || tree_.levels[root].LevelType != mlMainMenu) {
            return true;  // a tree without its main menu compiles to nothing
        }
        // Open marks levels on the current path, so reaching an Open level again means a cycle. A
        // Done level reached again is simply reused.
        enum State : uint8_t { Unseen, Open, Done };
        std::vector<State> state(tree_.levels.size(), Unseen);
        std::vector<int> height(tree_.levels.size(), 0);  // levels in the longest chain from it
        struct Frame {
            int level;
            std::vector<Step> steps;
            size_t next = 0;
        };
        // Frames are kept on an explicit stack rather than through recursion, so a long chain of
        // levels does not deepen the call stack.
        std::vector<Frame> stack;
        const auto enter = [&](int level) {
            state[level] = Open;
            stack.push_back({level, stepsFrom(level)});
        };
        enter(root);
        while (!stack.empty()) {
            // f is not used after enter, because push_back may move the frames and leave f
            // dangling.
            Frame& f = stack.back();
            if (f.next < f.steps.size()) {
                const Step step = f.steps[f.next++];
                // The main menu is expanded only once, at the start of the program.
                if (state[step.level] == Open || tree_.levels[step.level].LevelType == mlMainMenu) {
                    return loopFound(f.level, step);
                }
                if (state[step.level] == Unseen) {
                    enter(step.level);
                }
                continue;
            }
            int below = 0;
            // Every target is Done by now, so its height is final. A level with no steps gets
            // height 1, and its parent gets 2.
            for (const Step& s : f.steps) {
                below = std::max(below, height[s.level]);
            }
            height[f.level] = below + 1;
            state[f.level] = Done;
            stack.pop_back();
        }
        // Height counts the root itself: root, A and B in a chain give heights 3, 2 and 1.
        if (height[root] <= kMaxLevelNesting) {
            return true;
        }
        // The first level of the longest chain that lies too deep.
        int level = root;
        // Each pass moves to a target exactly one lower, which must exist because a height is one
        // more than its highest target. After kMaxLevelNesting moves, level is at depth
        // kMaxLevelNesting plus one on a longest chain.
        for (int depth = 1; depth <= kMaxLevelNesting; ++depth) {
            for (const Step& s : stepsFrom(level)) {
                if (height[s.level] == height[level] - 1) {
                    level = s.level;
                    break;
                }
            }
        }
        return fail(u("Меню \"%1\" вложено в другие меню\rглубже %2 уровней!")
                        .arg(levelName(tree_.levels[level]))
                        .arg(kMaxLevelNesting));
    }
};

}  // namespace

// Each call builds a new checker, so no index or message carries over between trees.
MenuCheckResult CheckMenuTree(const MenuTree& tree, const WaveFormatCheck& checkWave) {
    return TreeChecker(tree, checkWave).run();
}

}  // namespace menu
