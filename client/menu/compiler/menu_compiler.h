#pragma once
// Turns a menu tree into the compiled program the channels run: each level is expanded by
// the template of its type and each action by the template of its kind; a level reached by
// an action is expanded inline inside the branch that selects it.

#include <QString>
#include <cstdint>

#include "compiled_program.h"
#include "menu_tree.h"
#include "subroutine.h"

namespace menu {

// Largest program the service can take in one message (request 32).
inline constexpr int64_t kMaxCompiledCommands = (64 * 1024 * 1024 - 34) / 453;
// Deepest chain of levels expanded inside one another. The compile recurses once per
// level, about 1.7 KB of stack each (3.7 KB built with the address sanitizer), so the
// deepest tree takes well under half of a 1 MB thread stack.
inline constexpr int kMaxLevelNesting = 100;

struct CompileResult {
    bool ok = true;
    QString message;          // why the compile failed
    int32_t serverError = 0;  // the service's code, when fetching a subroutine failed so
};

// Compiles the tree into `program` (emptied first), starting from the level of the tree's
// root, the main menu. Prompt paths the compiler adds itself are under `promptFolder`
// (the console's folder, ending in a separator). On failure `program` is left empty.
CompileResult CompileMenuTree(const MenuTree& tree, SubroutineSource& subroutines,
                              const QString& promptFolder, CompiledProgram& program);

}  // namespace menu
