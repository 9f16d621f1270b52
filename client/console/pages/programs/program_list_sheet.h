#pragma once
// The sheet "Список" of the programs page: the catalogue in two tabs, "Программы" and
// "Подпрограммы", each a grid of the service's entries, where the user changes an entry's
// name, note and (for a program) exclusive access, or deletes it.

#include <QWidget>
#include <functional>

#include "program_list_models.h"

class PageHost;
class ProgramStorage;
class QMenu;
class QTabWidget;
class QTableView;
class TformPrg;
class TformSubrtn;

class ProgramListSheet : public QWidget {
    Q_OBJECT
public:
    // `refresh` is the page's opener, run after a change and by "Обновить список".
    ProgramListSheet(PageHost& host, ProgramStorage& storage, std::function<void()> refresh,
                     QWidget* parent = nullptr);

    // Shows the lists last asked for; the grids keep their current rows where they can.
    void showLists();
    // The grid of the tab shown.
    QTableView* visibleGrid() const;
    bool programsShown() const;

    // "Свойства" and "Удалить" of the entry in the current row of the tab shown.
    void propertiesClick();
    void deleteClick();

    QTabWidget* pcLists() const { return pcLists_; }
    QTableView* gridPrograms() const { return gridPrograms_; }
    QTableView* gridSubrtn() const { return gridSubrtn_; }
    const PrgListModel& programsModel() const { return programs_; }
    const SubrtnListModel& subroutinesModel() const { return subroutines_; }
    TformPrg* prgForm() const { return formPrg_; }
    TformSubrtn* subrtnForm() const { return formSubrtn_; }

signals:
    // The user switched between the two tabs.
    void tabChanged();
    // The service took a change of an entry (`before` as it was, `after` as it is now).
    void entryChanged(bool program, const TPrgRec& before, const TPrgRec& after);
    // The service deleted an entry.
    void entryDeleted(bool program, const TPrgRec& rec);

private:
    QMenu* popup(const QString& objectName);
    const TPrgRec* currentEntry() const;

    PageHost& host_;
    ProgramStorage& storage_;
    std::function<void()> refresh_;
    PrgListModel programs_;
    SubrtnListModel subroutines_;
    QTabWidget* pcLists_;
    QTableView* gridPrograms_;
    QTableView* gridSubrtn_;
    TformPrg* formPrg_;
    TformSubrtn* formSubrtn_;
};
