/*
 * Builds the "Настройка" page as two groups, the service's parameters (port, handset reaction,
 * flash pause) and its database source (type, server, database, identity, login, password,
 * time-out). showPage asks the service for both records and fills the fields. Each save button
 * passes the typed values to a serversettings check, which returns an error text or a record. On
 * an error only a message box is shown; otherwise the record is sent, and only if the session can
 * take a request. cbTypeDBChange and cbIdentityChange switch the SQL Server and login rows on or
 * off through the two widget lists the constructor fills, and the constructor calls cbTypeDBChange
 * once so the starting state matches the type box.
 */
#include "server_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "console_session.h"
#include "message_kind.h"
#include "page_caption.h"
#include "records/settings_recs.h"
#include "server_settings_values.h"
#include "service_settings_requests.h"
#include "widgets/field_width.h"
#include "widgets/list_width.h"

namespace {

// Index 0 and 1 of the type box, in this order. msSqlChosen relies on index 1 being SQL Server,
// and the "сейчас:" label reuses the same texts.
const QString kLocalTables = QStringLiteral("Локальные таблицы");
const QString kSqlServer = QStringLiteral("SQL сервер");

// The widgets here have no parent; they get one when their layout is installed on a widget.
QLineEdit* edit(const QString& name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    return e;
}

QSpinBox* spin(const QString& name, int low, int high, int step) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(low, high);
    s->setSingleStep(step);
    s->setMinimumWidth(90);
    return s;
}

QPushButton* saveButton(const QString& name) {
    auto* b = new QPushButton(QStringLiteral("Сохранить"));
    b->setObjectName(name);
    return b;
}

// A form row's label, kept so that it can be enabled with its field.
QLabel* rowLabel(const QString& text, QWidget* field) {
    auto* l = new QLabel(text);
    l->setBuddy(field);
    return l;
}

}  // namespace

