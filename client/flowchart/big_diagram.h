#pragma once
// A large sample diagram for benchmarks and pictures: 1,000 blocks holding 100 forks, in ten
// groups each nested ten deep, one group holding 500 blocks.

#include <utility>
#include <vector>

#include "flowchart/diagram.h"
#include "flowchart/edits.h"
#include "flowchart/layout.h"
#include "program/opcode.h"

namespace flowchart::sample {

inline constexpr int kGroups = 10;
inline constexpr int kDepth = 10;
inline constexpr int kBlocks = 1000;
inline constexpr int kBigGroup = 500;

inline int endLink(const Diagram& d) {
    return d.CmdArray[1].InLink;  // the end block stays at index 1
}

inline int branchEnd(const Diagram& d, int fork, bool yes) {
    const TCommand& join = d.CmdArray[d.CmdArray[fork].PairIndex];
    return yes ? join.InLink : join.InLink2;
}

// Returns the diagram and the identity of the outermost fork of the 500-block group.
inline std::pair<Diagram, uint32_t> buildDiagram() {
    Diagram d;
    d.ClearConstructor(true);
    std::vector<std::vector<uint32_t>> groups(kGroups);
    for (int g = 0; g < kGroups; ++g) {
        int link = endLink(d);
        for (int k = 0; k < kDepth; ++k) {
            const EditResult r = insertOnLink(d, link, opIfEqual);
            const int fork = d.FindCommandById(r.inserted.front());
            groups[g].push_back(r.inserted.front());
            link = branchEnd(d, fork, k % 2 == 0);
        }
    }
    // Ordinary blocks: the first group grows to 500 blocks, the others share the rest.
    const int forkBlocks = 2 * kDepth;
    int ordinaryFirst = kBigGroup - forkBlocks;
    int ordinaryRest = kBlocks - d.blockCount() - ordinaryFirst;
    const auto fill = [&](const std::vector<uint32_t>& forks, int count) {
        for (int n = 0; n < count; ++n) {
            const int fork = d.FindCommandById(forks[n % forks.size()]);
            insertOnLink(d, branchEnd(d, fork, (n / forks.size()) % 2 == 1),
                         n % 3 == 0 ? opCreateVar : opPickUp);
        }
    };
    fill(groups[0], ordinaryFirst);
    for (int g = 1; g < kGroups; ++g) {
        const int share = ordinaryRest / (kGroups - g);
        fill(groups[g], share);
        ordinaryRest -= share;
    }
    ArrangeCommands(d);
    return {std::move(d), groups[0].front()};
}

}  // namespace flowchart::sample
