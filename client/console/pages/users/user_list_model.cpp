/*
 * Supplies the text of the user grid and the role grid. Each model maps a row to a record in its
 * list and a column to one field, giving display text only, plus a title and a least width per
 * column. The user grid shows the short name built by userform::shortName and the longest voice
 * message as clock text.
 */
#include "user_list_model.h"

#include "time/tdatetime.h"
#include "user_form_checks.h"

QVariant UserListModel::cell(int row, int column, int role) const {
    // Every role but display gets an empty QVariant, so the grid shows only plain text.
    if (role != Qt::DisplayRole) {
        return {};
    }
    const TUserRec& u = records_[static_cast<size_t>(row)];
    switch (column) {
        case Login:
            return u.login;
        case Role:
            return u.roleName;
        case Name:
            return userform::shortName(u);
        case Active:
            return u.active ? QStringLiteral("Да") : QStringLiteral("Нет");
        case MaxLength:
            // A fraction of a day becomes clock text; 125 seconds is expected to show as
            // "0:02:05".
            return tdt::longTimeText(u.maxLength);
        case MailNo:
            return u.mailNo;
        case Notice:
            return u.notice;
        default:
            return {};
    }
}

QString UserListModel::title(int column) const {
    switch (column) {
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

int UserListModel::columnWidth(int column) {
    // One width per Column value in enum order, from Login at 90 to Notice at 150; any other
    // column gets 0.
    static const int widths[kColumnCount] = {90, 100, 150, 55, 100, 80, 150};
    return column >= 0 && column < kColumnCount ? widths[column] : 0;
}

QVariant RoleListModel::cell(int row, int column, int role) const {
    if (role != Qt::DisplayRole || column != 0) {
        return {};
    }
    return records_[static_cast<size_t>(row)].name;
}

QString RoleListModel::title(int column) const {
    return column == 0 ? QStringLiteral("Роли") : QString();
}

// The role grid has a single column, 200 wide; any other column gets 0.
int RoleListModel::columnWidth(int column) {
    return column == 0 ? 200 : 0;
}
