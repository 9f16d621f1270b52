#pragma once
// Whether a compiled program is a well-formed diagram the channels and the constructor can
// both take: links and command fields agree, every fork is paired with its join, every goto
// is bound to a label, and the links lead from the begin command to every command without
// a loop.

#include <QString>
#include <vector>

#include "program/stored_command.h"
#include "program/stored_link.h"

namespace menu {

// Empty when the program is well formed; otherwise what is wrong with it.
QString programShapeDefect(const std::vector<TStoredCommand>& commands,
                           const std::vector<TStoredLink>& links);

}  // namespace menu
