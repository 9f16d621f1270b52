#pragma once
// The compiler's output and its building blocks: commands and links appended with the
// fields of both ends kept consistent, fresh label and variable names, fork widths for
// the diagram, and gotos bound to their labels.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "program/stored_command.h"
#include "program/stored_link.h"

namespace menu {

// Width a fork takes in the diagram: both sides and 60 between them (saturating, since
// stored layouts come from outside).
int32_t forkWidth(const std::array<int32_t, 4>& layout);

// Parameter rows the diagram shows for a command of the opcode.
uint8_t paramCountOf(int32_t opcode);

class CompiledProgram {
public:
    std::vector<TStoredCommand> CompiledCommands;
    std::vector<TStoredLink> CompiledLinks;
    int LabelCounter = 1;
    int VarCounter = 1;
    int SubrtnCounter = 1;

    // Empty arrays, counters at 1, no pending link.
    void reset();

    // Appends a new command and returns its index. A pending link (left by an inlined
    // subroutine) enters it.
    int32_t AddCompiledCommand(int32_t opcode);

    // Appends a link and sets the fields of both ends; returns its index.
    int32_t AddCommandLink(int32_t from, int32_t to, int32_t branchLink, TBranch branch);

    // Appends a link that leaves `from` and enters the command appended next; the target's
    // fields are set when that command is made.
    int32_t AddPendingLink(int32_t from, int32_t branchLink, TBranch branch);
    bool hasPendingLink() const { return pending_.has_value(); }

    QString NewLabelName();
    QString NewVarName();

    // Makes branch `branch` of the fork at `index` fit content `width` wide with `half`
    // facing the fork's axis, and passes the growth on to every enclosing fork. Nothing
    // when the command is not a fork.
    void FitIfEqualWidth(int32_t index, int32_t width, int32_t half, TBranch branch);

    // Points every goto at the last label of the same name (exact comparison); a goto
    // without one keeps -1.
    void BindGotoLabels();

private:
    struct Pending {
        int32_t link;
        TBranch branch;
    };
    std::optional<Pending> pending_;

    bool isFork(int32_t index) const;
    bool isJoin(int32_t index) const;
    void enter(int32_t to, int32_t link, TBranch branch);
};

}  // namespace menu
