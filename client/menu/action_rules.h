#pragma once
// Which action kinds each level type offers and compiles, which rows of its value table are
// fixed, how many value rows it may have, and which kinds end in a jump of their own. The
// editor and the compiler read the same tables.

#include <cstdint>

#include "menu_types.h"

namespace menu {

// Kinds a user may choose for a level of the type (table rows, else and time-out entries,
// the single action).
bool kindAllowed(int levelType, int kind);

// Kinds a level of the type may hold and compile: the allowed ones and the kinds its fixed
// rows carry (a record menu's "Прослушать ГС"). The kind lists draw these in the normal
// colour; kinds outside 0..16 compile to nothing and pass.
bool kindOffered(int levelType, int kind);

// Kinds whose template ends in a jump of its own, so that no jump to the level's exit
// follows them.
bool inJumpSet(int levelType, int kind);

// Value rows at the top of the table that keep the kind the new level gave them.
int fixedRowCount(int levelType);
inline bool isFixedRow(int levelType, int row) {
    return row >= 0 && row < fixedRowCount(levelType);
}

// Most value rows a table holds.
inline constexpr int kMaxValueRows = 99;
// Whether a level of the type may have `count` value rows: a record menu at least 3, a
// password level at least 4, a message level at least 5, a mailbox level none; the main
// and common menus any number up to the most.
bool valueRowCountAllowed(int levelType, int count);

// Kinds whose parameters the parameter pop-up edits.
inline bool kindHasParams(int kind) {
    return kind == akGoToMenu || kind == akDial || kind == akCallSubroutine;
}

}  // namespace menu
