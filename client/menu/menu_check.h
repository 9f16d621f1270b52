#pragma once
// The check that every level of a menu tree is complete before it is compiled.

#include <QString>
#include <functional>

#include "menu_tree.h"

namespace menu {

// The console's prompt check: returns whether the file exists, and sets `badFormat` when
// it exists but is not PCM 8 bit mono 11025 Hz.
using WaveFormatCheck = std::function<bool(const QString& fileName, bool* badFormat)>;

struct MenuCheckResult {
    bool ok = true;
    QString message;  // the first failure, shown as an error box
};

// Walks the levels in array order and stops at the first level or action that fails.
MenuCheckResult CheckMenuTree(const MenuTree& tree, const WaveFormatCheck& checkWave);

}  // namespace menu
