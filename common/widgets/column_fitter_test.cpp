// A grid kept fitted to its view on the real widgets, offscreen: rows that came while it
// was hidden are measured as it is shown again, a column the user widens keeps its width
// and leaves the others whole, and a shortened cell gives its whole text, and only it, as
// a tool tip.

#include "widgets/column_fitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include "widgets/column_drag_test_util.h"
#include "widgets/layout_check_test_util.h"
#include "widgets/shown_text_test_util.h"
#include "widgets/wrapping_header.h"

namespace {

using widgets::testing::cutCells;
using widgets::testing::settle;

// A grid of a code and a name, the name free text, in a window 500 px wide.
class FittedGrid : public ::testing::Test {
protected:
    FittedGrid() : font_(12), model_(2, 3) {
        model_.setHorizontalHeaderLabels(
            {QStringLiteral("Код"), QStringLiteral("Имя"), QStringLiteral("Канал")});
        setRow(0, QStringLiteral("17"), QStringLiteral("Иванов"));
        setRow(1, QStringLiteral("18"), QStringLiteral("Петров"));
        grid_.setModel(&model_);
        widgets::useWrappingHeader(grid_);
        grid_.resize(500, 300);
        grid_.show();
        fit();
    }

    void setRow(int row, const QString& code, const QString& name) {
        model_.setItem(row, 0, new QStandardItem(code));
        model_.setItem(row, 1, new QStandardItem(name));
        model_.setItem(row, 2, new QStandardItem(QStringLiteral("CH1")));
    }

    // What a page does with new rows.
    void fit() {
        widgets::keepColumnsInView(grid_, {60, 150, 80}, {1});
        ASSERT_TRUE(settle(&grid_));
    }

    widgets::testing::DesktopFont font_;
    QStandardItemModel model_;
    QTableView grid_;
};

TEST_F(FittedGrid, RowsThatCameWhileItWasHiddenAreMeasuredAsItIsShown) {
    grid_.hide();
    setRow(0, QStringLiteral("9876543210987654321"), QStringLiteral("Иванов"));
    fit();
    grid_.show();  // at the size it had: its view is not resized
    ASSERT_TRUE(settle(&grid_));
    EXPECT_EQ(cutCells(&grid_), std::vector<QString>{});
}

TEST_F(FittedGrid, AColumnTheUserWidensKeepsItsWidth) {
    const int widened = grid_.columnWidth(1) + 90;
    widgets::testing::dragColumnBorder(grid_, 1, 90);
    ASSERT_TRUE(settle(&grid_));
    ASSERT_EQ(grid_.columnWidth(1), widened);

    // New rows, a narrower and a wider view: the width stays the user's.
    setRow(1, QStringLiteral("19"), QStringLiteral("Константинопольская-Щербакова"));
    fit();
    EXPECT_EQ(grid_.columnWidth(1), widened);
    for (const int width : {380, 700}) {
        grid_.resize(width, 300);
        ASSERT_TRUE(settle(&grid_));
        EXPECT_EQ(grid_.columnWidth(1), widened) << width;
    }
    // The other columns are fitted still.
    EXPECT_GE(grid_.columnWidth(0), widgets::dataWidth(grid_, 0));
}

// A page whose grid gains a column (the report's table of one more series) or loses one.
TEST_F(FittedGrid, AColumnTheUserWidensKeepsItsWidthWhenColumnsComeAndGo) {
    const int widened = grid_.columnWidth(1) + 90;
    widgets::testing::dragColumnBorder(grid_, 1, 90);
    ASSERT_TRUE(settle(&grid_));
    ASSERT_EQ(grid_.columnWidth(1), widened);
    for (const int columns : {4, 3, 2, 3}) {
        model_.setColumnCount(columns);
        widgets::keepColumnsInView(grid_, std::vector<int>(columns, 60), {1});
        ASSERT_TRUE(settle(&grid_));
        EXPECT_EQ(grid_.columnWidth(1), widened) << columns << " columns";
    }
}

TEST_F(FittedGrid, AColumnWidenedByHandLeavesTheOthersWholeAndTheGridScrolls) {
    setRow(1, QStringLiteral("19"), QStringLiteral("Константинопольская-Щербакова"));
    fit();
    grid_.resize(380, 300);
    ASSERT_TRUE(settle(&grid_));
    ASSERT_FALSE(cutCells(&grid_).empty()) << "the name is shortened to begin with";
    widgets::testing::dragColumnBorder(grid_, 0, 100);
    ASSERT_TRUE(settle(&grid_));
    EXPECT_EQ(cutCells(&grid_), std::vector<QString>{});
    EXPECT_GT(grid_.horizontalScrollBar()->maximum(), 0);
}

TEST_F(FittedGrid, AShortenedCellAloneGivesItsWholeTextAsAToolTip) {
    const QString name =
        QStringLiteral("Константинопольская-Щербакова") + widgets::testing::kMarkupNames[0];
    setRow(1, QStringLiteral("19"), name);
    fit();
    grid_.resize(300, 300);
    ASSERT_TRUE(settle(&grid_));
    ASSERT_EQ(cutCells(&grid_), std::vector<QString>{QStringLiteral("row 1, column \"Имя\" \"") +
                                                     name + QStringLiteral("\"")});
    EXPECT_EQ(widgets::testing::unreadableCells(&grid_), std::vector<QString>{});
    EXPECT_EQ(widgets::testing::detail::toolTipOf(&grid_, model_.index(1, 1)), name);
    EXPECT_EQ(widgets::testing::detail::toolTipOf(&grid_, model_.index(0, 1)), QString());
}

// A text wider than the screen goes on to more lines in its tool tip: no part of it is cut
// at the screen's edge.
TEST_F(FittedGrid, AShortenedCellsToolTipWiderThanTheScreenLiesOnIt) {
    const QString name = QStringLiteral("Константинопольская ") + QString(100, QChar(u'Ж'));
    setRow(1, QStringLiteral("19"), name);
    fit();
    ASSERT_GT(grid_.fontMetrics().horizontalAdvance(name), grid_.screen()->geometry().width());
    ASSERT_FALSE(cutCells(&grid_).empty());
    EXPECT_EQ(widgets::testing::unreadableCells(&grid_), std::vector<QString>{});
}

}  // namespace
