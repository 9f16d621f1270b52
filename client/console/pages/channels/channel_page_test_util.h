#pragma once
// What the channel page's GUI tests share: a console logged in to the real
// service with the simulated recorder, the page, programs in the service's
// table, and the user's clicks on rows, tool-bar buttons and dialogs.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "channel_list_page.h"
#include "console_fixture.h"
#include "db/my_query.h"
#include "harness/service_sql.h"
#include "host/secretary_service.h"
#include "plan_panel.h"
#include "program/opcode.h"
#include "set_prg_form.h"
#include "sim/simulated_recorder.h"
#include "testing/channel_rig.h"

namespace channelpagetest {

class ChannelPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        page = dynamic_cast<ChannelListPage*>(console.form().page(TaskPage::ChannelList));
        ASSERT_NE(page, nullptr);
        console.service().call([this](SecretaryService& s) { sim = s.simulatedRecorder(); });
        ASSERT_NE(sim, nullptr);
        ASSERT_TRUE(guitest::waitUntil([this] { return page->model().shownCount() == 4; }));
        console.form().resize(900, 700);
    }

    // Runs a statement on the service's database.
    void exec(const QString& sql, const harness::Bind& bind = {}) {
        EXPECT_TRUE(harness::execSql(console.service(), sql, bind)) << sql.toStdString();
    }

    // A compiled program that waits for a ring; returns its code.
    int addProgram(const QString& name) {
        return harness::addProgramRow(console.service(), name,
                                      buildProgram({{opBegin, {}}, {opWaitRing, {"1"}}}));
    }

    QTableView* grid() { return page->gridChannels(); }

    // The data row that shows the channel with this hard name, or -1.
    int rowOf(const QString& hard) {
        for (int r = 0; r < page->model().shownCount(); ++r) {
            if (page->Channels()[page->GridRowToChannel(r)].channelhardname == hard) {
                return r;
            }
        }
        return -1;
    }
    QString cell(int row, int column) {
        return page->model().data(page->model().index(row, column)).toString();
    }

    // A click on a cell of a grid, as the user makes it.
    static void clickCell(QTableView* view, int row, int column) {
        const QRect r = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickRow(const QString& hard) {
        const int row = rowOf(hard);
        ASSERT_GE(row, 0) << hard.toStdString();
        clickCell(grid(), row, ChannelTableModel::colHardName);
    }
    // A click on a button of the page's tool bar.
    void clickTool(const char* name) {
        auto* b = console.form().findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The next program chooser picks `name` ("[-- нет --]" for none) and presses OK;
    // what it listed and preselected is kept.
    void chooseProgram(const QString& name, QStringList* listed = nullptr,
                       QString* preselected = nullptr) {
        console.user().add([=](QWidget* w) {
            auto* d = qobject_cast<TSetPrgForm*>(w);
            if (!d) {
                return false;
            }
            QListWidget* list = d->lbPrgList();
            if (listed) {
                listed->clear();
                for (int i = 0; i < list->count(); ++i) {
                    *listed << list->item(i)->text();
                }
            }
            if (preselected) {
                *preselected = list->currentItem() ? list->currentItem()->text() : QString();
            }
            const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
            if (!items.isEmpty()) {
                list->setCurrentItem(items.first());
            }
            d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return true;
        });
    }

    guitest::ConsoleFixture console;
    ChannelListPage* page = nullptr;
    sim::SimulatedRecorder* sim = nullptr;
};

}  // namespace channelpagetest
