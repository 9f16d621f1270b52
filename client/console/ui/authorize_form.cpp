/*
 * Shows the login dialog: login, password, a remember option, and a collapsible connection group
 * for a local or network server with a port. load fills the widgets from the caller's values.
 * Execute runs the dialog modally and writes the fields back into those values. Input checks go
 * through the login helpers, and the Test button calls the tester passed in at construction.
 */
#include "authorize_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "message_box.h"
#include "widgets/field_width.h"

TAuthorizeForm::TAuthorizeForm(Tester tester, QWidget* parent)
    : QDialog(parent), tester_(std::move(tester)) {
    setWindowTitle(QStringLiteral("Вход в систему"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    editLogin_ = new QLineEdit;
    editLogin_->setObjectName(QStringLiteral("editLogin"));
    // Both edits are capped at the login module's character limit.
    editLogin_->setMaxLength(login::kMaxChars);
    editPassword_ = new QLineEdit;
    editPassword_->setObjectName(QStringLiteral("editPassword"));
    editPassword_->setMaxLength(login::kMaxChars);
    editPassword_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {editLogin_, editPassword_}) {
        widgets::showLongestValue(*edit);
    }
    auto* labLogin = new QLabel(QStringLiteral("Введите логин:"));
    labLogin->setBuddy(editLogin_);
    auto* labPassword = new QLabel(QStringLiteral("Введите пароль:"));
    labPassword->setBuddy(editPassword_);
    cbRemember_ = new QCheckBox(QStringLiteral("Запомнить пароль"));
    cbRemember_->setObjectName(QStringLiteral("cbRemember"));

    auto* btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnConnect_ = new QPushButton(QStringLiteral("Соединение >>"));
    btnConnect_->setObjectName(QStringLiteral("btnConnect"));
    // With auto-default off, no button takes Enter on its own. Enter is handled only by the
    // returnPressed connections at the end of the constructor.
    for (QPushButton* b : {btnOK, btnCancel, btnConnect_}) {
        b->setAutoDefault(false);
    }

    gbConnectTune_ = new QGroupBox(QStringLiteral(" Настройка соединения "));
    gbConnectTune_->setObjectName(QStringLiteral("gbConnectTune"));
    rbtnLocal_ = new QRadioButton(QStringLiteral("Сервер на этом компьютере"));
    rbtnNet_ = new QRadioButton(QStringLiteral("Сервер находится в сети:"));
    edAddress_ = new QLineEdit;
    edAddress_->setObjectName(QStringLiteral("edAddress"));
    btnBrowseNet_ = new QPushButton(QStringLiteral("Обзор"));
    edPort_ = new QLineEdit;
    edPort_->setObjectName(QStringLiteral("edPort"));
    // The port edit takes digits only, and may be left empty. The validator is parented to the
    // edit, so it goes when the edit does.
    edPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPort_));
    auto* labPort = new QLabel(QStringLiteral("Порт:"));
    labPort->setBuddy(edPort_);
    auto* btnTest = new QPushButton(QStringLiteral("Тест"));
    for (QPushButton* b : {btnBrowseNet_, btnTest}) {
        b->setAutoDefault(false);
    }

    auto* tune = new QGridLayout(gbConnectTune_);
    tune->addWidget(rbtnLocal_, 0, 0, 1, 3);
    tune->addWidget(rbtnNet_, 1, 0, 1, 3);
    tune->addWidget(edAddress_, 2, 0, 1, 2);
    tune->addWidget(btnBrowseNet_, 2, 2);
    tune->addWidget(labPort, 3, 0);
    tune->addWidget(edPort_, 3, 1);
    tune->addWidget(btnTest, 3, 2);

    auto* form = new QGridLayout;
    form->addWidget(labLogin, 0, 0);
    form->addWidget(editLogin_, 0, 1);
    form->addWidget(labPassword, 1, 0);
    form->addWidget(editPassword_, 1, 1);
    form->addWidget(cbRemember_, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnConnect_);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gbConnectTune_);
    // A fixed size constraint makes the dialog resize itself whenever the connection group is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TAuthorizeForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConnect_, &QPushButton::clicked, this, [this] { setExpanded(!expanded()); });
    // The two radio buttons share a parent and are auto-exclusive, so toggling either one fires
    // this signal, and one connection is enough.
    connect(rbtnLocal_, &QRadioButton::toggled, this, &TAuthorizeForm::updateAddress);
    connect(btnTest, &QPushButton::clicked, this, &TAuthorizeForm::btnTestClick);
    connect(btnBrowseNet_, &QPushButton::clicked, this, &TAuthorizeForm::btnBrowseNetClick);
    // Enter in the login moves on to the password; Enter in the password presses "ОК".
    connect(editLogin_, &QLineEdit::returnPressed, editPassword_,
            [this] { editPassword_->setFocus(); });
    connect(editPassword_, &QLineEdit::returnPressed, this, &TAuthorizeForm::btnOKClick);
}

