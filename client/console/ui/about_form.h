#pragma once
// "О программе": the console's and the service's versions and the product's site.

#include "widgets/about_box.h"

class QLabel;

class TformAbout : public widgets::AboutBox {
    Q_OBJECT
public:
    explicit TformAbout(QWidget* parent = nullptr);
    // Fills the version labels; `serverVersion` is the service's text.
    void load(const QString& serverVersion);
    void Execute(const QString& serverVersion);

private:
    QLabel* labVer_;
    QLabel* labSerVer_;
};
