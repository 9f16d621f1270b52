#pragma once
// "Настройка": the service's own settings. Where its database lives (local
// tables or an MS SQL Server) and its port, handset and flash-pause settings;
// both take effect when the service next starts.

#include "page_host.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class ServerSettingsPage : public ConsolePage {
    Q_OBJECT
public:
    explicit ServerSettingsPage(PageHost& host, QWidget* parent = nullptr);

    // ShowServerSettings: reads both settings from the service and shows them.
    void showPage() override;

    // The SQL Server instances offered for the server name. This machine keeps no
    // list of them, so the list stays as it is and the name is typed.
    void ListSqlInstances();

    void btnSaveParametersClick();
    void btnSaveServerTuneClick();

private:
    void cbTypeDBChange();
    void cbIdentityChange();
    bool msSqlChosen() const;

    QLineEdit* edPortIP_;
    QCheckBox* cbPnoneHandset_;
    QSpinBox* udFlashTime_;
    QComboBox* cbTypeDB_;
    QLabel* labTypeDBSrcNow_;
    QComboBox* cbSQLName_;
    QLineEdit* labedDBName_;
    QComboBox* cbIdentity_;
    QLineEdit* labedLogin_;
    QLineEdit* labedPswd_;
    QSpinBox* udTimeOut_;
    std::vector<QWidget*> msSqlControls_;
    std::vector<QWidget*> loginControls_;
};
