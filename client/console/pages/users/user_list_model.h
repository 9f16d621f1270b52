#pragma once
// The models of the user grid and the role grid.

#include "record_table_model.h"
#include "records/role_rights.h"
#include "records/user_rec.h"

class UserListModel : public RecordTableModel<TUserRec> {
public:
    enum Column { Login, Role, Name, Active, MaxLength, MailNo, Notice, ColumnCount };
    using RecordTableModel::RecordTableModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

class RoleListModel : public RecordTableModel<TRoleRec> {
public:
    using RecordTableModel::RecordTableModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
