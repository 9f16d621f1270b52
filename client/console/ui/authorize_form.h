#pragma once
// "Вход в систему": login, password and, on demand, the connection settings.

#include <QDialog>
#include <functional>

#include "console_ui.h"
#include "login_checks.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TAuthorizeForm : public QDialog {
    Q_OBJECT
public:
    // `tester` checks that a connection to host and port can be opened.
    using Tester = std::function<bool(const QString& host, uint16_t port)>;
    TAuthorizeForm(Tester tester, QWidget* parent = nullptr);

    // Shows the dialog with `v`; writes the values back and returns true after "ОК".
    bool Execute(LoginDialogValues& v);
    // Fills the dialog without showing it (also used for pictures of it).
    void load(const LoginDialogValues& v);
    bool expanded() const;

    QLineEdit* editLogin() const { return editLogin_; }
    QLineEdit* editPassword() const { return editPassword_; }

private:
    void setExpanded(bool on);
    void updateAddress();
    login::DialogFields fields() const;
    void btnOKClick();
    void btnTestClick();
    void btnBrowseNetClick();
    void warn(const login::CheckFailure& f);

    Tester tester_;
    QLineEdit* editLogin_;
    QLineEdit* editPassword_;
    QCheckBox* cbRemember_;
    QPushButton* btnConnect_;
    QGroupBox* gbConnectTune_;
    QRadioButton* rbtnLocal_;
    QRadioButton* rbtnNet_;
    QLineEdit* edAddress_;
    QPushButton* btnBrowseNet_;
    QLineEdit* edPort_;
};
