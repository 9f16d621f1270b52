#pragma once
// The checks of the programs page's dialogs, as plain functions of what they show: each
// gives the message that keeps the dialog open, or an empty text.

#include <QString>

#include "records/prg_rec.h"

namespace dialogchecks {

// TformMySaveLoad's "OK": a name (trimmed) must be given; a name to save under must fit
// the catalogue's 30 characters and Windows-1251; a load needs an item of the list.
QString saveLoadProblem(bool save, bool programs, const QString& name, bool itemSelected);

// TformPrg's and TformSubrtn's "OK": the name (trimmed) must not be empty.
QString propertiesProblem(bool program, const QString& name);

// What the properties dialogs store: the name cut to 30 characters, the note to 50; the
// other fields as they were.
TPrgRec applyProperties(TPrgRec rec, const QString& name, const QString& notice, bool isExclusive);

}  // namespace dialogchecks
