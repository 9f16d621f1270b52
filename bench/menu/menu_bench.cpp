// Times the menu-tree compiler on a tree of 500 levels: a main menu, a voice-mail record
// level, the listen chain and 495 common menus, each menu offering its children by key, the
// leaves dialling (every fourth one supervised, with busy and no-answer levels) or calling a
// subroutine. Also times storing the tree in its two blobs and loading it back.
//
// Then two big trees, a chain of 5,000 nested levels and 15,000 sibling levels below the main
// menu: each exported to a program file, imported back, and loaded as from the service (the
// two replies' bytes read into a tree and shown in the editor's tree view, all expanded).
// Min and median of 3 runs each; goal under 0.3 s. Offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "menu_compiler.h"
#include "menu_tree_editor.h"
#include "program/program_check.h"
#include "program_transfer.h"
#include "sample_trees.h"
#include "test_history.h"
#include "time/clock.h"
#include "tree_blobs.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

using namespace menu;

namespace {

// kLevels is the total of levels in the built tree: the main menu, the four voice-mail levels and
// the common menus that fill up to it, so 495 of them. kChildren caps the common menus added under
// one parent. kRuns is how many times averageMs repeats its work.
constexpr int kLevels = 500;
constexpr int kChildren = 8;
constexpr int kRuns = 50;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Begin and end are taken as indexes 0 and 1, since the links name them so. Input parameters 1 to
// 4 are "ext", "3", "3" and an empty string, and the dial number is "8%ext%". The three
// main-branch links chain begin, input, dial and end.
SubroutineBody subroutine() {
    CompiledProgram b;
    b.AddCompiledCommand(opBegin);
    b.AddCompiledCommand(opEnd);
    const int32_t input = b.AddCompiledCommand(opInputCount);
    for (int k = 1; k <= 4; ++k) {
        b.CompiledCommands[input].setParamText(k, k == 1 ? u("ext") : k == 4 ? u("") : u("3"));
    }
    const int32_t dial = b.AddCompiledCommand(opDial);
    b.CompiledCommands[dial].setParamText(1, u("8%ext%"));
    b.AddCommandLink(0, input, -1, brMain);
    b.AddCommandLink(input, dial, -1, brMain);
    b.AddCommandLink(dial, 1, -1, brMain);
    return {b.CompiledCommands, b.CompiledLinks};
}

// The password level's first action takes the listen level's node id, written as decimal text, as
// its first parameter.
MenuTree buildTree() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId record = tree.addLevel(root, u("Оставить сообщение"), mlVoiceMailRecord);
    tree.levelOf(record)->Login = u("ADMIN");
    const TNodeId box = tree.addLevel(root, u("Прослушать"), mlVoiceMailBox);
    const TNodeId pswd = tree.addLevel(box, u("Пароль"), mlVoiceMailPassword);
    const TNodeId listen = tree.addLevel(pswd, u("Сообщения"), mlVoiceMailListen);
    tree.levelOf(pswd)->Actions[0].Params[0].Value = QString::number(listen);

