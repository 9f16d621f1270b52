#pragma once
// The menu tree of a program on the service: saving it (request 43, the levels, then 45, the
// tree text) and loading it (46, then 44), and the subroutines a compile fetches (39, 40).
// They test no busy flag: their callers have.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "menu_tree.h"
#include "records/prg_rec.h"
#include "subroutine.h"

class ConsoleSession;

// A program's tree as the service holds it: the levels blob and the tree text, as stored.
struct StoredTreeForms {
    QByteArray levels;
    QByteArray text;
};
// Reads them (requests 44 and 46), to put back when a save fails part way; nothing, after
// the standard message, when a read failed.
std::optional<StoredTreeForms> ReadStoredTree(ConsoleSession& session, int32_t programCode);
// Writes them back (requests 43 and 45); false, after the standard message, when refused.
bool RestoreStoredTree(ConsoleSession& session, int32_t programCode, const StoredTreeForms& forms);

// Saves the tree under a program: 0 when the service took both parts, -1 otherwise (the user
// has been told why). Nothing is sent for a negative code. With `previous` (what the program
// held before), levels stored whose text the service then refuses are put back.
int32_t SaveMenuTree(ConsoleSession& session, int32_t programCode, const menu::MenuTree& tree,
                     const StoredTreeForms* previous = nullptr);

// Loads the tree of a program whole, or nothing (the user has been told why): a program
// without a tree, a failed request or a stored tree that does not hold together.
std::optional<menu::MenuTree> LoadMenuTree(ConsoleSession& session, int32_t programCode);

// The subroutines of the catalogue list last fetched, their bodies asked of the service.
class ServiceSubroutines : public menu::SubroutineSource {
public:
    ServiceSubroutines(ConsoleSession& session, std::vector<TPrgRec> catalogue);
    std::optional<int32_t> codeOf(const QString& name) const override;
    menu::SubroutineFetch fetch(int32_t code) override;

private:
    ConsoleSession& session_;
    std::vector<TPrgRec> catalogue_;
};
