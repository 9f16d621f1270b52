#pragma once
// Two blocks of a panel side by side while the panel's width holds both, one
// above the other when it does not, so that neither is squeezed below what its
// texts need.

#include <QWidget>

class QBoxLayout;

namespace sonalet::ui {

class SideBySide : public QWidget {
    Q_OBJECT
public:
    SideBySide(QWidget* first, QWidget* second, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width that holds both blocks in one row.
    int rowWidth() const;
    void arrange(int width);

    QWidget* first_;
    QWidget* second_;
    QBoxLayout* layout_;
};

}  // namespace sonalet::ui
