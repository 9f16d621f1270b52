#pragma once
// "Выбор программы": chooses the program linked to a channel, or none.

#include <QDialog>
#include <vector>

#include "records/prg_rec.h"

class QListWidget;
class QPushButton;

class TSetPrgForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetPrgForm(QWidget* parent = nullptr);

    // Lists "[-- нет --]" and the programs' names, selects `current` (or "[-- нет
    // --]" when no program has that name) and shows the dialog. After "OK",
    // `code` is the chosen program's code, -1 for none; returns whether OK was pressed.
    bool Execute(const std::vector<TPrgRec>& programs, const QString& current, int32_t& code);
    // Fills the list without showing the dialog.
    void load(const std::vector<TPrgRec>& programs, const QString& current);

    QListWidget* lbPrgList() const { return lbPrgList_; }

    static const QString kNone;

private:
    void btnOKClick();

    QListWidget* lbPrgList_;
    QPushButton* btnOK_;
    std::vector<TPrgRec> programs_;
};
