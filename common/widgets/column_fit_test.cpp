/*
 * Checks `fitColumns` against expected widths: a table of cases walks the event log's columns
 * through ever narrower views, and small grids cover free texts, columns sized by hand and hidden
 * columns. A second test checks how pixels left over by rounding are placed.
 */
#include "widgets/column_fit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using widgets::ColumnTexts;

int sum(const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

// The event log's columns at 12 pt: an ID, a date, a type, an event's name as its
// code, the message, a channel and a command's number under a long title.
const std::vector<ColumnTexts> kEventLog = {
    {60, 40, 30, false},    // "ID"
    {105, 150, 60, false},  // "Дата и время": 01.12.2026 13:05:33
    {130, 130, 95, false},  // "Тип сообщения"
    {135, 180, 95, false},  // "Код сообщения": Определен DTMF сигнал
    {350, 600, 100, true},  // "Сообщение"
    {100, 40, 60, false},   // "Канал": CH1
    {130, 45, 95, false},   // "Команда алгоритма": 0-46
};

// Worked example: at 1300 the columns sum to 1350, so 50 px must go. Beyond their texts, the ID
// has 20, the channel 40 and the command 35. Cutting to a level of 85 takes 15 from the channel
// and 35 from the command, down to its text floor of 95, which is exactly 50. The ID, at 60, is
// already below that level and stays.
TEST(ColumnFit, WhatGivesWayAsTheViewNarrows) {
    const struct {
        const char* what;
        std::vector<ColumnTexts> columns;
        int view;
        std::vector<int> widths;
    } cases[] = {
        {"room for all: usual widths, wider where the texts need it",
         kEventLog,
         1400,
         {60, 150, 130, 180, 600, 100, 130}},
        {"a little short: room beyond the texts goes, the widest first",
         kEventLog,
         1300,
         {60, 150, 130, 180, 600, 85, 95}},
        {"all room beyond the texts gone, every text whole",
         kEventLog,
         1255,
         {40, 150, 130, 180, 600, 60, 95}},
        {"shorter still: the message alone gives way",
         kEventLog,
         1000,
         {40, 150, 130, 180, 345, 60, 95}},
        {"narrow: the message down to its title, the rest whole",
         kEventLog,
         755,
         {40, 150, 130, 180, 100, 60, 95}},
        {"too narrow even so: the view scrolls, and the message shows whole",
         kEventLog,
         600,
         {40, 150, 130, 180, 600, 60, 95}},
        {"a title wider than its data: its longest word is the floor",
         {{120, 250, 40, true}, {114, 35, 110, false}, {300, 200, 100, true}},
         400,
         {145, 110, 145}},
        {"two free texts: the longest gives way first",
         {{50, 300, 50, true}, {50, 200, 50, true}},
         400,
         {200, 200}},
        {"two free texts further: both at one level",
         {{50, 300, 50, true}, {50, 200, 50, true}},
         350,
         {175, 175}},
        {"a column sized by hand keeps its width, the others give their room beyond texts",
         {{80, 40, 30, false, 200}, {300, 150, 60, true}},
         400,
         {200, 200}},
        {"a column sized by hand: a free text shows whole, and the view scrolls",
         {{80, 40, 30, false, 200}, {300, 500, 60, true}},
         400,
         {200, 500}},
        {"a column sized by hand keeps its width when the view is too narrow",
         {{80, 40, 30, false}, {300, 500, 60, true, 450}, {100, 90, 60, false}},
         300,
         {40, 450, 90}},
        {"a column narrowed by hand stays narrower than its texts",
         {{80, 40, 30, false, 20}, {100, 300, 60, true}},
         500,
         {20, 300}},
        {"a hidden column stays hidden",
         {{80, 40, 30, false}, {0, 90, 30, false}, {300, 500, 60, true}},
         230,
         {40, 0, 190}},
    };
    // Each failure prints its case's description, so the failing row of the table can be told
    // apart.
    for (const auto& c : cases) {
        EXPECT_EQ(widgets::fitColumns(c.columns, c.view), c.widths) << c.what;
    }
}

// The texts are 50, so 450 px lie beyond them and 299 must go. The highest level taking at least
// 299 is 100, which takes 300. The spare pixel goes back to the first column cut, giving 101.
TEST(ColumnFit, PixelsLeftByRoundingGoToTheFirstColumnsCut) {
    const std::vector<int> widths =
        widgets::fitColumns({{200, 50, 50, true}, {200, 50, 50, true}, {200, 50, 50, true}}, 301);
    EXPECT_EQ(widths, (std::vector<int>{101, 100, 100}));
    // The widths fill the view exactly, with nothing lost to rounding.
    EXPECT_EQ(sum(widths), 301);
}

}  // namespace
