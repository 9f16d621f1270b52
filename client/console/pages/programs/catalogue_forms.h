#pragma once
// The properties dialogs of the catalogue: "Свойства программы" (name, note, exclusive
// access) and "Свойства подрограммы" (name and note). Each edits a copy of a catalogue
// entry; the other fields go back unchanged.

#include <QDialog>

#include "records/prg_rec.h"

class QCheckBox;
class QLineEdit;

class CatalogueEntryForm : public QDialog {
    Q_OBJECT
public:
    // Shows `rec`; after "OK" it holds the name cut to 30 characters, the note cut to 50 and,
    // for a program, the exclusive-access flag. False when cancelled.
    bool Execute(TPrgRec& rec);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* noticeEdit() const { return notice_; }
    QCheckBox* exclusiveBox() const { return cbExclusive_; }

protected:
    CatalogueEntryForm(bool program, QWidget* parent);

private:
    void btnOKClick();

    bool program_;
    QLineEdit* name_;
    QLineEdit* notice_;
    QCheckBox* cbExclusive_ = nullptr;
};

class TformPrg : public CatalogueEntryForm {
    Q_OBJECT
public:
    explicit TformPrg(QWidget* parent = nullptr) : CatalogueEntryForm(true, parent) {}
};

class TformSubrtn : public CatalogueEntryForm {
    Q_OBJECT
public:
    explicit TformSubrtn(QWidget* parent = nullptr) : CatalogueEntryForm(false, parent) {}
};