void TAuthorizeForm::setExpanded(bool on) {
    gbConnectTune_->setVisible(on);
    btnConnect_->setText(on ? QStringLiteral("Соединение <<") : QStringLiteral("Соединение >>"));
}

bool TAuthorizeForm::expanded() const {
    // isHidden is used rather than isVisible because it reflects setVisible even before the dialog
    // is shown, while isVisible stays false until then.
    return !gbConnectTune_->isHidden();
}

void TAuthorizeForm::updateAddress() {
    const bool net = rbtnNet_->isChecked();
    edAddress_->setEnabled(net);
    btnBrowseNet_->setEnabled(net);
}

void TAuthorizeForm::load(const LoginDialogValues& v) {
    edPort_->setText(QString::number(v.port));
    // On first use, or when the host is the local one, the local option is chosen and the address
    // field is left empty.
    const bool local = v.firstUse || v.host == login::kLocalHost;
    rbtnLocal_->setChecked(local);
    rbtnNet_->setChecked(!local);
    updateAddress();
    // Remembering is checked only when both the saved choice and a password store allow it.
    // Without a store the box is disabled and its tooltip says why.
    cbRemember_->setChecked(v.keepPassword && v.canRemember);
    cbRemember_->setEnabled(v.canRemember);
    cbRemember_->setToolTip(v.canRemember ? QString()
                                          : QStringLiteral("На этом компьютере нет хранилища "
                                                           "паролей"));
    edAddress_->setText(local ? QString() : v.host);
    // The connection group starts open only on first use.
    setExpanded(v.firstUse);
    editLogin_->setText(v.login);
    editPassword_->setText(v.password);
    editLogin_->setFocus();
}

bool TAuthorizeForm::Execute(LoginDialogValues& v) {
    load(v);
    // Shown again after a message box, the dialog comes back in front and takes the keys.
    show();
    raise();
    activateWindow();
    const bool ok = exec() == QDialog::Accepted;
    // The fields are written back whether the dialog was accepted or cancelled. The return value
    // is the only sign of which happened.
    const login::DialogFields f = fields();
    v.host = login::hostOf(f);
    v.login = f.login;
    v.password = f.password;
    v.keepPassword = cbRemember_->isChecked();
    // An empty port field gives 0, because toUInt fails on it.
    v.port = static_cast<uint16_t>(f.port.trimmed().toUInt());
    return ok;
}

login::DialogFields TAuthorizeForm::fields() const {
    return {editLogin_->text(), editPassword_->text(), rbtnNet_->isChecked(), edAddress_->text(),
            edPort_->text()};
}

void TAuthorizeForm::warn(const login::CheckFailure& f) {
    ui::showMessage(this, f.text, f.type);
}

void TAuthorizeForm::btnOKClick() {
    // checkOk returns a failure only when the fields do not pass. The dialog then stays open with
    // a message, and accept is reached only on clean input.
    if (const auto failure = login::checkOk(fields())) {
        warn(*failure);
        return;
    }
    accept();
}

void TAuthorizeForm::btnTestClick() {
    const login::DialogFields f = fields();
    if (const auto failure = login::checkConnection(f)) {
        warn(*failure);
        return;
    }
    // A missing tester is reported the same way as a failed connection.
    if (tester_ && tester_(login::hostOf(f), static_cast<uint16_t>(f.port.trimmed().toUInt()))) {
        ui::showMessage(this, QStringLiteral("Проверка соединения прошла успешно"),
                        MsgType::Information);
    } else {
        ui::showMessage(this, QStringLiteral("Ошибка соединения с сервером"), MsgType::Error);
    }
}

void TAuthorizeForm::btnBrowseNetClick() {
    // No network neighbourhood here: the computer's name or address is typed.
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Обзор"),
        ui::screenText(QStringLiteral(
            "Выберите компьютер, на котором установлен\rсервер Автосекретаря Velmor")),
        QLineEdit::Normal, edAddress_->text(), &ok);
    // A cancelled or blank entry leaves the address unchanged. Otherwise the name is trimmed and
    // cut to 260 characters.
    if (ok && !name.trimmed().isEmpty()) {
        edAddress_->setText(name.trimmed().left(260));
    }
}
