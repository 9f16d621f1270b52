/*
 * Answers per-level-type questions about action kinds from constant tables, one 32-bit mask per
 * level type and indexed by the type, where bit k set means kind k belongs to the set. Every table
 * query goes through inSet, which range-checks both indices first. So a type or kind outside the
 * tables yields false instead of reading past an array.
 */
#include "action_rules.h"

#include <array>
#include <initializer_list>

namespace menu {

namespace {

// Evaluated at compile time for the tables; bits({0, 2, 3}) is 1 + 4 + 8 = 13. Each kind must lie
// in 0..31 for the shift to fit in uint32_t.
constexpr uint32_t bits(std::initializer_list<int> kinds) {
    uint32_t set = 0;
    for (int k : kinds) {
        set |= 1u << k;
    }
    return set;
}

bool inSet(const std::array<uint32_t, kLevelTypeCount>& sets, int levelType, int kind) {
    if (levelType < 0 || levelType >= kLevelTypeCount || kind < 0 || kind >= kActionKindCount) {
        return false;
    }
    return (sets[levelType] >> kind) & 1u;
}

constexpr std::array<uint32_t, kLevelTypeCount> kAllowed = {
    bits({0, 1, 4, 5, 6, 7, 8}),
    bits({0, 1, 2, 3, 4, 5, 6, 7, 8}),
    bits({0, 2, 3, 4, 6, 7, 8, 10, 11}),
    bits({0, 2, 3, 4, 6, 7, 8}),
    bits({0, 1, 2, 3, 4, 6, 7, 8, 12, 13}),
    bits({0, 2, 3, 4, 6, 7, 8, 11, 14, 15, 16}),
};

// The kinds of the fixed rows a new level of the type gets.
constexpr std::array<uint32_t, kLevelTypeCount> kFixedKinds = {
    0,
    0,
    bits({akHearMessage, akReRecord, akDeleteMessage}),
    0,
    bits({akGoToMenu, akDeleteAll, akDeleteHeard, akLevelUp}),
    bits({akRepeatMessage, akPrevMessage, akNextMessage, akDeleteMessage, akLevelUp}),
};

constexpr std::array<uint32_t, kLevelTypeCount> kJumpSets = {
    bits({4, 6, 8}),
    bits({2, 3, 4, 6, 8}),
    bits({2, 3, 4, 6, 8, 9, 10, 11}),
    bits({2, 3, 4, 6, 8, 9, 10, 11}),
    bits({2, 3, 4, 6, 8, 12, 13}),
    bits({2, 3, 4, 6, 8, 11, 14, 15, 16}),
};

// Each entry equals the number of bits in the same type's kFixedKinds mask: 3, 4 and 5 for types
// 2, 4 and 5.
constexpr std::array<int, kLevelTypeCount> kFixedRows = {0, 0, 3, 0, 4, 5};

}  // namespace

bool kindAllowed(int levelType, int kind) {
    return inSet(kAllowed, levelType, kind);
}

// Kinds at or above kActionKindCount return true before any lookup, while negative kinds fall
// through and fail inSet's range check in both tables.
bool kindOffered(int levelType, int kind) {
    if (kind >= kActionKindCount) {
        return true;
    }
    return kindAllowed(levelType, kind) || inSet(kFixedKinds, levelType, kind);
}

bool inJumpSet(int levelType, int kind) {
    return inSet(kJumpSets, levelType, kind);
}

int fixedRowCount(int levelType) {
    return levelType >= 0 && levelType < kLevelTypeCount ? kFixedRows[levelType] : 0;
}

// For a type with 4 fixed rows, counts 0..3 fail and 4..99 pass; for an out-of-range type
// fixedRowCount gives 0, so any count up to 99 passes. mlVoiceMailBox is tested before the
// fixed-row rule, so only 0 passes for it.
bool valueRowCountAllowed(int levelType, int count) {
    if (count < 0 || count > kMaxValueRows) {
        return false;
    }
    if (levelType == mlVoiceMailBox) {
        return count == 0;
    }
    return count >= fixedRowCount(levelType);
}

}  // namespace menu
