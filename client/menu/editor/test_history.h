#pragma once
// A menu history for the editor's tests: the tree history of an undo store of its own.

#include "menu_history.h"

namespace menu::testing {

struct OwnStore {
    undo::UndoStore store;
};

class TestHistory : private OwnStore, public MenuHistory {
public:
    TestHistory() : MenuHistory(store) {}
    // The index of the last done entry; -1 when there is nothing to undo.
    int cursor() const { return entries().cursor(); }
    int size() const { return entries().size(); }
};

}  // namespace menu::testing
