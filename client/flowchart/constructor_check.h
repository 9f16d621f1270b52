#pragma once
// The check of an algorithm before it is saved (and on request): the blocks in index order,
// one rule per block type, stopping at the first block that breaks its rule. It checks the
// references between blocks (variables, labels, pairs) and the prompt files, not the shape
// of the chain, and never changes the diagram.

#include <QString>
#include <optional>

#include "flowchart/diagram.h"

namespace flowchart {

struct CheckFailure {
    int block = -1;   // index of the first block that breaks its rule
    QString message;  // shown as an error (type 16)
};

// Nothing when every block passes. Besides each block type's rule, a block fails on a
// parameter value the service's program check refuses, and a fork fails when forks nest
// deeper around it than a stored algorithm may have them (kMaxForkDepth): the service and
// the loader would refuse the algorithm after the check.
std::optional<CheckFailure> CheckConstructor(const Diagram& d);

// The first fork nested deeper than a stored algorithm may have it, which neither the
// loader nor an import takes back.
std::optional<CheckFailure> CheckForkDepth(const Diagram& d);

// The prompt-file rule of a block with caption `caption`: the message, empty when the file
// is a prompt (shorter than 100 characters, there, of the prompt format).
QString CheckFile(const QString& caption, const QString& fileName);

}  // namespace flowchart
