#pragma once
// TformUser: one user's record, in full for an administrator or, for a user who
// may change only his own data, limited to his names, notice and passwords.
// Password fields start empty and masked; left empty, they keep the password
// the service holds.

#include <QDialog>
#include <vector>

#include "message_kind.h"
#include "records/role_rights.h"
#include "records/user_rec.h"
#include "user_form_checks.h"

class PageHost;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QToolButton;

class TformUser : public QDialog {
    Q_OBJECT
public:
    explicit TformUser(PageHost& host, QWidget* parent = nullptr);

    // Shows the dialog for `user` with `roles` to choose from; after "ОК" the
    // record holds what was entered. `full` false: the limited form.
    bool Execute(TUserRec& user, const std::vector<TRoleRec>& roles, bool full);
    // A message box over the dialog.
    void ShowMsg(const QString& text, MsgType type);

    // The values the checks of "ОК" see.
    userform::Values values() const;

private:
    void load(const TUserRec& user, const std::vector<TRoleRec>& roles, bool full);
    void store(TUserRec& user) const;
    void btnOKClick();
    void btnCheckMailNoClick();

    PageHost& host_;
    TUserRec original_;
    std::vector<TRoleRec> roles_;
    bool full_ = true;

    QLineEdit* edLogin;
    QLineEdit* edPassword;
    QLineEdit* edPassword2;
    QLineEdit* edFam;
    QLineEdit* edIm;
    QLineEdit* edOt;
    QLineEdit* edNotice;
    QCheckBox* cbActive;
    QListWidget* lbRoles;
    QTimeEdit* edMaxLen;
    QLineEdit* edMailNo;
    QToolButton* btnCheckMailNo;
    QLineEdit* edMailPass;
    QLineEdit* edMailPass2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
