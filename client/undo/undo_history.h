#pragma once
// One undo history: entries oldest first and a cursor on the last entry that is done. The
// entries after the cursor are the redo tail, which the next push drops. Entries carry a
// GroupId; one user action is one group, undone and redone in one step.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace undo {

template <typename Entry>
class UndoHistory {
public:
    void clear() {
        entries_.clear();
        cursor_ = -1;
    }

    // Drops the redo tail and stores `entry` as the last done one; returns it as stored.
    Entry& push(Entry entry) {
        ++cursor_;
        entries_.erase(entries_.begin() + cursor_, entries_.end());
        entries_.push_back(std::move(entry));
        return entries_.back();
    }

    // Undo step: the entry at the cursor, which then moves back by one; nothing when none.
    std::optional<Entry> stepBack() {
        if (!valid(cursor_)) {
            return std::nullopt;
        }
        return entries_[cursor_--];
    }
    // Redo step: the cursor moves on by one and that entry comes out; nothing when none.
    std::optional<Entry> stepForward() {
        if (!valid(cursor_ + 1)) {
            return std::nullopt;
        }
        return entries_[++cursor_];
    }

    // Whether the next undo step (redo step) would take an entry of `group`.
    bool prevIsSameGroup(int32_t group) const {
        return valid(cursor_) && entries_[cursor_].GroupId == group;
    }
    bool nextIsSameGroup(int32_t group) const {
        return valid(cursor_ + 1) && entries_[cursor_ + 1].GroupId == group;
    }

    // The entry a step has just taken: after an undo step it lies after the cursor (`next`),
    // after a redo step at the cursor. Null when that index is past the end.
    Entry* stepped(bool next) {
        const int i = next ? cursor_ + 1 : cursor_;
        return valid(i) ? &entries_[i] : nullptr;
    }

    bool canUndo() const { return cursor_ >= 0; }
    bool canRedo() const { return cursor_ < size() - 1; }
    int cursor() const { return cursor_; }
    int size() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    bool valid(int i) const { return i >= 0 && i < size(); }

    std::vector<Entry> entries_;
    int cursor_ = -1;  // -1 <= cursor_ <= size() - 1
};

}  // namespace undo
