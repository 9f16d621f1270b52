#pragma once
// TformFiltrer, "Фильтр журнала событий": the period, the message types and
// the channels of an event-log query. Made once and reused: the pickers, their
// tick boxes and the chosen types keep their state from one showing to the next.

#include <QDialog>
#include <QStringList>
#include <optional>

#include "event_filter.h"

class QCheckBox;
class QDateEdit;
class QListWidget;
class QTimeEdit;

class TformFiltrer : public QDialog {
    Q_OBJECT
public:
    explicit TformFiltrer(QWidget* parent = nullptr);

    // Shows the dialog for the channels' hard names, in order. "ОК" gives the
    // filter; "Отмена" gives nothing and the caller's query stays as it was.
    std::optional<EventFilter> Execute(const QStringList& channels);

    // The pickers and lists, for the page's tests.
    QDateEdit* dateAfter() const { return dateAfter_; }
    QTimeEdit* timeAfter() const { return timeAfter_; }
    QDateEdit* dateBefore() const { return dateBefore_; }
    QTimeEdit* timeBefore() const { return timeBefore_; }
    QCheckBox* dateAfterOn() const { return dateAfterOn_; }
    QCheckBox* timeAfterOn() const { return timeAfterOn_; }
    QCheckBox* dateBeforeOn() const { return dateBeforeOn_; }
    QCheckBox* timeBeforeOn() const { return timeBeforeOn_; }
    QListWidget* lbTypeMsg() const { return lbTypeMsg_; }
    QListWidget* lbChannels() const { return lbChannels_; }

    // Fills the dialog for `channels` as Execute does, without showing it.
    void prepare(const QStringList& channels);
    // The filter the dialog's values make.
    EventFilter values() const;

private:
    bool first_ = true;
    QDateEdit* dateAfter_;
    QTimeEdit* timeAfter_;
    QDateEdit* dateBefore_;
    QTimeEdit* timeBefore_;
    QCheckBox* dateAfterOn_;
    QCheckBox* timeAfterOn_;
    QCheckBox* dateBeforeOn_;
    QCheckBox* timeBeforeOn_;
    QListWidget* lbTypeMsg_;
    QListWidget* lbChannels_;
};
