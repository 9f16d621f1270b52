// "Отчеты" on the real service with the events of real calls: the channels of
// the period, the counts of a kind per hour as a table, a line and bars, the
// view window, printing to PDF, the export, and refused changes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeView>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <cmath>

#include "call_seed_test_util.h"
#include "console_fixture.h"
#include "report_cells.h"
#include "report_chart.h"
#include "report_marks.h"
#include "report_page.h"
#include "widgets/column_drag_test_util.h"
#include "widgets/layout_check_test_util.h"

namespace {

// A desktop's screen, on which the window the cases resize to 1000x700 fits.
const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1280, 800);
    return guitest::ensureGuiApplication();
}();

struct ReportPageTest : ::testing::Test {
    guitest::ConsoleFixture console;
    calltest::CallSeeder seeder{console.service()};
    QTemporaryDir dir;
    double day0 = 0;  // midnight before the first call

    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        ASSERT_TRUE(seeder.call("CH1", "84951234567"));
        ASSERT_TRUE(seeder.call("CH1", "84957654321"));
        // Two days in hours from the calls' day (the calls may straddle midnight),
        // incoming calls, no channel chosen yet.
        day0 = std::floor(seeder.rows("CH1").front().dateTime);
        console.form().reportSettings() = {day0, day0 + 2, 60, 1, QString()};
        console.form().resize(1000, 700);
    }

    ReportPage& page() { return *dynamic_cast<ReportPage*>(console.form().page(TaskPage::Report)); }
    template <typename W>
    W* child(const char* name) {
        W* w = page().findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    void openFromTree() { ASSERT_TRUE(console.clickTreeNode("Отчеты")); }
    // Chooses a kind in the list as the user does.
    void chooseKind(int index) {
        auto* cb = child<QComboBox>("cbEvent");
        cb->setCurrentIndex(index);
        emit cb->activated(index);
    }
    void click(const char* radio) { child<QRadioButton>(radio)->click(); }
    QAction* toolButton(const QString& text) {
        for (QAction* a : console.form().viewToolBar(TViewKind::Report)->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
    // The cell (hour of the two days) of this channel's call rows of a kind; a
    // call in the first minute of an hour belongs to the hour before.
    std::vector<int> hoursOf(int32_t type, int32_t code) {
        std::vector<int> hours;
        for (const TEventRec& r : seeder.rows("CH1")) {
            if (r.msgType == type && r.msgCode == code) {
                hours.push_back(report::cellOf({day0, day0 + 2, 60}, r.dateTime));
            }
        }
        return hours;
    }
    // The cell of the call (its off-hook row) in which each of the channel's rows of a kind
    // came: a department dialled at 23:00 of a call answered at 22:59 counts in the 22nd hour.
    std::vector<int> callHoursOf(int32_t type, int32_t code) {
        std::vector<int> hours;
        int call = -1;
        for (const TEventRec& r : seeder.rows("CH1")) {
            if (r.msgType == 3 && r.msgCode == 0x8010) {
                call = report::cellOf({day0, day0 + 2, 60}, r.dateTime);
            }
            if (r.msgType == type && r.msgCode == code) {
                hours.push_back(call);
            }
        }
        return hours;
    }
    std::vector<int32_t> expectedCounts(const std::vector<int>& hours) {
        std::vector<int32_t> counts(48, 0);
        for (int h : hours) {
            ++counts[h];
        }
        return counts;
    }
};

TEST_F(ReportPageTest, CountsOfRealCallsAsTableLineAndBars) {
    // A channel list without CH1, as for a user who may not see the channel page.
    console.form().Channels().clear();
    openFromTree();
    ASSERT_TRUE(console.form().isPanelVisible(TaskPage::Report));
    EXPECT_EQ(child<QLabel>("labFilterChannel")->text(),
              "В указанном периоде использовались каналы");
    auto* channel = child<QComboBox>("cbFilterChannel");
    ASSERT_EQ(channel->count(), 1);
    EXPECT_EQ(channel->currentText(), "CH1");
    EXPECT_EQ(console.form().reportSettings().channelName, "CH1")
        << "a channel missing from the channel list still counts";

    // Incoming calls: each in the hour it rang.
    const auto incoming = hoursOf(5, 1);
    ASSERT_EQ(incoming.size(), 2u);
    ASSERT_EQ(page().series().size(), 1u);
    EXPECT_EQ(page().series()[0].key, 1);
    EXPECT_EQ(page().series()[0].counts, expectedCounts(incoming));

    // Answered by the attendant: both calls went on hook without the operator.
    chooseKind(3);
    ASSERT_EQ(page().series().size(), 1u);
    EXPECT_EQ(page().series()[0].key, 8);
    EXPECT_EQ(page().series()[0].counts, expectedCounts(hoursOf(3, 0x8010)));

    // Departments called: one series per number, in the call's hour.
    chooseKind(4);
    auto* value = child<QComboBox>("cbValue");
    EXPECT_TRUE(value->isEnabled());
    ASSERT_EQ(value->count(), 1);
    EXPECT_EQ(value->currentText(), "101");
    EXPECT_EQ(page().series()[0].counts, expectedCounts(callHoursOf(5, 4)));
    EXPECT_EQ(page().chart()->chart()->title(), "График \"Вызванные отделы, 101\"");

    // Once the channel page has the list, channels show their user names; the
    // choice stays with the hard name.
    ASSERT_TRUE(console.clickTreeNode("Список каналов"));
    ASSERT_FALSE(console.form().Channels().empty());
    openFromTree();
    EXPECT_TRUE(channel->currentText().startsWith("CH1 (")) << channel->currentText().toStdString();
    EXPECT_EQ(console.form().reportSettings().channelName, "CH1");

    click("rbBar");
    child<QCheckBox>("cbMarks")->click();
    EXPECT_TRUE(page().chart()->isVisible());
    EXPECT_TRUE(toolButton("Печать отчета")->isVisible());
    guitest::saveScreen(&console.form(), "report_bar_chart");

    // The view window: five cells from the third.
    child<QSpinBox>("edViewLen")->setValue(5);
    child<QSlider>("TrackStart")->setValue(3);
    EXPECT_EQ(child<QSpinBox>("edStartSample")->value(), 3);
    QCategoryAxis* x = page().chart()->axisX();
    EXPECT_EQ(x->min(), tdt::readingMs(day0 + 3 / 24.0));
    EXPECT_EQ(x->max(), tdt::readingMs(day0 + 8 / 24.0));
    // Every label stands at a whole hour, the start of a cell.
    ASSERT_FALSE(x->categoriesLabels().isEmpty());
    for (const QString& label : x->categoriesLabels()) {
        const qint64 ms = static_cast<qint64>(x->endValue(label));
        EXPECT_EQ(ms % 3600000, tdt::readingMs(day0) % 3600000) << label.toStdString();
        EXPECT_EQ(label, tdt::dateTimeText(tdt::fromReadingMs(ms)));
    }
    child<QSlider>("TrackStart")->setValue(0);
    child<QSpinBox>("edViewLen")->setValue(48);

    click("rbLine");
    guitest::pump(50);
    guitest::saveScreen(&console.form(), "report_line_chart");

    // Printed through the printer dialog, to a PDF file.
    const QString pdf = dir.filePath("report.pdf");
    page().printer().setOutputFormat(QPrinter::PdfFormat);
    page().printer().setOutputFileName(pdf);
    bool dialogShown = false;
    console.user().add([&](QWidget* w) {
        auto* dlg = qobject_cast<QPrintDialog*>(w);
        if (dlg) {
            dialogShown = true;
            dlg->accept();
        }
        return dlg != nullptr;
    });
    toolButton("Печать отчета")->trigger();
    EXPECT_TRUE(dialogShown);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    EXPECT_GT(printed.size(), 5000);

    click("rbTable");
    QTableView* grid = page().grid();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(page().chart()->isVisible());
    EXPECT_FALSE(toolButton("Печать отчета")->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 48);
    ASSERT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Время");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "101");
    EXPECT_EQ(grid->model()->index(5, 0).data().toString(),
              tdt::toDateTime(day0).toString("dd.MM.yyyy") + " 5:00:00");
    guitest::pump(50);
    guitest::saveScreen(&console.form(), "report_table");

    // The export: the report's parameters, a line per hour and the totals.
    console.user().answerFileDialog(dir.filePath("report"));
    toolButton("Сохранить отчет")->trigger();
    QFile f(dir.filePath("report.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = cp1251::decode(f.readAll()).split("\r\n");
    EXPECT_EQ(lines.mid(3, 4),
              (QStringList{" - рассматриваемый период: c " + tdt::dateTimeText(day0) + " по " +
                               tdt::dateTimeText(day0 + 2),
                           " - отрезок времени: 1 час.", " - имя канала: CH1",
                           " - событие: Вызванные отделы"}));
    EXPECT_EQ(lines[9], "Время|101|");
    EXPECT_EQ(lines[10 + 48], "Всего:|2|");

    // A value no series has: neither table nor chart, and the status bar says why.
    value->addItem("999");
    value->setCurrentIndex(1);
    emit value->activated(1);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(page().chart()->isVisible());
    EXPECT_EQ(console.form().statusText(), "Указанные события не зафиксированы.");
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

// What the window shows of a widget: the picture the screen holds, as the last repaints
// left it (a widget's grab() paints it anew, whatever the screen shows).
QImage onScreen(QWidget* w) {
    QWidget* top = w->window();
    const QPixmap whole = top->screen()->grabWindow(top->winId());
    return whole.copy(QRect(w->mapTo(top, QPoint()), w->size())).toImage();
}

// The dark pixels inside the plot: the values' figures; the axes, grid, line and bars
// are lighter or coloured.
int figurePixels(const QImage& chart, const QRectF& plot) {
    int n = 0;
    for (int y = static_cast<int>(plot.top()); y < static_cast<int>(plot.bottom()); ++y) {
        for (int x = static_cast<int>(plot.left()); x < static_cast<int>(plot.right()); ++x) {
            const QColor c = chart.pixelColor(x, y);
            n += c.red() < 80 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    }
    return n;
}

// A channel's "device (name)" takes 75 characters, and a value may be as long: each list takes
// the width its group leaves, and the page asks no more width for such an item than for a
// short one; the list opens as wide as the item.
TEST_F(ReportPageTest, ALongItemOfAListNeverWidensThePage) {
    openFromTree();
    ASSERT_TRUE(widgets::testing::settle(&console.form()));
    const int least = page().minimumSizeHint().width();
    const QString item = QStringLiteral(
        "Velmor Sim WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMZ9 "
        "(БУХГАЛТЕРИЯ И КАССА, ВТОРОЙ ЭТАЖ)");
    for (const char* name : {"cbFilterChannel", "cbValue"}) {
        auto* box = child<QComboBox>(name);
        box->addItem(item);
        box->setCurrentIndex(box->count() - 1);
        ASSERT_TRUE(widgets::testing::settle(&console.form()));
        EXPECT_EQ(page().minimumSizeHint().width(), least) << name;
        ASSERT_LT(least, box->sizeHint().width()) << name << ": the item is not long";
    }
    // In a window narrower than the items, where the page scrolls, each box is as wide as
    // its group leaves it.
    console.form().resize(400, console.form().height());
    ASSERT_TRUE(widgets::testing::settle(&console.form()));
    for (const char* name : {"cbFilterChannel", "cbValue"}) {
        auto* box = child<QComboBox>(name);
        EXPECT_LT(box->width(), box->sizeHint().width()) << name;
        EXPECT_LE(box->mapTo(&page(), QPoint(box->width(), 0)).x(), page().width()) << name;
    }
}

TEST_F(ReportPageTest, ValuesComeAndGoOnTheScreenAsTheBoxIsTicked) {
    openFromTree();
    ReportChart* chart = page().chart();
    auto* marks = child<QCheckBox>("cbMarks");
    for (const char* view : {"rbLine", "rbBar"}) {
        SCOPED_TRACE(view);
        click(view);
        const QRectF plot = chart->chart()->plotArea();
        const auto shown = [&] { return figurePixels(onScreen(chart), plot); };
        ASSERT_TRUE(guitest::waitUntil([&] { return shown() == 0; }));
        marks->click();
        const int drawn = figurePixels(chart->grab().toImage(), plot);
        ASSERT_GT(drawn, 0) << "the values are drawn at all";
        EXPECT_TRUE(guitest::waitUntil([&] { return shown() == drawn; }))
            << shown() << " of " << drawn << " figure pixels on the screen";
        if (view == std::string("rbLine")) {
            QDir().mkpath(QStringLiteral(SCREENS_DIR));
            onScreen(chart).save(QStringLiteral(SCREENS_DIR "/report_line_values.png"));
        }
        marks->click();
        EXPECT_TRUE(guitest::waitUntil([&] { return shown() == 0; }))
            << shown() << " figure pixels left on the screen";
    }
}

// The hours typed into "С" and "По" are the report's period, whatever minutes the pickers
// held unseen (the stored end is the moment the console started); the table's rows and the
// chart's axis cover that period and nothing past it.
TEST_F(ReportPageTest, TheHoursTypedAreThePeriodOfTableAndChart) {
    const double now = day0 + (14 * 60 + 37) / 1440.0 + 12 / 86400.0;
    console.form().reportSettings() = {day0 + (9 * 60 + 40) / 1440.0, now, 60, 1, QString()};
    openFromTree();
    ASSERT_TRUE(child<QRadioButton>("rbtnFilterHours")->isChecked());
    QApplication::setActiveWindow(&console.form());
    const auto typeHour = [](QTimeEdit* edit, const char* hour) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, hour);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    const auto hours = [&](double h) { return day0 + h / 24; };
    QCategoryAxis* x = page().chart()->axisX();
    const auto axisAt = [](double t) { return double(tdt::readingMs(t)); };
    struct Case {
        const char* begin;
        const char* end;
        double from, to;  // hours of the calls' day
    };
    for (const Case& c : {Case{"10", "11", 10, 11}, Case{"9", "12", 9, 12}}) {
        SCOPED_TRACE(std::string(c.begin) + "-" + c.end);
        typeHour(child<QTimeEdit>("timeFilterBegin"), c.begin);
        typeHour(child<QTimeEdit>("timeFilterEnd"), c.end);
        child<QPushButton>("btnFilterChange")->click();
        guitest::pump(50);
        const ReportSettings& r = console.form().reportSettings();
        EXPECT_NEAR(r.dateBegin, hours(c.from), 1e-9);
        EXPECT_NEAR(r.dateEnd, hours(c.to), 1e-9);
        const int cells = static_cast<int>(c.to - c.from);
        EXPECT_EQ(page().cellCount(), cells);
        EXPECT_EQ(child<QSpinBox>("edViewLen")->value(), cells);
        // The chart ends where the report does; a single hour stands in the middle with
        // room for the labels of its start and end.
        const double room = cells == 1 ? 0.5 : 0;
        EXPECT_EQ(x->min(), axisAt(hours(c.from - room)));
        EXPECT_EQ(x->max(), axisAt(hours(c.to + room)));
        ASSERT_FALSE(x->categoriesLabels().isEmpty());
        for (const QString& label : x->categoriesLabels()) {
            EXPECT_GE(x->endValue(label), axisAt(hours(c.from))) << label.toStdString();
            EXPECT_LE(x->endValue(label), axisAt(hours(c.to))) << label.toStdString();
        }
        if (cells == 1) {
            EXPECT_EQ(x->categoriesLabels(), (QStringList{"10:00:00", "11:00:00"}));
            guitest::saveScreen(&console.form(), "report_one_hour");
        }
        click("rbTable");
        ASSERT_EQ(page().grid()->model()->rowCount(), cells);
        EXPECT_EQ(page().grid()->model()->index(cells - 1, 0).data().toString(),
                  tdt::dateTimeText(hours(c.to - 1)));
        click("rbLine");
    }
}

// A column of the table the user widens keeps his width through a changed period
// ("Изменить") and a reload of the report.
TEST_F(ReportPageTest, AWidenedColumnOfTheTableKeepsItsWidth) {
    openFromTree();
    click("rbTable");
    QTableView* grid = page().grid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Время");
    const int widened = grid->columnWidth(0) + 80;
    widgets::testing::dragColumnBorder(*grid, 0, 80);
    ASSERT_TRUE(widgets::testing::settle(&console.form()));
    ASSERT_EQ(grid->columnWidth(0), widened);
    child<QPushButton>("btnFilterChange")->click();
    ASSERT_TRUE(widgets::testing::settle(&console.form()));
    EXPECT_EQ(grid->columnWidth(0), widened) << "after \"Изменить\"";
    toolButton("Обновить")->trigger();
    ASSERT_TRUE(widgets::testing::settle(&console.form()));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->columnWidth(0), widened) << "after a reload";
    guitest::saveScreen(&console.form(), "report_table_widened");
}

// The save dialog is Russian to its file list: a folder's "Тип" is "Папка".
TEST_F(ReportPageTest, TheSaveDialogNamesAFoldersType) {
    openFromTree();
    ASSERT_TRUE(QDir(dir.path()).mkdir("Отчеты за март"));
    QString header;
    QString type;
    console.user().add([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            return false;
        }
        dlg->setDirectory(dir.path());
        dlg->setViewMode(QFileDialog::Detail);
        auto* files = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QAbstractItemModel* m = files ? files->model() : nullptr;
        const QModelIndex folder = m ? m->index(0, 0, files->rootIndex()) : QModelIndex();
        if (!folder.isValid()) {
            return false;  // still reading the folder: looked at again a moment later
        }
        header = m->headerData(2, Qt::Horizontal).toString();
        type = folder.siblingAtColumn(2).data().toString();
        guitest::saveScreen(dlg, "report_save_dialog");
        dlg->reject();
        return true;
    });
    toolButton("Сохранить отчет")->trigger();
    EXPECT_EQ(header, "Тип");
    EXPECT_EQ(type, "Папка");
}

TEST_F(ReportPageTest, AxisLabelsFollowAChangedPeriodAndStandApart) {
    // The page opens on the first half of the calls' day, labelled by the time alone.
    console.form().reportSettings() = {day0, day0 + 0.5, 60, 1, QString()};
    openFromTree();
    QCategoryAxis* x = page().chart()->axisX();
    ASSERT_FALSE(x->categoriesLabels().isEmpty());
    EXPECT_FALSE(x->categoriesLabels().front().contains('.'))
        << x->categoriesLabels().front().toStdString();

    // Changed to a day and a half: the labels are those of the new period, far
    // enough apart to be read, from the window's start to its end.
    child<QDateEdit>("dateFilterEnd")->setDate(tdt::toDateTime(day0 + 1).date());
    child<QTimeEdit>("timeFilterEnd")->setTime(QTime(12, 0));
    child<QPushButton>("btnFilterChange")->click();
    guitest::pump(50);
    ASSERT_EQ(child<QSpinBox>("edViewLen")->value(), 36);
    guitest::saveScreen(&console.form(), "report_changed_period");
    QChart* chart = page().chart()->chart();
    const QFontMetrics fm(x->labelsFont());
    const QStringList labels = x->categoriesLabels();
    ASSERT_GE(labels.size(), 3) << labels.join('|').toStdString();
    std::vector<qreal> at;
    for (const QString& label : labels) {
        const qint64 ms = static_cast<qint64>(x->endValue(label));
        EXPECT_EQ(label, tdt::dateTimeText(tdt::fromReadingMs(ms)));
        at.push_back(chart->mapToPosition(QPointF(static_cast<qreal>(ms), 0)).x());
    }
    const QRectF plot = chart->plotArea();
    for (size_t i = 0; i < at.size(); ++i) {
        const std::string label = labels[static_cast<int>(i)].toStdString();
        const qreal half = fm.horizontalAdvance(labels[static_cast<int>(i)]) / 2.0;
        EXPECT_GE(at[i] - half, plot.left()) << label << " is whole inside the plot";
        EXPECT_LE(at[i] + half, plot.right()) << label << " is whole inside the plot";
        if (i > 0) {
            EXPECT_GE(at[i] - at[i - 1], 2 * half) << label << " overlaps the one before";
        }
    }
    // Labels from the window's start to its end: no room for one more at either end.
    const qreal step = at[1] - at[0];
    const qreal half = fm.horizontalAdvance(labels.front()) / 2.0;
    EXPECT_LT(at.front() - step - half, plot.left()) << "the window's start is labelled";
    EXPECT_GT(at.back() + step + half, plot.right()) << "labels run to the window's end";
}

// The vertical axis' title stands on as many lines as the plot's height needs, each
// whole, and the chart keeps room for the two the page's plot needs at its usual sizes.
TEST_F(ReportPageTest, VerticalTitleWrapsAtWordsAndShortensOnlyAWordLongerThanThePlot) {
    const QFontMetricsF fm(QApplication::font());
    const QString title = "Количество событий";
    const qreal whole = fm.horizontalAdvance(title);
    const qreal first = fm.horizontalAdvance("Количество");
    EXPECT_EQ(report::titleLines(title, fm, whole), QStringList{title});
    EXPECT_EQ(report::titleLines(title, fm, whole - 1), (QStringList{"Количество", "событий"}));
    EXPECT_EQ(report::titleLines(title, fm, first), (QStringList{"Количество", "событий"}));
    const QStringList cut = report::titleLines(title, fm, first - 1);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[0].endsWith(QChar(0x2026))) << cut[0].toStdString();
    EXPECT_LE(fm.horizontalAdvance(cut[0]), first - 1);
}

TEST_F(ReportPageTest, VerticalTitleIsWholeAtTheUsualSizes) {
    openFromTree();
    for (const QSize size : {QSize(840, 665), QSize(1000, 700), QSize(1280, 800)}) {
        console.form().resize(size);
        guitest::pump(50);
        const QStringList lines = page().chart()->yTitleLines();
        EXPECT_LE(lines.size(), 2) << size.width();
        EXPECT_EQ(lines.join(' '), "Количество событий") << size.width();
    }
}

TEST_F(ReportPageTest, RefusedChangesAndAPeriodWithoutChannels) {
    openFromTree();
    const ReportSettings before = console.form().reportSettings();
    const QDate day = QDate::currentDate();
    struct Case {
        const char* what;
        QDate begin, end;
        int step;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"begin after end", day.addDays(1), day, 1, "rbtnFilterHours",
         "Дата начала периода должны быть меньше конца!"},
        {"too many cells", day.addDays(-30), day, 1, "rbtnFilterMin",
         "Слишком большой период или очень маленький отрезок времени!"},
    };
    for (const Case& c : cases) {
        console.user().clearBoxes();
        click(c.unit);
        child<QDateEdit>("dateFilterBegin")->setDate(c.begin);
        child<QTimeEdit>("timeFilterBegin")->setTime(QTime(0, 0));
        child<QDateEdit>("dateFilterEnd")->setDate(c.end);
        child<QTimeEdit>("timeFilterEnd")->setTime(QTime(0, 0));
        child<QSpinBox>("edFilterStep")->setValue(c.step);
        child<QPushButton>("btnFilterChange")->click();
        EXPECT_EQ(console.user().boxes(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_EQ(console.form().reportSettings().dateBegin, before.dateBegin) << c.what;
    }

    // A period without events: no channels to choose, one series of zeros.
    console.user().clearBoxes();
    click("rbtnFilterDays");
    child<QDateEdit>("dateFilterBegin")->setDate(QDate(2020, 1, 1));
    child<QDateEdit>("dateFilterEnd")->setDate(QDate(2020, 1, 8));
    child<QSpinBox>("edFilterStep")->setValue(1);
    child<QPushButton>("btnFilterChange")->click();
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    EXPECT_EQ(child<QLabel>("labFilterChannel")->text(),
              "В указанном периоде каналы не использовались");
    EXPECT_FALSE(child<QComboBox>("cbFilterChannel")->isEnabled());
    const ReportSettings& r = console.form().reportSettings();
    EXPECT_EQ(r.channelName, "");
    EXPECT_EQ(r.timeCell, 1440);
    EXPECT_EQ(r.dateBegin, tdt::fromDate(QDate(2020, 1, 1)));
    ASSERT_EQ(page().series().size(), 1u);
    EXPECT_EQ(page().series()[0].counts, std::vector<int32_t>(7, 0));
    click("rbTable");
    EXPECT_EQ(page().grid()->model()->index(2, 0).data().toString(), "03.01.2020");
}

}  // namespace
