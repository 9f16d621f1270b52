#pragma once
// The flowchart editor on its own, shown offscreen on a manual clock, with helpers that click
// its palette, blocks and connectors where the core's geometry puts them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "console_fixture.h"
#include "flowchart/block_catalogue.h"
#include "flowchart/layout.h"
#include "flowchart/ui/flowchart_canvas.h"
#include "flowchart/ui/flowchart_editor.h"
#include "program/opcode.h"
#include "time/clock.h"

namespace flowchart::ui::testing {

class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        guitest::ensureGuiApplication();
        Clock::install(&clock);
        EditorServices services;
        services.message = [this](const QString& text, int type) {
            messages << QStringLiteral("%1:%2").arg(type).arg(text);
        };
        services.status = [this](const QString& text) { status = text; };
        services.grid.activeLogins = [this] { return logins; };
        services.grid.chooseAudioFile = [this](const QString&) { return chosenFile; };
        editor = std::make_unique<FlowchartEditor>(std::move(services), store);
        editor->resize(900, 620);
        editor->show();
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    ~EditorTest() override {
        editor.reset();
        Clock::install(nullptr);
    }

    Diagram& d() { return editor->diagram(); }
    FlowchartCanvas* canvas() { return editor->canvas(); }

    // Shows the palette page of `tag` and clicks its button.
    void clickPalette(int tag) {
        const auto& pages = palettePages();
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            const auto& b = pages[i].buttons;
            if (std::find(b.begin(), b.end(), tag) != b.end()) {
                editor->palette()->setCurrentIndex(i);
                break;
            }
        }
        QToolButton* button = editor->paletteButton(tag);
        ASSERT_NE(button, nullptr) << tag;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The middle of a block or connector on the canvas, scrolled into view.
    QPoint blockPoint(int block, QPoint inside = {-1, -1}) {
        const QRect r = canvas()->blockRect(block);
        const QPoint at = inside.x() < 0 ? r.center() : r.topLeft() + inside;
        editor->scrollArea()->ensureVisible(at.x(), at.y(), 50, 50);
        return at;
    }
    QPoint linkPoint(int link) {
        const QRect r = canvas()->linkRect(link);
        editor->scrollArea()->ensureVisible(r.center().x(), r.center().y(), 50, 50);
        return r.center();
    }

    // The mouse moved over the canvas with no button held.
    void hover(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas(), &e);
    }

    void clickBlock(int block, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(canvas(), Qt::LeftButton, mods, blockPoint(block));
    }
    void clickLink(int link) { QTest::mouseClick(canvas(), Qt::LeftButton, {}, linkPoint(link)); }

    // Drops a palette type on a connector as the user does; returns the new block's index.
    int drop(int tag, int link) {
        const int before = d().blockCount();
        clickPalette(tag);
        clickLink(link);
        EXPECT_GT(d().blockCount(), before);
        return before;  // a new block takes the next index
    }

    // The connector entering the end block.
    int endLink() {
        for (int i = 0; i < d().blockCount(); ++i) {
            if (d().CmdArray[i].Opcode == opEnd) {
                return d().CmdArray[i].InLink;
            }
        }
        return -1;
    }

    QImage picture() { return canvas()->grab().toImage(); }

    undo::UndoStore store;
    ManualClock clock;
    QString chosenFile;                      // what the prompt file chooser gives back
    QStringList logins{"IVANOV", "PETROV"};  // the active users' logins
    QStringList messages;
    QString status;
    std::unique_ptr<FlowchartEditor> editor;
};

}  // namespace flowchart::ui::testing
