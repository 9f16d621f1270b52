#pragma once
// A menu history in memory for the editor's tests, with the store's rules: a push drops the
// redo tail, group -1 joins the entry before it, replays move a cursor.

#include "menu_history.h"

namespace menu::testing {

class TestHistory : public MenuHistory {
public:
    std::vector<MenuUndoEntry> entries;
    int cursor = -1;
    int32_t nextGroup = 0;

    void InitCtrl_Z() override {
        entries.clear();
        cursor = -1;
        nextGroup = 0;
    }
    int32_t AddChange(const MenuUndoEntry& entry) override {
        ++cursor;
        entries.resize(cursor + 1);
        entries[cursor] = entry;
        if (entry.GroupId == -1) {
            if (cursor == 0) {
                return -1;
            }
            entries[cursor].GroupId = entries[cursor - 1].GroupId;
        }
        return 0;
    }
    int32_t GetNextID() override { return nextGroup++; }
    bool PrevIsSameGroup(int32_t group) const override {
        return valid(cursor) && entries[cursor].GroupId == group;
    }
    bool NextIsSameGroup(int32_t group) const override {
        return valid(cursor + 1) && entries[cursor + 1].GroupId == group;
    }
    void GetPrevState(MenuUndoEntry& entry) override {
        entry = {};
        if (valid(cursor)) {
            entry = entries[cursor--];
        }
    }
    void GetNextState(MenuUndoEntry& entry) override {
        entry = {};
        if (valid(cursor + 1)) {
            entry = entries[++cursor];
        }
    }
    void ReplaceModif(const MenuUndoEntry& entry, bool next) override {
        const int at = next ? cursor + 1 : cursor;
        if (valid(at)) {
            const MenuUndoEntry old = entries[at];
            entries[at] = entry;
            entries[at].GroupId = old.GroupId;
            entries[at].Operation = old.Operation;
        }
    }
    bool IsChange() const override { return cursor >= 0; }
    bool UnDoCan() const override { return cursor >= 0; }
    bool ReDoCan() const override {
        return !entries.empty() && cursor < static_cast<int>(entries.size()) - 1;
    }

private:
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(entries.size()); }
};

}  // namespace menu::testing
