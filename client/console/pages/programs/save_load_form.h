#pragma once
// TformMySaveLoad: where the program editors save to and load from. The user picks the kind
// (programs or subroutines; a menu tree is always a program) and a name from the list, or
// types a new one when saving.

#include <QDialog>
#include <vector>

#include "records/prg_rec.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TformMySaveLoad : public QDialog {
    Q_OBJECT
public:
    explicit TformMySaveLoad(QWidget* parent = nullptr);

    // Shows the lists; after "OK" `isProgram` says whether "Программы" was checked and
    // `name` holds the chosen name, trimmed. False when cancelled: both stay as they were.
    bool Execute(bool save, bool tree, bool& isProgram, QString& name,
                 const std::vector<TPrgRec>& subroutines, const std::vector<TPrgRec>& programs);

    QRadioButton* rbtnPrograms() const { return rbtnPrograms_; }
    QRadioButton* rbtnSubroutines() const { return rbtnSubroutines_; }
    QListWidget* lbList() const { return lbList_; }
    QLineEdit* edName() const { return edName_; }
    QPushButton* btnOK() const { return btnOK_; }

private:
    void fillList(const QString& selected);
    void btnOKClick();

    QRadioButton* rbtnPrograms_;
    QRadioButton* rbtnSubroutines_;
    QListWidget* lbList_;
    QLabel* labName_;
    QLineEdit* edName_;
    QPushButton* btnOK_;
    bool save_ = true;
    std::vector<TPrgRec> programs_;
    std::vector<TPrgRec> subroutines_;
};
