#pragma once
// What the programs page's GUI tests share: a console logged in to the real service with
// the simulated recorder, the page opened, its user's data folder in a temporary folder,
// rows put into and read from the service's tables, and clicks on the view's tool bar.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "console_fixture.h"
#include "db/my_query.h"
#include "flowchart/ui/flowchart_editor.h"
#include "harness/service_sql.h"
#include "program_commands.h"
#include "program_list_sheet.h"
#include "programs_page.h"
#include "programs_test_support.h"
#include "save_load_form.h"

namespace programsgui {

class ProgramsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Imports go to the user's home folder, the console's files to its data folder:
        // here, a folder of the test's own.
        qputenv("HOME", data.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        ASSERT_TRUE(console.logIn());
        TMainForm& form = console.form();
        form.resize(1000, 700);
        // The offscreen platform leaves the closed login dialog the active window.
        form.windowHandle()->requestActivate();
        ASSERT_TRUE(guitest::waitUntil([&] { return QApplication::activeWindow() == &form; }));
        ASSERT_TRUE(guitest::openPage(form, QStringLiteral("Программы")));
        page = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
        ASSERT_NE(page, nullptr);
    }

    void exec(const QString& sql, const harness::Bind& bind = {}) {
        EXPECT_TRUE(harness::execSql(console.service(), sql, bind)) << sql.toStdString();
    }
    QStringList rows(const QString& sql, const harness::Bind& bind = {}) {
        bool ok = false;
        const QStringList out = harness::selectRows(console.service(), sql, bind, &ok);
        EXPECT_TRUE(ok) << sql.toStdString();
        return out;
    }
    static harness::Bind named(const QString& name) {
        return [name](TMyQuery& q) { q.ParamByName(QStringLiteral("prmStr")).SetValue(name); };
    }
    int addProgram(const QString& name, const QByteArray& commands = {}) {
        return harness::addProgramRow(console.service(), name, commands);
    }
    void addSubroutine(const QString& name) {
        exec(QStringLiteral("insert into subroutines (name, notice) values (:prmStr, '')"),
             named(name));
    }

    // The button of the view's tool bar called `name`, or the button of the action so called.
    QWidget* toolButton(const char* name) {
        QToolBar* bar = console.form().viewToolBar(TViewKind::Programs);
        if (!bar) {
            return nullptr;
        }
        if (auto* b = bar->findChild<QToolButton*>(QLatin1String(name))) {
            return b;
        }
        for (QAction* a : bar->actions()) {
            if (a->objectName() == QLatin1String(name)) {
                return bar->widgetForAction(a);
            }
        }
        return nullptr;
    }
    // A click on a button of the view's tool bar, as the user makes it.
    void clickTool(const char* name) {
        QWidget* b = toolButton(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(toolShown(name)) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The tool bar shows and hides its buttons when it lays itself out again.
    bool toolShown(const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* b = toolButton(name);
        return b && b->isVisible();
    }
    void showSheet(ProgramsPage::Sheet sheet) { page->sheets()->setCurrentIndex(sheet); }

    flowchart::ui::FlowchartEditor* editor() { return page->constructor(); }
    flowchart::Diagram& diagram() { return editor()->diagram(); }

    // The chooser answered: the kind, then a name typed (saving) or picked (loading).
    void choose(bool programs, const QString& name, const QString& screen = {}) {
        console.user().add(guitest::onDialog<TformMySaveLoad>([=](TformMySaveLoad* d) {
            (programs ? d->rbtnPrograms() : d->rbtnSubroutines())->click();
            if (d->edName()->isVisible()) {
                d->edName()->setText(name);
            } else {
                const auto items = d->lbList()->findItems(name, Qt::MatchExactly);
                if (!items.isEmpty()) {
                    d->lbList()->setCurrentItem(items.first());
                }
            }
            if (!screen.isEmpty()) {
                guitest::saveScreen(d, screen);
            }
            d->btnOK()->click();
        }));
    }

    // The file dialog titled `title` answered with `path`, typed into its name box as the
    // user does (the dialog leaves a name chosen in code out of that box while it has focus).
    void answerFileDialog(const char* title, const QString& path) {
        console.user().add(guitest::onDialog<QFileDialog>([title, path](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(title));
            const QFileInfo info(path);
            d->setDirectory(info.absolutePath());
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(info.fileName());
            static_cast<QDialog*>(d)->accept();
        }));
    }

    QTemporaryDir data;
    guitest::ConsoleFixture console;
    ProgramsPage* page = nullptr;
};

}  // namespace programsgui
