#pragma once
// TformAbout: the product, the editor's version and the product's site; unlike
// the console's box it has no service version, no hint on the link and no Esc.

#include "widgets/about_box.h"

class QLabel;

namespace sonalet::ui {

class TformAbout : public widgets::AboutBox {
    Q_OBJECT
public:
    explicit TformAbout(QWidget* parent = nullptr);
    void Execute();

    QLabel* labVer;
};

}  // namespace sonalet::ui
