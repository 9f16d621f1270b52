// Which layout a compiled program is stored with: the flowchart editor's, after it loaded
// the compiler's output and arranged it (the compile dialog stores the diagram the editor
// then shows). Arranging is a function of the loaded program alone, so a tree compiled
// twice stores the same bytes, and a stored program loaded and stored again is unchanged.

#include <gtest/gtest.h>

#include "flowchart/diagram.h"
#include "flowchart/layout.h"
#include "golden_listings.h"
#include "menu_compiler.h"

namespace menu::ui::testing {

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The stored bytes of a compiled program: loaded, arranged, and stored as the editor does.
QByteArray storedAfterArranging(const std::vector<TStoredCommand>& commands,
                                const std::vector<TStoredLink>& links) {
    flowchart::Diagram d;
    const QString refused = d.loadStored(commands, links);
    EXPECT_EQ(refused, QString());
    flowchart::ArrangeCommands(d);
    return packCommands(d.storedCommands()) + packLinks(d.storedLinks());
}

MenuTree sampleTree() {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    const TNodeId sales = tree.addLevel(root, u("Продажи"), mlCommonMenu);
    const TNodeId desk = tree.addLevel(sales, u("Опт"), mlCommonMenu);
    const TNodeId box = tree.addListenChain(root);
    auto row = [&](TNodeId level, const char* value, TNodeId target) {
        TCMD go = NewAction(akGoToMenu, u(value));
        go.Params[0].Value = QString::number(target);
        TMenuLevel& l = *tree.levelOf(level);
        l.Actions.insert(l.Actions.begin(), go);
        l.ActionCount = static_cast<int32_t>(l.Actions.size());
    };
    row(root, "2", box);
    row(root, "1", sales);
    row(sales, "1", desk);
    TMenuLevel& main = *tree.levelOf(root);
    main.Actions[main.elseIndex()] = NewAction(akCallSubroutine);
    main.Actions[main.elseIndex()].Params[0].Value = u("Перевод");
    return tree;
}

}  // namespace

TEST(CompiledLayout, ATreeCompiledTwiceStoresTheSameBytes) {
    const MenuTree tree = sampleTree();
    MemorySubroutines subs;
    subs.add(4, u("Перевод"), menu::testing::transferSubroutine());
    CompiledProgram first;
    CompiledProgram second;
    ASSERT_TRUE(CompileMenuTree(tree, subs, u("/p/"), first).ok);
    ASSERT_TRUE(CompileMenuTree(tree, subs, u("/p/"), second).ok);
    const QByteArray stored = storedAfterArranging(first.CompiledCommands, first.CompiledLinks);
    EXPECT_EQ(storedAfterArranging(second.CompiledCommands, second.CompiledLinks), stored);

    // Loaded back from the service and stored again: the same bytes.
    const auto commands =
        unpackCommands(stored.left(commandsBlobSize(first.CompiledCommands.size())));
    const auto links = unpackLinks(stored.mid(commandsBlobSize(first.CompiledCommands.size())));
    ASSERT_TRUE(commands && links);
    EXPECT_EQ(storedAfterArranging(*commands, *links), stored);
}

}  // namespace menu::ui::testing
