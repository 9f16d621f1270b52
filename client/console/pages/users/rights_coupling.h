#pragma once
// The rights of one role as the role dialog edits them. Rights come in groups
// named by the text up to and including the first ":"; a group's view right
// (its name holds "просмотр") goes with its edit rights (names holding
// "редактирование", but not "редактирование собственной"): adding an edit right
// adds the group's view right, removing the view right removes its edit rights.
// Rights are named, not numbered, in all of this: two rights of one name go together.

#include <QString>
#include <QStringList>
#include <vector>

#include "records/role_rights.h"

namespace rightsedit {

// The text up to and including the first ":"; empty when there is none.
QString groupPrefix(const QString& name);
bool isViewRight(const QString& name);
bool isEditRight(const QString& name);

// Checks each right of `rights` that some item of `roleRights` names.
void markGranted(std::vector<TRightRec>& rights, const std::vector<TRoleRightRec>& roleRights);

// "Добавить": checks the rights named, with the view rights of the groups of the edit rights among
// them.
void add(std::vector<TRightRec>& rights, const QStringList& names);
// "Убрать": unchecks the rights named, with the edit rights of the groups of the view rights among
// them.
void remove(std::vector<TRightRec>& rights, const QStringList& names);
// "Добавить все", "Убрать все".
void setAll(std::vector<TRightRec>& rights, bool checked);

// The names of the checked (or unchecked) rights, in list order.
QStringList names(const std::vector<TRightRec>& rights, bool checked);

// "OK": each right of `rights` is checked when its name is among `selected`.
void applySelection(std::vector<TRightRec>& rights, const QStringList& selected);

}  // namespace rightsedit
