#include "user_list_model.h"

#include "time/tdatetime.h"
#include "user_form_checks.h"

int UserListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    const TUserRec* u = record(index.row());
    if (!u || role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Login:
            return u->login;
        case Role:
            return u->roleName;
        case Name:
            return userform::shortName(*u);
        case Active:
            return u->active ? QStringLiteral("Да") : QStringLiteral("Нет");
        case MaxLength:
            return tdt::longTime(tdt::toDateTime(u->maxLength));
        case MailNo:
            return u->mailNo;
        case Notice:
            return u->notice;
        default:
            return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
            case Login:
                return QStringLiteral("Логин");
            case Role:
                return QStringLiteral("Роль");
            case Name:
                return QStringLiteral("ФИО");
            case Active:
                return QStringLiteral("Активный");
            case MaxLength:
                return QStringLiteral("Макс. длина ГС");
            case MailNo:
                return QStringLiteral("№ почт. ящика");
            case Notice:
                return QStringLiteral("Примечание");
            default:
                return {};
        }
    }
    return RecordTableModel::headerData(section, orientation, role);
}

int RoleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant RoleListModel::data(const QModelIndex& index, int role) const {
    const TRoleRec* r = record(index.row());
    if (!r || role != Qt::DisplayRole || index.column() != 0) {
        return {};
    }
    return r->name;
}

QVariant RoleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0) {
        return QStringLiteral("Роли");
    }
    return RecordTableModel::headerData(section, orientation, role);
}