ServerSettingsPage::ServerSettingsPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent) {
    // " Параметры сервера "
    edPortIP_ = edit(QStringLiteral("edPortIP"));
    edPortIP_->setMinimumWidth(90);
    edPortIP_->setMaximumWidth(90);
    // Only digits can be typed, and an empty text is accepted. The port's range is checked only by
    // serverParams when saving, so "8x0y0z0" typed key by key becomes 8000.
    edPortIP_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPortIP_));
    cbPnoneHandset_ = new QCheckBox(QStringLiteral("Реагировать на поднятие трубки оператором"));
    cbPnoneHandset_->setObjectName(QStringLiteral("cbPnoneHandset"));
    // The range comes from the serversettings limits and the arrows move by 10 ms.
    udFlashTime_ = spin(QStringLiteral("udFlashTime"), serversettings::kMinFlashTime,
                        serversettings::kMaxFlashTime, 10);
    QPushButton* btnSaveParameters = saveButton(QStringLiteral("btnSaveParameters"));

    auto* params = new QGroupBox(QStringLiteral(" Параметры сервера "));
    params->setObjectName(QStringLiteral("grpServerParams"));
    auto* paramsForm = new QFormLayout(params);
    // The parameters group keeps its fields at their natural size and is added left-aligned below,
    // so it does not stretch with the page.
    paramsForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    paramsForm->addRow(rowLabel(QStringLiteral("TCP/IP порт"), edPortIP_), edPortIP_);
    paramsForm->addRow(cbPnoneHandset_);
    paramsForm->addRow(rowLabel(QStringLiteral("Flash-пауза (мсек.)"), udFlashTime_), udFlashTime_);
    auto* paramsButtons = new QHBoxLayout;
    paramsButtons->addStretch();
    paramsButtons->addWidget(btnSaveParameters);
    paramsForm->addRow(paramsButtons);

    // " Параметры базы данных "
    cbTypeDB_ = new QComboBox;
    cbTypeDB_->setObjectName(QStringLiteral("cbTypeDB"));
    cbTypeDB_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbTypeDB_->addItems({kLocalTables, kSqlServer});
    labTypeDBSrcNow_ = new QLabel;
    labTypeDBSrcNow_->setObjectName(QStringLiteral("labTypeDBSrcNow"));
    cbSQLName_ = new QComboBox;
    cbSQLName_->setObjectName(QStringLiteral("cbSQLName"));
    // The server name is editable, but NoInsert keeps typed names out of the list.
    // ListSqlInstances adds nothing, so the list stays empty and the name is only typed.
    cbSQLName_->setEditable(true);
    cbSQLName_->setInsertPolicy(QComboBox::NoInsert);
    labedDBName_ = edit(QStringLiteral("labedDBName"));
    cbIdentity_ = new QComboBox;
    cbIdentity_->setObjectName(QStringLiteral("cbIdentity"));
    cbIdentity_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbIdentity_->addItems({QStringLiteral("Windows"), QStringLiteral("SQL Server")});
    labedLogin_ = edit(QStringLiteral("labedLogin"));
    labedPswd_ = edit(QStringLiteral("labedPswd"));
    // The password is typed blind and never shown: the service does not send it,
    // and an empty field keeps the one it has.
    labedPswd_->setEchoMode(QLineEdit::Password);
    labedPswd_->setPlaceholderText(QStringLiteral("без изменений"));
    // A login's length shows whole at any size of the page; a longer name (a server's, a
    // database's) takes what room the page has for it.
    namespace rec = dbsourcerec;
    widgets::growToLongestValue(*cbSQLName_, rec::kLoginChars, rec::kServerChars);
    widgets::growToLongestValue(*labedDBName_, rec::kLoginChars, rec::kDbChars);
    widgets::growToLongestValue(*labedLogin_, rec::kLoginChars, rec::kLoginChars);
    widgets::growToLongestValue(*labedPswd_, rec::kPasswordChars, rec::kPasswordChars);
    for (QComboBox* box : {cbTypeDB_, cbIdentity_}) {
        widgets::openListWhole(*box);
    }
    // The time-out is edited in seconds. The source record holds milliseconds, so showPage divides
    // by 1000.
    udTimeOut_ = spin(QStringLiteral("udTimeOut"), 0, serversettings::kMaxTimeOutSeconds, 1);
    QPushButton* btnSaveServerTune = saveButton(QStringLiteral("btnSaveServerTune"));

    // What the service uses now, under the choice: the page stays narrow.
    auto* nowRow = new QHBoxLayout;
    nowRow->addWidget(new QLabel(QStringLiteral("сейчас:")));
    nowRow->addWidget(labTypeDBSrcNow_);
    nowRow->addStretch();

    QLabel* serverLabel = rowLabel(QStringLiteral("Имя SQL сервера"), cbSQLName_);
    QLabel* dbLabel = rowLabel(QStringLiteral("Имя БД"), labedDBName_);
    QLabel* identityLabel = rowLabel(QStringLiteral("Идентификация"), cbIdentity_);
    QLabel* loginLabel = rowLabel(QStringLiteral("Логин"), labedLogin_);
    QLabel* passwordLabel = rowLabel(QStringLiteral("Пароль"), labedPswd_);
    QLabel* timeOutLabel = rowLabel(QStringLiteral("Тайм-аут (сек)"), udTimeOut_);

    auto* db = new QGroupBox(QStringLiteral(" Параметры базы данных "));
    db->setObjectName(QStringLiteral("grpDataBase"));
    auto* dbForm = new QFormLayout(db);
    dbForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    dbForm->addRow(rowLabel(QStringLiteral("Тип БД"), cbTypeDB_), cbTypeDB_);
    dbForm->addRow(QString(), nowRow);
    dbForm->addRow(serverLabel, cbSQLName_);
    dbForm->addRow(dbLabel, labedDBName_);
    dbForm->addRow(identityLabel, cbIdentity_);
    dbForm->addRow(loginLabel, labedLogin_);
    dbForm->addRow(passwordLabel, labedPswd_);
    dbForm->addRow(timeOutLabel, udTimeOut_);
    auto* dbButtons = new QHBoxLayout;
    dbButtons->addStretch();
    dbButtons->addWidget(btnSaveServerTune);
    dbForm->addRow(dbButtons);
    // Labels go into the lists with their fields, so a disabled row greys out both. The SQL rows
    // depend on the type alone; the login rows also need SQL Server identity.
    msSqlControls_ = {serverLabel,  cbSQLName_, dbLabel,       labedDBName_,
                      timeOutLabel, udTimeOut_, identityLabel, cbIdentity_};
    loginControls_ = {loginLabel, labedLogin_, passwordLabel, labedPswd_};

    auto* groups = new QVBoxLayout;
    groups->setContentsMargins(12, 12, 12, 12);
    groups->setSpacing(12);
    groups->addWidget(params, 0, Qt::AlignLeft);
    groups->addWidget(db);
    groups->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageCaption(QStringLiteral("Настройка")));
    layout->addLayout(groups, 1);

    // showPage sets both indexes, which fires these slots only when an index really changes. That
    // is why showPage also calls cbTypeDBChange itself.
    connect(cbTypeDB_, &QComboBox::currentIndexChanged, this, &ServerSettingsPage::cbTypeDBChange);
    connect(cbIdentity_, &QComboBox::currentIndexChanged, this,
            &ServerSettingsPage::cbIdentityChange);
    connect(btnSaveParameters, &QPushButton::clicked, this,
            &ServerSettingsPage::btnSaveParametersClick);
    connect(btnSaveServerTune, &QPushButton::clicked, this,
            &ServerSettingsPage::btnSaveServerTuneClick);
    // At this point the type box is on index 0 (local tables), so this call disables every SQL row
    // and, through cbIdentityChange, the login rows.
    cbTypeDBChange();
}

