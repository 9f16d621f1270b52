// Dialogs on a 1280x800 screen, offscreen: one larger than the screen lies inside it and
// scrolls its contents, its OK and Cancel in view below them; one that fits is left as it is.

#include "widgets/scroll_inside.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/layout_check_test_util.h"
#include "widgets/on_screen.h"

namespace {

using widgets::testing::settle;
using widgets::testing::shownPart;

const bool appMade = widgets::testing::ensureTestApplication();

struct Case {
    const char* what;
    QSize contents;  // the least size of what the dialog shows
    bool scrolls;
};

TEST(DialogOnScreen, ALargerDialogScrollsItsContentsAboveItsButtonsInsideTheScreen) {
    const Case cases[] = {
        {"fits", {400, 300}, false},
        {"wider than the screen", {1500, 300}, true},
        {"taller than the screen", {400, 900}, true},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* block = new QWidget;
        block->setMinimumSize(c.contents);
        layout->addWidget(block);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = new QPushButton(QStringLiteral("OK"));
        auto* cancel = new QPushButton(QStringLiteral("Отмена"));
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        // As the console's dialogs are: as large as their contents, no larger or smaller.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        dialog.show();
        widgets::keepOnScreen(&dialog);
        ASSERT_TRUE(settle(&dialog)) << c.what;

        EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << c.what;
        auto* area = dialog.findChild<QScrollArea*>();
        EXPECT_EQ(area != nullptr, c.scrolls) << c.what;
        // What is shown is never squeezed: it scrolls.
        EXPECT_GE(block->width(), c.contents.width()) << c.what;
        EXPECT_GE(block->height(), c.contents.height()) << c.what;
        for (const QPushButton* b : {ok, cancel}) {
            EXPECT_TRUE(b->isVisible()) << c.what;
            EXPECT_EQ(shownPart(b), QRect(b->mapTo(&dialog, QPoint()), b->size()))
                << c.what << ": " << b->text().toStdString() << " scrolled out of view";
        }
        if (area) {
            EXPECT_FALSE(area->isAncestorOf(ok)) << c.what;
            const bool across = c.contents.width() > screen.width();
            EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0, across) << c.what;
            EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, !across) << c.what;
        }
    }
}

}  // namespace
