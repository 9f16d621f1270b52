#pragma once
// The page "Пользователь" of a user who may change only his own data: his
// record as the session knows it, and the limited user dialog to change it.

#include "page_host.h"

class QLabel;
class TformUser;

// EditOwnUser: the limited dialog on a copy of the session's user; the copy is
// sent with request 15 and becomes the session's user only once the service
// has accepted it. True when it did.
bool editOwnUser(PageHost& host, TformUser& form);

class OwnUserPage : public ConsolePage {
    Q_OBJECT
public:
    explicit OwnUserPage(PageHost& host, QWidget* parent = nullptr);

    // Shows the page with the user's record, then opens the dialog.
    void showPage() override;

    TformUser* userForm() const { return formUser_; }

private:
    void showRecord();
    void edit();

    TformUser* formUser_;
    QLabel* labLogin;
    QLabel* labRole;
    QLabel* labName;
    QLabel* labNotice;
    QLabel* labMailNo;
};
