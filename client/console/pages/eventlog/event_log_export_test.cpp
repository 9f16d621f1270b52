// The event log's grid texts and its export: the header states the query the
// rows came from, every row is one "|"-separated line.

#include "event_log_export.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "event_log_model.h"
#include "text/cp1251.h"

namespace {

// Dates are tdt day numbers, so a fraction of a day is a time of day: kDay + 0.375 is 9:00:00,
// kDay + 0.5 is 12:00:00, and adding 1 / 86400.0 adds one second.
const double kDay = tdt::fromDate(QDate(2026, 3, 2));
const QDateTime kNow(QDate(2026, 3, 2), QTime(18, 5, 7));

// Writes one export through TextExport into a temporary folder, commits it and reads the file back
// as CP1251 text. The file is read before the folder goes away at return. A failed step is
// reported, but the text is still returned.
QString exported(const EventLogQuery& query, const std::vector<TEventRec>& recs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    TextExport out(path);
    EXPECT_TRUE(out.open());
    writeEventLogExport(out, query, EventRows::of(recs), kNow);
    EXPECT_TRUE(out.commit());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return cp1251::decode(f.readAll());
}

TEST(EventLogExport, HeaderStatesTheQueryAndRowsFollow) {
    // The mask 0x15 yields three type lines. The filter chose CH1 and CH2, so CH3, offered but not
    // chosen, stays out of the header. The period 0.375 to 0.75 of the day prints as 9:00:00 to
    // 18:00:00.
    EventLogQuery q{{kDay + 0.375, kDay + 0.75, 0x15, {"CH1", "CH2"}}, {"CH1", "CH2", "CH3"}};
    const std::vector<TEventRec> recs{
        {7, kDay + 0.5, 5, 4, "101", "CH1", 12, "02.03.2026 12:00:00"},
        {8, kDay + 0.5 + 1 / 86400.0, 3, 32784, "Снята трубка | линия", "CH2", 0, ""},
        {9, kDay + 0.6, 9, 1, "", "CH2", 0, ""},
        {10, kDay + 0.7, 5, 0, "x", "CH1", 3, ""},
    };
    // Each row shows one cell rule: type 5 with code 4 gives the kind's name, type 5 with code 0
    // an empty code, and the unknown type 9 "неизвестный тип". A "|" inside a message becomes "¦",
    // and every line, the titles included, ends in "|" and CRLF.
    EXPECT_EQ(exported(q, recs),
              "                    Журнал событий\r\n"
              "\r\n"
              "Параметры журнала:\r\n"
              " - рассматриваемый период: c 02.03.2026 9:00:00 по 02.03.2026 18:00:00\r\n"
              " - типы событий и сообщений:\r\n"
              "   - сообщение от потока\r\n"
              "   - сообщение устройства\r\n"
              "   - зафиксированное событие\r\n"
              " - каналы:\r\n"
              "   - CH1\r\n"
              "   - CH2\r\n"
              "Время создания отчета: 02.03.2026 18:05:07\r\n"
              "\r\n"
              "ID|Дата и время|Тип сообщения|Код сообщения|Сообщение|Время устройства|Канал|"
              "Команда алгоритма|\r\n"
              "7|02.03.2026 12:00:00|зафиксированное событие|Вызванные отделы|101|"
              "02.03.2026 12:00:00|CH1|12|\r\n"
              "8|02.03.2026 12:00:01|сообщение устройства|32784|Снята трубка ¦ линия||CH2|0|\r\n"
              "9|02.03.2026 14:24:00|неизвестный тип|1|||CH2|0|\r\n"
              "10|02.03.2026 16:48:00|зафиксированное событие||x||CH1|3|\r\n");
}

// A zero period, a zero mask and no chosen channels give the whole period, all five types and
// every offered channel.
TEST(EventLogExport, EmptyMaskAndNoChannelsListEverything) {
    const EventLogQuery q{{0, 0, 0, {}}, {"CH1", "CH2"}};
    const QString text = exported(q, {});
    EXPECT_TRUE(text.contains(" - рассматриваемый период: все время наблюдения\r\n"));
    EXPECT_TRUE(
        text.contains("   - сообщение от потока\r\n   - команда алгоритма\r\n"
                      "   - сообщение устройства\r\n   - сообщение службы\r\n"
                      "   - зафиксированное событие\r\n"));
    EXPECT_TRUE(text.contains(" - каналы:\r\n   - CH1\r\n   - CH2\r\nВремя создания"));
}

TEST(EventLogExport, PeriodLineForEachOpenEnd) {
    struct Case {
        double from, to;
        const char* line;
    };
    // Both ends: a Latin "c"; the start alone: a Cyrillic "с".
    const Case cases[] = {
        {kDay, kDay + 1, " - рассматриваемый период: c 02.03.2026 0:00:00 по 03.03.2026 0:00:00"},
        {kDay, 0, " - рассматриваемый период: с 02.03.2026 0:00:00"},
        {0, kDay + 1, " - рассматриваемый период: по 03.03.2026 0:00:00"},
        {0, 0, " - рассматриваемый период: все время наблюдения"},
    };
    for (const Case& c : cases) {
        // A zero end counts as open, and kDay + 1 prints as the next day's 0:00:00, with the hour
        // written without a leading zero.
        EXPECT_EQ(eventLogPeriodLine({c.from, c.to, 0, {}}), QString::fromUtf8(c.line));
    }
}

TEST(EventLogGrid, CellsOfARow) {
    EventLogModel model;
    EXPECT_EQ(model.rowCount(), 1) << "an empty reply still shows one empty row";
    EXPECT_EQ(model.cellText(0, eventlog::colID), "");
    // Types 2 and 4 get the grid's own names, worded differently from the export's type list. Type
    // 5 with code 300 lies outside 0..255, so codeText returns an empty code without asking for a
    // kind name.
    model.setRows(EventRows::of({{7, kDay + 0.5, 2, 14, "Пауза", "CH1", 14, ""},
                                 {8, kDay + 0.5, 5, 300, "", "CH1", 0, ""},
                                 {9, kDay + 0.5, 4, 1, "", "CH1", 0, ""}}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(eventlog::colCode, Qt::Horizontal).toString(), "Код сообщения");
    EXPECT_EQ(model.cellText(0, eventlog::colType), "команда программы");
    EXPECT_EQ(model.cellText(0, eventlog::colCode), "14");
    EXPECT_EQ(model.cellText(0, eventlog::colDateTime), "02.03.2026 12:00:00");
    EXPECT_EQ(model.cellText(0, eventlog::colCommand), "14");
    EXPECT_EQ(model.cellText(1, eventlog::colCode), "") << "an event kind without a name";
    EXPECT_EQ(model.cellText(2, eventlog::colType), "сообщение от службы");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
}

}  // namespace
