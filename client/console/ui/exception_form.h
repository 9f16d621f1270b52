#pragma once
// "Ошибка!": an unexpected error, with the report the user can send to support.

#include <QDialog>

class QPlainTextEdit;

class TformException : public QDialog {
    Q_OBJECT
public:
    // `reportFolder`: where reports are saved before they are offered by mail.
    explicit TformException(QString reportFolder, QWidget* parent = nullptr);
    void load(const QString& message, const QString& details);
    void ShowError(const QString& message, const QString& details);

private:
    void btnSendErrMsgClick();

    QString reportFolder_;
    QPlainTextEdit* memoErrorMsg_;
    QPlainTextEdit* memoUserDescr_;
    QString message_;
    QString details_;
};
