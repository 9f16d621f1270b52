#pragma once
// The page "Роли": the role grid with adding and deleting roles and setting
// the rights of a role.

#include "page_host.h"
#include "user_list_model.h"

class QTableView;
class QMenu;
class TformRoleToRight;

class RolesPage : public ConsolePage {
    Q_OBJECT
public:
    explicit RolesPage(PageHost& host, QWidget* parent = nullptr);

    // ShowRoles: asks for the roles and shows them.
    void showPage() override;

    void mnuRoleAddClick();
    void mnuRoleDeleteClick();
    void mnuRoleSetRightClick();

    QTableView* grid() const { return gridRoleList; }
    const RoleListModel& model() const { return model_; }
    TformRoleToRight* rightsForm() const { return formRoleToRight_; }
    QMenu* popup() const { return popupRoleEdit; }

private:
    void addCommands();

    RoleListModel model_;
    QTableView* gridRoleList;
    QMenu* popupRoleEdit;
    TformRoleToRight* formRoleToRight_;
};