    // Common menus, breadth first, up to kChildren under each.
    std::vector<TNodeId> order{root};
    // parent indexes `order`, so the root gets 8 common menus first, then each common menu in
    // turn, breadth first. The voice-mail levels are never in `order`, so they get none. Both
    // loops stop as soon as the level count reaches kLevels. Names are numbered by order.size()
    // before the push, so they start at 1.
    for (size_t parent = 0; static_cast<int>(tree.levels.size()) < kLevels; ++parent) {
        for (int c = 0; c < kChildren && static_cast<int>(tree.levels.size()) < kLevels; ++c) {
            order.push_back(tree.addLevel(
                order[parent], QStringLiteral("Отдел %1").arg(order.size()), mlCommonMenu));
        }
    }
    // Goto rows are made for every child except password levels, keyed "1", "2", … in child order
    // from rows.size()+1.
    int leaf = 0;
    for (TMenuLevel& level : tree.levels) {
        std::vector<TCMD> rows;
        for (TNodeId child : tree.node(level.NodeId)->children) {
            if (tree.levelOf(child)->LevelType == mlVoiceMailPassword) {
                continue;
            }
            TCMD go = NewAction(akGoToMenu, QString::number(rows.size() + 1));
            go.Params[0].Value = QString::number(child);
            rows.push_back(go);
        }
        // A common menu with no goto rows is a leaf. Every fifth leaf (5, 10, …) calls the
        // subroutine named "Перевод". The others dial "F" followed by 100+leaf, so leaf 3 dials
        // F103. Every leaf also gets level-up on "#".
        if (level.LevelType == mlCommonMenu && rows.empty()) {
            ++leaf;
            if (leaf % 5 == 0) {
                TCMD call = NewAction(akCallSubroutine, u("1"));
                call.Params[0].Value = u("Перевод");
                rows.push_back(call);
            } else {
                TCMD dial = NewAction(akDial, u("1"));
                dial.Params[dpNumber].Value = QStringLiteral("F%1").arg(100 + leaf);
                rows.push_back(dial);
            }
            rows.push_back(NewAction(akLevelUp, u("#")));
        }
        // Only main and common menus take the rows, placed before any actions addLevel gave them;
        // ActionCount is kept equal to Actions.size().
        if (level.LevelType == mlMainMenu || level.LevelType == mlCommonMenu) {
            level.Actions.insert(level.Actions.begin(), rows.begin(), rows.end());
            level.ActionCount = static_cast<int32_t>(level.Actions.size());
        }
    }
    // Every fourth menu above the leaves also transfers with supervision, its busy and
    // no-answer levels being its first two children.
    int inner = 0;
    // Short-circuiting means ++inner counts only common menus with at least two children. The 4th,
    // 8th, … of them get a supervised dial to F200, whose busy and no-answer levels name the first
    // and second child by node id, put first.
    for (TMenuLevel& level : tree.levels) {
        const auto& children = tree.node(level.NodeId)->children;
        if (level.LevelType != mlCommonMenu || children.size() < 2 || ++inner % 4 != 0) {
            continue;
        }
        TCMD dial = NewAction(akDial, u("0"));
        dial.Params[dpNumber].Value = u("F200");
        dial.Params[dpControl].Value = dialControlYes();
        dial.Params[dpBusyLevel].Value = QString::number(children[0]);
        dial.Params[dpNoAnswerLevel].Value = QString::number(children[1]);
        level.Actions.insert(level.Actions.begin(), dial);
        ++level.ActionCount;
    }
    return tree;
}

// The total over kRuns runs divided by kRuns, in appClock milliseconds, so work shorter than one
// millisecond shows only as a fraction of the total.
double averageMs(const std::function<void()>& work) {
    const int64_t start = appClock().elapsedMs();
    for (int i = 0; i < kRuns; ++i) {
        work();
    }
    return static_cast<double>(appClock().elapsedMs() - start) / kRuns;
}

// Min and median of three runs, in ms.
void measure(const char* what, const std::function<void()>& run) {
    // After sorting the three runs, ms[0] is the minimum and ms[1] the median.
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s min %8.1f ms  median %8.1f ms  (goal < 300)\n", what, ms[0], ms[1]);
}

// The replies the service sends for a stored tree: 146 with the text, 144 with the levels.
QByteArray textReply(const QByteArray& text) {
    // At least kFixedSize bytes and room for the text from offset 30. The text length goes as a
    // 32-bit value at the body offset, and replace() of the same length overwrites the bytes from
    // offset 30 without changing the packet size.
    QByteArray r = packet::make(146, packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, 30 + text.size()));
    wire::putI32(r, packet::kOffBody, static_cast<int32_t>(text.size()));
    r.replace(30, text.size(), text);
    return r;
}

// The levels blob is copied in at the body offset with no length field, the packet being sized for
// 26 + its length at least.
QByteArray levelsReply(const QByteArray& blob) {
    QByteArray r = packet::make(144, packet::kKindRequest,
                                std::max<qsizetype>(packet::kFixedSize, 26 + blob.size()));
    r.replace(packet::kOffBody, blob.size(), blob);
    return r;
}

