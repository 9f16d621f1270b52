// The layout checks' own waiting: a window that comes to rest is reported settled, one
// whose layout keeps moving is not, so that a case never looks at a passing moment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/layout_check_test_util.h"

namespace {

const bool appMade = widgets::testing::ensureTestApplication();

// A window whose block changes its width whenever the events run, as a layout that
// undoes another's work does.
class Restless : public QWidget {
public:
    Restless() {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(block_);
        layout->addStretch();
        connect(&timer_, &QTimer::timeout, this,
                [this] { block_->setFixedWidth(block_->width() == 100 ? 120 : 100); });
        timer_.start(0);
    }

private:
    QWidget* block_ = new QWidget;
    QTimer timer_;
};

TEST(Settle, ReportsWhetherTheLayoutsCameToRest) {
    QWidget still;
    auto* layout = new QVBoxLayout(&still);
    layout->addWidget(new QLabel(QStringLiteral("Список каналов")));
    still.show();
    EXPECT_TRUE(widgets::testing::settle(&still));

    Restless restless;
    restless.show();
    EXPECT_FALSE(widgets::testing::settle(&restless));
}

}  // namespace
