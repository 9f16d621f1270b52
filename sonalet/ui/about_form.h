#pragma once
// TformAbout: the product, the editor's version and the product's site.

#include <QDialog>

class QLabel;

namespace sonalet::ui {

class TformAbout : public QDialog {
    Q_OBJECT
public:
    explicit TformAbout(QWidget* parent = nullptr);
    void Execute();

    static inline const QString kSite = QStringLiteral("http://www.velmor.ru/");

    QLabel* labVer;
    QLabel* labVelmor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* band_;
};

}  // namespace sonalet::ui
