#pragma once
// The page "Пользователи": the user grid with adding, changing and deleting users.

#include <vector>

#include "page_host.h"
#include "records/role_rights.h"
#include "user_list_model.h"

class QTableView;
class QMenu;
class TformUser;

class UsersPage : public ConsolePage {
    Q_OBJECT
public:
    explicit UsersPage(PageHost& host, QWidget* parent = nullptr);

    // ShowUsers: asks for the users and shows them.
    void showPage() override;

    void mnuUserAddClick();
    void mnuUserEditClick();
    void mnuUserDeleteClick();

    QTableView* grid() const { return gridUserList; }
    const UserListModel& model() const { return model_; }
    TformUser* userForm() const { return formUser_; }
    QMenu* popup() const { return popupUser; }

private:
    void addCommands();

    UserListModel model_;
    QTableView* gridUserList;
    QMenu* popupUser;
    TformUser* formUser_;
};
