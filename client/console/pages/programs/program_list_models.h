#pragma once
// The models of the catalogue's two grids: programs (name, exclusive access, note) and
// subroutines (name, note), a row a catalogue entry in reply order.

#include "record_grid_model.h"
#include "records/prg_rec.h"

class PrgListModel : public RecordGridModel<TPrgRec> {
public:
    enum Column { Name, Exclusive, Notice, kColumnCount };
    explicit PrgListModel(QObject* parent = nullptr) : RecordGridModel(kColumnCount, parent) {}
    // The width a column has at least.
    static int columnWidth(int column);

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool freeText(int column) const override { return column != Exclusive; }
};

class SubrtnListModel : public RecordGridModel<TPrgRec> {
public:
    enum Column { Name, Notice, kColumnCount };
    explicit SubrtnListModel(QObject* parent = nullptr) : RecordGridModel(kColumnCount, parent) {}
    static int columnWidth(int column);

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool freeText(int) const override { return true; }
};