// Returns false when export returns a message, import gives no tree, the editor shows any message,
// a load gives no tree, or the final node count differs from `tree`'s. The temporary directory
// goes when the function returns.
bool bigTree(const char* name, const MenuTree& tree) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.mnu"));
    const QString importRoot = dir.filePath(QStringLiteral("Import"));
    bool ok = true;
    std::printf("%s: %d levels\n", name, tree.nodeCount());
    // Every export run writes the same file, and every import reads it into the Import directory.
    measure("  export to a program file",
            [&] { ok &= programfile::ExportTree(file, tree).isEmpty(); });
    measure("  import the program file",
            [&] { ok &= programfile::ImportProgram(file, importRoot).tree.has_value(); });

    // Both replies are built once, untimed, from the tree's text and levels blob.
    const QByteArray text = textReply(treeText(tree));
    const QByteArray levels = levelsReply(packLevelsBlob(tree));
    menu::testing::TestHistory history;
    ui::MenuServices services;
    // Any message from the editor counts as failure. Yes/no is answered yes, the login and
    // subroutine lists are empty, and every file passes the check.
    services.message = [&](const QString&, int) { ok = false; };
    services.askYesNo = [](const QString&, const QString&) { return true; };
    services.status = [](const QString&) {};
    services.activeLogins = [] { return std::optional<QStringList>(QStringList()); };
    services.subroutineNames = [] { return std::optional<QStringList>(QStringList()); };
    services.fileCheck = [](const QString&, bool* bad) {
        *bad = false;
        return true;
    };
    ui::MenuTreeEditor sheet(history, std::move(services), QString());
    sheet.resize(1000, 720);
    sheet.show();
    QApplication::processEvents();
    // Each run takes its own replies, as the session hands them over.
    std::vector<std::pair<QByteArray, QByteArray>> replies;
    // The (data, size) constructor makes a separate deep copy for each run. This count must match
    // the three runs of measure, since a fourth run would take back() of an empty vector.
    for (int i = 0; i < 3; ++i) {
        replies.emplace_back(QByteArray(text.constData(), text.size()),
                             QByteArray(levels.constData(), levels.size()));
    }
    measure("  load from the replies and show", [&] {
        // Each run moves its own pair out of the back and drops it, so no reply buffer is used
        // twice.
        auto [t, l] = std::move(replies.back());
        replies.pop_back();
        // The loaded tree is moved into the editor, and processEvents lets the view show it inside
        // the timing.
        LoadedTree loaded =
            loadStoredTree(*treeTextFromReply(std::move(t)), levelsBlobFromReply(std::move(l)));
        ok &= loaded.tree.has_value();
        if (loaded.tree) {
            sheet.replaceTree(std::move(*loaded.tree));
            QApplication::processEvents();
        }
    });
    // After the last run the editor holds the tree loaded by the third run.
    ok &= sheet.editor().tree().nodeCount() == tree.nodeCount();
    if (!ok) {
        std::printf("  (failed!)\n");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The first compile is checked untimed: if it is not ok or CheckProgram rejects the commands,
    // its message is printed and the bench exits with 1.
    const MenuTree tree = buildTree();
    MemorySubroutines subs;
    subs.add(1, u("Перевод"), subroutine());

    CompiledProgram program;
    const CompileResult first = CompileMenuTree(tree, subs, u("/opt/porterly/"), program);
    if (!first.ok || !CheckProgram(program.CompiledCommands)) {
        std::printf("compile failed: %s\n", qPrintable(first.message));
        return 1;
    }
    // Each timed compile reuses `program`, and the counts printed below come from it.
    const double compileMs =
        averageMs([&] { CompileMenuTree(tree, subs, u("/opt/porterly/"), program); });

    QByteArray text;
    QByteArray blob;
    // The last text and blob made here are the ones the load loop reads back.
    const double saveMs = averageMs([&] {
        text = treeText(tree);
        blob = packLevelsBlob(tree);
    });
    bool loaded = true;
    // &= keeps one refusal in any of the 50 loads visible in the result.
    const double loadMs = averageMs([&] { loaded &= loadStoredTree(text, blob).tree.has_value(); });

    // commandsBlobSize and linksBlobSize give the stored byte sizes for these counts.
    const auto commands = static_cast<qint64>(program.CompiledCommands.size());
    const auto links = static_cast<qint64>(program.CompiledLinks.size());
    std::printf("tree: %zu levels\n", tree.levels.size());
    std::printf("compile:          %7.2f ms  (goal < 50), average of %d\n", compileMs, kRuns);
    std::printf("compiled size:    %lld commands (%lld bytes), %lld links (%lld bytes)\n",
                static_cast<long long>(commands),
                static_cast<long long>(commandsBlobSize(commands)), static_cast<long long>(links),
                static_cast<long long>(linksBlobSize(links)));
    std::printf("store both blobs: %7.2f ms  (%lld + %lld bytes)\n", saveMs,
                static_cast<long long>(text.size()), static_cast<long long>(blob.size()));
    std::printf("load and check:   %7.2f ms  %s\n", loadMs, loaded ? "" : "(refused!)");

    bool big = bigTree("chain", sample::chainTree(5000));
    // &= evaluates bigTree even when the chain failed, so both big trees always run. The exit
    // status is 0 only if the load loop and both big trees succeeded.
    big &= bigTree("siblings", sample::siblingTree(15000));
    return loaded && big ? 0 : 1;
}
