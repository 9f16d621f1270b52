#pragma once
// The grid of a list page: whole rows, numbered in the vertical header, even
// rows tinted, columns at least as wide as given. Enter, Insert and Delete and
// a double click on a row are handed to the page; a right click on a row
// selects it and opens the page's pop-up menu when it offers one.

#include <QTableView>
#include <functional>

class QMenu;

class PageGrid : public QTableView {
    Q_OBJECT
public:
    explicit PageGrid(QWidget* parent = nullptr);

    // Sizes the columns to their titles and contents.
    void fitColumns();
    // The pop-up of a right click on a row; `offered` says whether it is given now.
    void setPopup(QMenu* menu, std::function<bool()> offered);
    // The current row, or -1.
    int currentRow() const;
    // Makes `row` current, within the rows there are.
    void selectRow(int row);

signals:
    void enterPressed();
    void insertPressed();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* popup_ = nullptr;
    std::function<bool()> offered_;
};
