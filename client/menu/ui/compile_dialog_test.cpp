// The compile dialog on scripted steps: which rows it shows, what it returns, and when it
// closes itself.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "compile_dialog.h"
#include "console_fixture.h"

namespace menu::ui::testing {

namespace {

// Decodes the UTF-8 literals of the expected captions and marks.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The rows of the dialog's list as "caption|result".
QStringList rowsOf(const TformCompile& dialog) {
    QStringList out;
    for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = dialog.list()->topLevelItem(i);
        out << row->text(0) + "|" + row->text(1);
    }
    return out;
}

struct Case {
    const char* name;
    // Steps after the failing one are never started, so the expected rows stop at it; in "not
    // compiled" there are no check or store rows.
    int failingStep;  // -1: every step succeeds
    bool autoClose;
    int result;
    QStringList rows;
};

}  // namespace

TEST(CompileDialog, ResultCodesAndRows) {
    guitest::ensureGuiApplication();
    const QString save = u("Сохранить дерево меню в БД");
    const QString compile = u("Скомпилировать дерево меню");
    const QString check = u("Проверить алгоритм на ошибки");
    const QString store = u("Сохранить алгоритм в БД");
    const QString ok = QStringLiteral("|OK");
    const QString failed = u("|Ошибка!");
    const Case cases[] = {
        {"all done, closes itself",
         -1,
         true,
         crDone,
         {save + ok, compile + ok, check + ok, store + ok}},
        {"all done, stays open",
         -1,
         false,
         crDone,
         {save + ok, compile + ok, check + ok, store + ok}},
        {"tree not saved", 0, true, crTreeNotSaved, {save + failed}},
        {"not compiled", 1, true, crNotCompiled, {save + ok, compile + failed}},
        {"check fails, stays open",
         2,
         true,
         crCheckFailed,
         {save + ok, compile + ok, check + failed}},
        {"not stored",
         3,
         false,
         crNotStored,
         {save + ok, compile + ok, check + ok, store + failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> codes;
        // step(i) gives a step that succeeds unless i is the failing step; it captures c by
        // reference, which stays valid for the whole iteration.
        auto step = [&](int i) { return [&, i] { return i != c.failingStep; }; };
        TformCompile dialog([&](int32_t code) {
            codes.push_back(code);
            return compileSteps(step(0), step(1), step(2), step(3));
        });
        dialog.autoClose()->setChecked(c.autoClose);
        bool closedByUser = false;
        // A dialog that does not close itself is closed with "Закрыть" once its steps ended.
        guitest::ModalUser user;
        user.add([&](QWidget* w) {
            // The simulated user acts only once the list has the expected number of rows and the
            // last row no longer ends in "...", meaning the steps have ended; returning false
            // keeps it waiting.
            if (w != &dialog || rowsOf(dialog).size() != c.rows.size() ||
                rowsOf(dialog).constLast().endsWith(QStringLiteral("..."))) {
                return false;
            }
            // Only these two cases save screenshots of the dialog.
            if (c.name == std::string("check fails, stays open")) {
                guitest::saveScreen(&dialog, QStringLiteral("menu_compile_dialog_check_failed"));
            } else if (c.name == std::string("all done, stays open")) {
                guitest::saveScreen(&dialog, QStringLiteral("menu_compile_dialog_done"));
            }
            closedByUser = true;
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(dialog.Execute(u("Приветствие"), 12), c.result);
        // The code given to Execute reaches the Steps callback exactly once.
        EXPECT_EQ(codes, std::vector<int>{12});
        EXPECT_EQ(rowsOf(dialog), c.rows);
        EXPECT_EQ(dialog.windowTitle(), u("Программа \"Приветствие\""));
        // The user has to close the dialog in every case but a crDone with auto-close; "check
        // fails, stays open" ticks auto-close and still waits, because only crDone closes the
        // dialog.
        EXPECT_EQ(closedByUser, !(c.result == crDone && c.autoClose));
    }
}

TEST(CompileDialog, NothingShownWithoutANameOrACode) {
    guitest::ensureGuiApplication();
    int runs = 0;
    TformCompile dialog([&](int32_t) {
        ++runs;
        return std::vector<CompileStep>{};
    });
    // Neither a blank name nor a negative code shows the dialog, and runs staying 0 proves the
    // Steps callback was never called.
    EXPECT_EQ(dialog.Execute(QStringLiteral("  "), 3), crNoProgram);
    EXPECT_EQ(dialog.Execute(u("Программа"), -1), crNoProgram);
    EXPECT_EQ(runs, 0);
}

TEST(CompileDialog, ClosedWhileAStepRunsIsClosed) {
    guitest::ensureGuiApplication();
    TformCompile* shown = nullptr;
    TformCompile dialog([&](int32_t) {
        return compileSteps(
            [&] {
                // The user closes the dialog while the tree is being saved.
                shown->reject();
                return true;
            },
            [] { return true; }, [] { return true; }, [] { return true; });
    });
    shown = &dialog;
    EXPECT_EQ(dialog.Execute(u("Программа"), 1), crClosed);
}

}  // namespace menu::ui::testing
