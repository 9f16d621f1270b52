#pragma once
// Widgets the event-log and report pages make alike: a read-only grid over a
// model, and date and time pickers.

#include <QAbstractItemView>
#include <QString>

class QAbstractItemModel;
class QDateEdit;
class QTableView;
class QTimeEdit;

// A grid over `model`: one selected cell or row, no editing, no row headers,
// rows of one fixed height (the view never measures them all) and the
// context-menu request handed to the page.
QTableView* makeGrid(const QString& name, QAbstractItemModel* model,
                     QAbstractItemView::SelectionBehavior selection);

// A date picker in the Russian short date format with a calendar.
QDateEdit* makeDatePicker(const QString& name);
// A time picker showing `format`.
QTimeEdit* makeTimePicker(const QString& name, const QString& format);
