#pragma once
// The lists of action kinds: the seventeen captions in kind order, so an item's index is its
// kind, with the kinds a level type does not offer drawn grey.

class QComboBox;

namespace menu::ui {

void fillKinds(QComboBox* box);
// Greys the kinds the level type does not offer (nothing greyed for a type outside 0..5).
void markKinds(QComboBox* box, int levelType);

}  // namespace menu::ui
