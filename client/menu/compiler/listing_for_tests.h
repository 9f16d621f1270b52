#pragma once
// Readable listings of a compiled program, for golden comparisons in tests.

#include <QString>
#include <QStringList>

#include "compiled_program.h"

namespace menu::testing {

// One line per command: index, opcode name, the parameters the command shows, then the
// pairing and index fields that are set ("pair", "in", "in2", "out", "next", "yes", "no").
QString commandListing(const CompiledProgram& p);
// One line per link: "from->to" and the branch link.
QString linkListing(const CompiledProgram& p);

}  // namespace menu::testing
