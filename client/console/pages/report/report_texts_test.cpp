// The report's texts and plain values: kind names, cell and point labels, the
// checks of "Изменить", request 51, the chart's window and ticks, and the
// text export with its totals.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "report_export.h"
#include "report_filter.h"
#include "report_kinds.h"
#include "report_labels.h"
#include "report_marks.h"
#include "report_request.h"
#include "text/cp1251.h"

namespace {

using report::ReportPeriod;

// A day number for 2 March 2026, where one whole day is 1.0. at() adds the time of day as a
// fraction of 1440 minutes, so at(13, 44) is kDay + 824 / 1440.
const double kDay = tdt::fromDate(QDate(2026, 3, 2));
double at(int h, int m) {
    return kDay + (h * 60 + m) / 1440.0;
}

// Each kind is a single bit from 1 up to 2048. A value with two bits (3) or past the last bit
// (4096) has no name, an unknown name gives bit 0, and kindIndex is the bit's position (512 gives
// 9) or -1 when the value is not a single bit.
TEST(ReportKinds, TwelveKindsByBit) {
    EXPECT_EQ(report::ReportEventName(1), "Входящие звонки");
    EXPECT_EQ(report::ReportEventName(8), "Автосекретарь взял трубку");
    EXPECT_EQ(report::ReportEventName(2048), "Событие пользователя");
    EXPECT_EQ(report::ReportEventName(3), "");
    EXPECT_EQ(report::ReportEventName(4096), "");
    EXPECT_EQ(report::ReportEventBit("Исходящие звонки"), 1024);
    EXPECT_EQ(report::ReportEventBit("нет такого"), 0);
    EXPECT_EQ(report::kindIndex(512), 9);
    EXPECT_EQ(report::kindIndex(0), -1);
    EXPECT_EQ(report::kindIndex(6), -1);
    for (int bit : {16, 32, 512, 2048}) {
        EXPECT_TRUE(report::isMultiValue(bit)) << bit;
    }
    EXPECT_FALSE(report::isMultiValue(8));
}

// Cells of 60 minutes inside one day, daily cells, and 90-minute cells over two days. Together
// they cover the three formats: time only, date only, and date with time.
TEST(ReportLabels, CellsAndPointsAndCellLength) {
    const ReportPeriod sameDay{at(0, 0), at(12, 0), 60};
    const ReportPeriod days{kDay, kDay + 7, 1440};
    const ReportPeriod twoDays{at(0, 0), at(0, 0) + 2, 90};
    // Cell 13 of 60 minutes is 13:00 on kDay. A cell label carries the date and the seconds even
    // when the period lies within one day.
    EXPECT_EQ(report::cellLabel(sameDay, 13), "02.03.2026 13:00:00");
    EXPECT_EQ(report::cellLabel(days, 2), "04.03.2026");
    EXPECT_EQ(report::pointLabel(sameDay, 9), "9:00:00");
    EXPECT_EQ(report::pointLabel(days, 2), "04.03.2026");
    // 17 cells of 90 minutes are 1530 minutes, 25.5 hours from midnight, so the point falls at
    // 1:30 on the next day.
    EXPECT_EQ(report::pointLabel(twoDays, 17), "03.03.2026 1:30:00");
    EXPECT_EQ(report::axisFormat(sameDay), "H:mm:ss");
    EXPECT_EQ(report::axisFormat(days), "dd.MM.yyyy");
    EXPECT_EQ(report::axisFormat(twoDays), "dd.MM.yyyy H:mm:ss");

    struct Case {
        int cell;
        const char* text;
    };
    // Whole days are written in "сут.", whole hours in "час.", and anything else in minutes. 90 is
    // not a whole number of hours, so it stays "90 мин.", and 1500 is 25 whole hours but not whole
    // days, so it is "25 час.".
    for (const Case& c : {Case{25, "25 мин."}, Case{90, "90 мин."}, Case{120, "2 час."},
                          Case{1500, "25 час."}, Case{2880, "2 сут."}, Case{1440, "1 сут."}}) {
        EXPECT_EQ(report::cellLengthText(c.cell), QString::fromUtf8(c.text)) << c.cell;
    }
}

TEST(ReportFilter, ChangeIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        ReportPeriod p;
        int event;
        const char* message;
    };
    // An event of -1 counts as none chosen, while 0 passes. Thirty days of 1-minute cells (43200
    // cells) and a zero-length cell both get the same message.
    const Case cases[] = {
        {"usable", {at(0, 0), at(1, 0), 60}, 0, ""},
        {"end before begin",
         {at(1, 0), at(0, 0), 60},
         0,
         "Дата начала периода должны быть меньше конца!"},
        {"begin equals end",
         {at(1, 0), at(1, 0), 60},
         0,
         "Дата начала периода должны быть меньше конца!"},
        {"too many cells",
         {at(0, 0), at(0, 0) + 30, 1},
         0,
         "Слишком большой период или очень маленький отрезок времени!"},
        {"zero cell",
         {at(0, 0), at(1, 0), 0},
         0,
         "Слишком большой период или очень маленький отрезок времени!"},
        {"no event", {at(0, 0), at(1, 0), 60}, -1, "Не выбрано событие!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::checkReportChange(c.p, c.event), QString::fromUtf8(c.message)) << c.what;
    }
}

// The pickers show the hour ("Часы") or the hour and minutes ("Минуты"): the moment is
// what they show, the parts they hold unseen count for nothing.
TEST(ReportFilter, PickersGiveTheMomentTheyShow) {
    const QDate d(2026, 3, 2);
    const QTime t(13, 44, 40);
    // The unit decides what is dropped. Minutes drops the seconds, Hours drops the minutes as
    // well, and Days keeps only the date.
    EXPECT_NEAR(report::pickedMoment(d, t, report::CellUnit::Minutes), at(13, 44), 1e-9);
    EXPECT_NEAR(report::pickedMoment(d, t, report::CellUnit::Hours), at(13, 0), 1e-9);
    EXPECT_NEAR(report::pickedMoment(d, t, report::CellUnit::Days), at(0, 0), 1e-9);
    // The time is truncated, not rounded: 23:59:59 with hourly pickers gives 23:00 on the same
    // day, not midnight of the next.
    EXPECT_NEAR(report::pickedMoment(d, QTime(23, 59, 59), report::CellUnit::Hours), at(23, 0),
                1e-9)
        << "the day shown";
    EXPECT_EQ(report::cellMinutes(3, report::CellUnit::Hours), 180);
    EXPECT_EQ(report::cellMinutes(2, report::CellUnit::Days), 2880);
    // unitOf takes the largest unit that divides the cell length and stepOf gives the count of
    // that unit. 2880 is 2 days, 180 is 3 hours, and 25 only fits in minutes.
    EXPECT_EQ(report::unitOf(2880), report::CellUnit::Days);
    EXPECT_EQ(report::stepOf(2880), 2);
    EXPECT_EQ(report::unitOf(180), report::CellUnit::Hours);
    EXPECT_EQ(report::stepOf(180), 3);
    EXPECT_EQ(report::unitOf(25), report::CellUnit::Minutes);
    EXPECT_EQ(report::stepOf(25), 25);
}

// The layout as the test reads it: a 4-byte length equal to the whole size at 0, the byte 1 at 4,
// the 4-byte code 51 at 5, the begin and end moments as doubles at 26 and 34, then 21 at 42 and a
// zero at 43.
TEST(ReportRequests, ChannelsRequestIsFixedWithMask21) {
    const QByteArray m = report::channelsRequest(at(0, 0), at(12, 0));
    ASSERT_EQ(m.size(), 277);
    int32_t len = 0, code = 0;
    double begin = 0, end = 0;
    std::memcpy(&len, m.constData(), 4);
    std::memcpy(&code, m.constData() + 5, 4);
    std::memcpy(&begin, m.constData() + 26, 8);
    std::memcpy(&end, m.constData() + 34, 8);
    EXPECT_EQ(len, 277);
    EXPECT_EQ(m[4], 1);
    EXPECT_EQ(code, 51);
    EXPECT_EQ(begin, at(0, 0));
    EXPECT_EQ(end, at(12, 0));
    EXPECT_EQ(m[42], 21);
    EXPECT_EQ(m[43], 0);

    // A hard name holds at most 36 characters: the rows request is always 277 bytes.
    const QByteArray rows = report::rowsRequest({at(0, 0), at(1, 0), 60}, QString(36, 'X'));
    EXPECT_EQ(rows.size(), 277);
    EXPECT_EQ(rows[42], 21);
    // The name starts at byte 47 and ends with a zero byte. With 36 characters it fills bytes 47
    // to 83, and the message is still 277 bytes.
    EXPECT_EQ(rows.mid(47, 37), QByteArray(36, 'X') + QByteArray(1, '\0'));
    // With the flag set, the second name follows in brackets. Without it only the channel is
    // shown, here with the second name empty.
    EXPECT_EQ(report::channelDisplayName("CH1", "Приемная", true), "CH1 (Приемная)");
    EXPECT_EQ(report::channelDisplayName("CH1", "", false), "CH1");
}

TEST(ReportChartWindow, WindowIsLengthCells) {
    const ReportPeriod p{at(0, 0), at(12, 0), 60};
    // The window runs from the start of cell 3 to the end of cell 6, which with hourly cells is
    // 3:00 to 7:00.
    const auto [min, max] = report::viewWindow(p, 3, 4);
    EXPECT_NEAR(min, at(3, 0), 1e-9);
    EXPECT_NEAR(max, at(7, 0), 1e-9) << "length cells";
    // The whole report in view ends with it, a shorter last cell shown whole.
    const auto [from, to] = report::viewWindow(p, 0, report::cellCount(p));
    EXPECT_NEAR(from, at(0, 0), 1e-9);
    EXPECT_NEAR(to, at(12, 0), 1e-9);
    // The period ends at 11:20, so its last cell is only 20 minutes long, yet the window still
    // ends at 12:00, the end of a full cell.
    const ReportPeriod ragged{at(0, 0), at(11, 20), 60};
    EXPECT_NEAR(report::viewWindow(ragged, 0, report::cellCount(ragged)).second, at(12, 0), 1e-9);
    // One cell: half a cell of room on either side for the labels of its ends.
    const auto [before, after] = report::viewWindow(p, 10, 1);
    EXPECT_NEAR(before, at(9, 30), 1e-9);
    EXPECT_NEAR(after, at(11, 30), 1e-9);
    // The window is narrowed by 15 minutes at each end, to 9:45 to 11:15. The ticks are still the
    // two boundaries of cell 10, at 10:00 and 11:00.
    EXPECT_EQ(report::tickCells(p, before + 0.25 / 24, after - 0.25 / 24, 5),
              (std::vector<int>{10, 11}));
}

// Whatever the number of cells in view and the room for labels, every tick is
// a cell's start inside the window, evenly spaced, within the room, and the
// first boundary of the window is among them when the step allows.
TEST(ReportChartWindow, TicksFallOnCellBoundariesForAnyCellCount) {
    struct Cell {
        int minutes;
        const char* name;
    };
    for (const Cell cell : {Cell{15, "15 min"}, Cell{60, "hour"}, Cell{1440, "day"}}) {
        // 40 cells of each length, enough room for a window of up to 31 cells starting as late as
        // cell 7.
        const ReportPeriod p{at(0, 0), at(0, 0) + 40.0 * cell.minutes / 1440, cell.minutes};
        for (int cells = 1; cells <= 31; ++cells) {
            for (int room : {1, 2, 3, 5, 8, 10, 40}) {
                for (int first : {0, 1, 7}) {
                    SCOPED_TRACE(std::string(cell.name) + ", " + std::to_string(cells) +
                                 " cells from " + std::to_string(first) + ", room " +
                                 std::to_string(room));
                    const auto [min, max] = report::viewWindow(p, first, cells);
                    const std::vector<int> ticks = report::tickCells(p, min, max, room);
                    ASSERT_FALSE(ticks.empty());
                    EXPECT_LE(static_cast<int>(ticks.size()), std::max(room, 1));
                    // With a single tick the step is 0, and std::max turns it into 1 so the modulo
                    // check below passes for any cell.
                    const int step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0;
                    for (size_t k = 0; k < ticks.size(); ++k) {
                        EXPECT_GE(ticks[k], first);
                        EXPECT_LE(ticks[k], first + cells);
                        EXPECT_EQ(ticks[k] % std::max(step, 1), 0) << "counted from the begin";
                        if (k > 0) {
                            EXPECT_EQ(ticks[k] - ticks[k - 1], step) << "evenly spaced";
                        }
                    }
                    // When the room exceeds the cell count, no step larger than one cell is
                    // needed, so each of the cells + 1 boundaries gets a tick.
                    if (room > cells) {
                        EXPECT_EQ(static_cast<int>(ticks.size()), cells + 1) << "every boundary";
                    }
                }
            }
        }
    }
}

// The hourly axis reads whole hours: 14 h is labelled 14:00, never 7:45 or 15:30.
TEST(ReportChartWindow, HourlyTicksReadWholeHours) {
    const ReportPeriod p{at(0, 0), at(23, 59), 60};
    const auto [min, max] = report::viewWindow(p, 0, 24);
    const std::vector<int> ticks = report::tickCells(p, min, max, 7);
    // 25 boundaries and room for 7 labels give a step of 4 hours, which fits exactly 7 ticks from
    // 0 to 24.
    EXPECT_EQ(ticks, (std::vector<int>{0, 4, 8, 12, 16, 20, 24}));
    for (int i : ticks) {
        EXPECT_TRUE(report::pointLabel(p, i).endsWith(":00:00"))
            << report::pointLabel(p, i).toStdString();
    }
    // Panned half a cell: the labels stay on the boundaries inside the window.
    const double half = 0.5 / 24;
    // The window now runs from 0:30 to 24:30, so boundary 0 falls outside and is dropped while 24
    // stays, and the step stays 4.
    EXPECT_EQ(report::tickCells(p, min + half, max + half, 7),
              (std::vector<int>{4, 8, 12, 16, 20, 24}));
    // A window of days across a month's end names each tick's own day.
    const ReportPeriod days{tdt::fromDate(QDate(2026, 11, 28)), tdt::fromDate(QDate(2026, 12, 20)),
                            1440};
    // Cells of one day from 28 November. The 17-cell window crosses 1 December at cell 3, so a
    // label built by adding minutes within one month would go wrong there.
    const auto [dmin, dmax] = report::viewWindow(days, 0, 17);
    for (int i : report::tickCells(days, dmin, dmax, 6)) {
        EXPECT_EQ(report::pointLabel(days, i),
                  QDate(2026, 11, 28).addDays(i).toString("dd.MM.yyyy"));
    }
}

// A count is written whole inside the plot, wherever its point lies.
TEST(ReportChartMarks, FiguresStayWholeInsideThePlot) {
    const QRectF plot(100, 50, 600, 400);
    const QSizeF text(20, 14);
    // The text is 20 by 14 and the plot spans x 100 to 700 and y 50 to 450. In the middle the box
    // is centred on x (400 - 10 = 390) and its bottom sits 4 points above the point (300 - 4 - 14
    // = 282). Near an edge it is moved back inside: 90 becomes 100, 690 becomes 680 (700 - 20),
    // and a top of 32 becomes 50.
    const struct {
        const char* where;
        QPointF at;
        QRectF box;
    } cases[] = {
        {"in the middle: centred above its point", {400, 300}, {390, 282, 20, 14}},
        {"on the left edge: pushed right", {100, 300}, {100, 282, 20, 14}},
        {"on the right edge: pushed left", {700, 300}, {680, 282, 20, 14}},
        {"at the top: pushed down", {400, 50}, {390, 50, 20, 14}},
        {"in the top left corner", {100, 52}, {100, 50, 20, 14}},
    };
    for (const auto& c : cases) {
        const QRectF box = report::markBox(c.at, text, plot);
        EXPECT_EQ(box, c.box) << c.where;
        EXPECT_TRUE(plot.contains(box)) << c.where;
    }
}

TEST(ReportExport, HeaderCellsAndTotals) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.csv");
    // An hour cut into 25-minute cells gives three cells starting at 9:00, 9:25 and 9:50, so each
    // series has three counts, the last cell being only 10 minutes long.
    ReportExportData data{{at(9, 0), at(10, 0), 25}, "CH1", 16, {}};
    // Three series of kind 16. An empty name is written as "- нет значения-", and the column
    // separator "|" inside a name turns into "¦" so the columns stay apart.
    data.series = {{16, "101", {1, 0, 2}}, {16, "", {0, 3, 0}}, {16, "a|b", {4, 0, 0}}};
    TextExport out(path);
    ASSERT_TRUE(out.open());
    writeReportExport(out, data, QDateTime(QDate(2026, 3, 2), QTime(18, 5, 7)));
    // The file is read only after commit succeeds, so the test sees what commit left on disk.
    ASSERT_TRUE(out.commit());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is in code page 1251 with CRLF line endings. Each cell is a row and each series a
    // column, and the "Всего:" row sums the columns: 1 + 0 + 2 = 3, 0 + 3 + 0 = 3, and 4.
    const QString text = cp1251::decode(f.readAll());
    EXPECT_EQ(text,
              "                    Отчет о произошедших событиях\r\n"
              "\r\n"
              "Параметры отчета:\r\n"
              " - рассматриваемый период: c 02.03.2026 9:00:00 по 02.03.2026 10:00:00\r\n"
              " - отрезок времени: 25 мин.\r\n"
              " - имя канала: CH1\r\n"
              " - событие: Вызванные отделы\r\n"
              "Время создания отчета: 02.03.2026 18:05:07\r\n"
              "\r\n"
              "Время|101|- нет значения-|a¦b|\r\n"
              "02.03.2026 9:00:00|1|0|4|\r\n"
              "02.03.2026 9:25:00|0|3|0|\r\n"
              "02.03.2026 9:50:00|2|0|0|\r\n"
              "Всего:|3|3|4|\r\n");

    // A simple kind titles its one column "Количество".
    TextExport again(path);
    ASSERT_TRUE(again.open());
    // Kind 1 with one series and one hourly cell. The check uses contains, so only the table part
    // of the file is compared.
    writeReportExport(again, {{at(9, 0), at(10, 0), 60}, "CH1", 1, {{1, "", {5}}}},
                      QDateTime(QDate(2026, 3, 2), QTime(18, 5, 7)));
    ASSERT_TRUE(again.commit());
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QString simple = cp1251::decode(g.readAll());
    EXPECT_TRUE(simple.contains("Время|Количество|\r\n02.03.2026 9:00:00|5|\r\nВсего:|5|\r\n"))
        << simple.toStdString();
}

}  // namespace
