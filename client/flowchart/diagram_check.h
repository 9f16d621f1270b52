#pragma once
// Structural checks of a flowchart: every index in range or -1, block and connector
// fields agreeing, the main chain running from the begin block to the end block, each
// fork's two branches ending in its own join, no block or connector left over or shared.
// Each returns an empty text when all holds, otherwise what broke first.

#include <QString>
#include <cstdint>
#include <vector>

#include "program/stored_command.h"
#include "program/stored_link.h"

namespace flowchart {

class Diagram;

// Deepest nesting of forks a diagram may have; deeper stored diagrams are refused so that
// every walk over the diagram stays within bounds.
inline constexpr int kMaxForkDepth = 1000;

// Largest branch geometry value of a stored fork; beyond it the layout's pixel arithmetic
// could overflow.
inline constexpr int32_t kMaxForkLayout = 1 << 20;

// A stored algorithm about to replace the diagram.
QString checkStored(const std::vector<TStoredCommand>& commands,
                    const std::vector<TStoredLink>& links);

// The diagram being edited: the structure as above, plus identities and name slots.
QString checkDiagram(const Diagram& diagram);

}  // namespace flowchart