bool ServerSettingsPage::msSqlChosen() const {
    return cbTypeDB_->currentIndex() == 1;
}

// cbIdentityChange runs after the SQL rows because the login rows depend on the type too. Called
// alone, it would leave them enabled after switching back to local tables.
void ServerSettingsPage::cbTypeDBChange() {
    for (QWidget* w : msSqlControls_) {
        w->setEnabled(msSqlChosen());
    }
    cbIdentityChange();
}

void ServerSettingsPage::cbIdentityChange() {
    // The login and password are enabled only for SQL Server with identity index 1, the server's
    // own logins. Windows identity or local tables disable them.
    const bool sqlLogin = msSqlChosen() && cbIdentity_->currentIndex() == 1;
    for (QWidget* w : loginControls_) {
        w->setEnabled(sqlLogin);
    }
}

void ServerSettingsPage::ListSqlInstances() {}

void ServerSettingsPage::showPage() {
    ConsoleSession& session = host().session();
    // With no request possible, the fields keep whatever they showed before and the panel is not
    // shown.
    if (!session.readyForRequest()) {
        return;
    }
    // A failed request shows its settings as zero.
    const TDBSourceRec source = RequestDBSource(session).value_or(TDBSourceRec());
    const TServerParamsRec params = RequestServerParams(session).value_or(TServerParamsRec());
    ListSqlInstances();

    cbTypeDB_->setCurrentIndex(source.msSql ? 1 : 0);
    // The server name is shown in upper case, so a stored "sqlhost" appears as "SQLHOST".
    cbSQLName_->setEditText(source.serverName.toUpper());
    labedDBName_->setText(source.dbName);
    labedLogin_->setText(source.login);
    // The password field is emptied on every showing, because the source record's password is
    // never put into it.
    labedPswd_->clear();
    // Integer division: 15000 ms shows as 15, and a value such as 15500 would show as 15 as well.
    udTimeOut_->setValue(source.connectTimeout / 1000);
    cbIdentity_->setCurrentIndex(source.winNtAuthorize ? 0 : 1);
    // Called explicitly in case neither index changed, so the signals did not fire and the enabled
    // rows must still match the loaded values.
    cbTypeDBChange();
    // This label shows the source the service uses now, which can differ from the saved choice in
    // the type box above.
    labTypeDBSrcNow_->setText(source.inUseMsSql ? kSqlServer : kLocalTables);

    edPortIP_->setText(QString::number(params.port));
    cbPnoneHandset_->setChecked(params.phoneHandsetOn);
    udFlashTime_->setValue(params.flashTime);

    // The panel is shown only when hidden, so a repeated showPage only refreshes the values.
    if (!host().isPanelVisible(TaskPage::ServerSettings)) {
        host().showPanel(TaskPage::ServerSettings);
    }
}

void ServerSettingsPage::btnSaveParametersClick() {
    ConsoleSession& session = host().session();
    // serverParams gets the port as raw text, so an empty or out-of-range port is reported here.
    // Its error text stops the save before any request.
    const serversettings::ParamsResult r = serversettings::serverParams(
        edPortIP_->text(), cbPnoneHandset_->isChecked(), udFlashTime_->value());
    if (!r.error.isEmpty()) {
        session.myMessageBox(r.error, static_cast<int>(MsgType::Error));
        return;
    }
    // When no request is possible the save is silently skipped: no message and nothing sent.
    if (session.readyForRequest()) {
        SaveServerParams(session, r.rec);
    }
}

void ServerSettingsPage::btnSaveServerTuneClick() {
    ConsoleSession& session = host().session();
    serversettings::DBSourceInput in;
    in.msSql = msSqlChosen();
    // Identity index 0 is Windows. The server name is passed as typed, spaces included, and the
    // password may be empty.
    in.windowsAuth = cbIdentity_->currentIndex() == 0;
    in.serverName = cbSQLName_->currentText();
    in.dbName = labedDBName_->text();
    in.login = labedLogin_->text();
    in.password = labedPswd_->text();
    in.timeOutSeconds = udTimeOut_->value();
    const serversettings::DBSourceResult r = serversettings::dbSource(in);
    if (!r.error.isEmpty()) {
        session.myMessageBox(r.error, static_cast<int>(MsgType::Error));
        return;
    }
    if (session.readyForRequest()) {
        SaveDBSource(session, r.rec);
    }
}
