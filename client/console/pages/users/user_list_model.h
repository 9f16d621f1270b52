/*
 * Declares the grid models for users and roles on top of RecordGridModel. Each fixes its column
 * count, the text of its cells and titles, and which columns hold free text. The column order in
 * UserListModel drives both the cell switch and the width table.
 */
#pragma once
// The models of the user grid and the role grid.

#include "record_grid_model.h"
#include "records/role_rights.h"
#include "records/user_rec.h"

class UserListModel : public RecordGridModel<TUserRec> {
public:
    // kColumnCount follows the last column, so it equals the number of columns, 7, and sizes the
    // width table.
    enum Column { Login, Role, Name, Active, MaxLength, MailNo, Notice, kColumnCount };
    explicit UserListModel(QObject* parent = nullptr) : RecordGridModel(kColumnCount, parent) {}
    // The width a column has at least.
    static int columnWidth(int column);

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    // Role, short name and notice are the user columns marked as free text; the role grid marks
    // its only column the same way.
    bool freeText(int column) const override {
        return column == Role || column == Name || column == Notice;
    }
};

class RoleListModel : public RecordGridModel<TRoleRec> {
public:
    static constexpr int kColumnCount = 1;
    explicit RoleListModel(QObject* parent = nullptr) : RecordGridModel(kColumnCount, parent) {}
    static int columnWidth(int column);

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool freeText(int) const override { return true; }
};
