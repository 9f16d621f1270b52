/*
 * Compiles the default main menu, confirms that programShapeDefect accepts it, then spoils a fresh
 * copy in one way per case and expects a defect each time. Every index in the spoil lambdas
 * assumes the command layout given in the comment above the test.
 */
#include "program_shape.h"

#include <gtest/gtest.h>

#include <functional>

#include "menu_compiler.h"

using namespace menu;

// The default main menu compiled: 0 begin ... 6 fork, 7 goto, 8 join, 9 goto, 10 label,
// 11 pause, 12 hang-up, 13 restart, 14 end.
TEST(ProgramShape, SpoiltProgramsAreFound) {
    MenuTree tree;
    tree.addLevel(0, QStringLiteral("root"), mlMainMenu);
    MemorySubroutines none;
    CompiledProgram good;
    ASSERT_TRUE(CompileMenuTree(tree, none, {}, good).ok);
    ASSERT_EQ(programShapeDefect(good.CompiledCommands, good.CompiledLinks), QString());

    struct Case {
        const char* name;
        std::function<void(CompiledProgram&)> spoil;
    };
    const Case cases[] = {
        {"link field out of range", [](CompiledProgram& p) { p.CompiledCommands[3].OutLink = 99; }},
        {"field disagrees with its link",
         [](CompiledProgram& p) { p.CompiledCommands[3].NextIndex = 5; }},
        {"fork without its join", [](CompiledProgram& p) { p.CompiledCommands[6].PairIndex = 7; }},
        {"unbound goto", [](CompiledProgram& p) { p.CompiledCommands[9].PairIndex = -1; }},
        {"goto bound to no label",
         [](CompiledProgram& p) { p.CompiledCommands[9].PairIndex = 11; }},
        {"command without a way in",
         [](CompiledProgram& p) {
             const int32_t i = p.AddCompiledCommand(opHangUp);
             // The new hang-up gets an out link to the end but no link into it.
             p.AddCommandLink(i, 14, -1, brMain);  // steals the end's way in
         }},
        {"links that loop",
         [](CompiledProgram& p) {
             // the pause leads back to the label before it, the goto skips to the hang-up
             TStoredLink& l = p.CompiledLinks[p.CompiledCommands[11].OutLink];
             // Both ends of the link are rewired so that the fields agree, which leaves only
             // flowDefect able to report the loop.
             l.ToIndex = 10;
             p.CompiledCommands[11].NextIndex = 10;
             p.CompiledCommands[10].InLink = p.CompiledCommands[11].OutLink;
             // The goto is sent on to the hang-up so that the hang-up keeps a way in.
             p.CompiledLinks[p.CompiledCommands[9].OutLink].ToIndex = 12;  // goto to hang-up
             p.CompiledCommands[9].NextIndex = 12;
             p.CompiledCommands[12].InLink = p.CompiledCommands[9].OutLink;
         }},
        {"no begin", [](CompiledProgram& p) { p.CompiledCommands[0].Opcode = opLabel; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledProgram p = good;
        c.spoil(p);
        EXPECT_FALSE(programShapeDefect(p.CompiledCommands, p.CompiledLinks).isEmpty());
    }
}
