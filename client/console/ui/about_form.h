#pragma once
// "О программе": the console's and the service's versions and the product's site.

#include <QDialog>

class QLabel;

class TformAbout : public QDialog {
    Q_OBJECT
public:
    explicit TformAbout(QWidget* parent = nullptr);
    // Fills the version labels; `serverVersion` is the service's text.
    void load(const QString& serverVersion);
    void Execute(const QString& serverVersion);

    static inline const QString kSite = QStringLiteral("http://www.velmor.ru/");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* band_;
    QLabel* labVer_;
    QLabel* labSerVer_;
    QLabel* labVelmor_;
};
