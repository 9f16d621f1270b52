#pragma once
// TformRoleToRight: the rights of one role, chosen between two lists. It works
// on its own copy of the rights; a group's view and edit rights move together.

#include <QDialog>
#include <vector>

#include "records/role_rights.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TformRoleToRight : public QDialog {
    Q_OBJECT
public:
    explicit TformRoleToRight(QWidget* parent = nullptr);

    // Shows the rights of `roleName`; after "OK" each right of `rights` is
    // checked when it is among the chosen ones.
    bool Execute(const QString& roleName, std::vector<TRightRec>& rights);

private:
    void rebuild();
    void btnAddClick();
    void btnRemoveClick();

    std::vector<TRightRec> rights_;
    QLineEdit* labeditRole;
    QListWidget* lbSelectedRights;
    QListWidget* lbAllRights;
};
