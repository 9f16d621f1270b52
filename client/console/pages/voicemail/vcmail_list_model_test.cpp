// The voice-mail grid model: what each cell shows, and marking by code in marking order,
// with the marks of messages that left the list dropped.

#include "vcmail_list_model.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "time/tdatetime.h"

namespace {

std::vector<TVcMailListRec> messages(std::initializer_list<int32_t> codes) {
    std::vector<TVcMailListRec> out;
    for (int32_t c : codes) {
        TVcMailListRec r;
        r.code = c;
        r.login = QStringLiteral("USER%1").arg(c);
        out.push_back(r);
    }
    return out;
}

QString cell(const VcMailListModel& m, int row, int column) {
    return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

TEST(VcMailListModel, CellsShowTheMessageAndEveryOtherRowIsStriped) {
    VcMailListModel m;
    TVcMailListRec r;
    r.code = 7;
    r.login = QStringLiteral("ИВАНОВ");
    r.dateTime = tdt::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)));
    r.length = 83.0 / 86400;
    r.abonentNumber = QStringLiteral("84950001122");
    r.wasHear = true;
    TVcMailListRec unheard = r;
    unheard.code = 8;
    unheard.wasHear = false;
    m.setList({r, unheard});
    EXPECT_EQ(m.columnCount(), 6);
    const QStringList row0 = {cell(m, 0, 0), cell(m, 0, 1), cell(m, 0, 2),
                              cell(m, 0, 3), cell(m, 0, 4), cell(m, 0, 5)};
    EXPECT_EQ(row0, QStringList({"1", QStringLiteral("ИВАНОВ"), "02.03.2026 14:05:09", "0:01:23",
                                 "84950001122", QStringLiteral("Да")}));
    EXPECT_EQ(cell(m, 1, 0), "2");
    EXPECT_EQ(cell(m, 1, 5), QStringLiteral("Нет"));
    QStringList headers;
    for (int c = 0; c < 6; ++c) {
        headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(headers,
              QStringList({"", QStringLiteral("Пользователь"), QStringLiteral("Дата"),
                           QStringLiteral("Длительность"), QStringLiteral("Номер абонента"),
                           QStringLiteral("Прослушано")}));
    // The grid's rows count from 1: its second row (model row 1) is striped, the first not.
    EXPECT_FALSE(m.data(m.index(0, 2), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m.data(m.index(1, 2), Qt::BackgroundRole).value<QColor>(),
              QColor(VcMailListModel::kStripe));
    EXPECT_FALSE(m.data(m.index(2, 2), Qt::DisplayRole).isValid());  // outside the list
}

TEST(VcMailListModel, MarksAreCodesInMarkingOrderAndGoneMessagesLoseThem) {
    VcMailListModel m;
    m.setList(messages({10, 20, 30, 40, 50}));
    m.ToggleVcMailRowSelection(3);
    m.ToggleVcMailRowSelection(0);
    m.ToggleVcMailRowSelection(5);   // outside: ignored
    m.ToggleVcMailRowSelection(-1);  // likewise
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({40, 10}));
    EXPECT_TRUE(m.data(m.index(3, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::DecorationRole).isValid());
    m.ToggleVcMailRowSelection(3);
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({10}));

    // A Shift range from row 4 back to row 1 toggles rows 1 to 4 in ascending order.
    m.deselectAll();
    m.ToggleVcMailRowSelection(2);
    m.toggleRange(4, 1);
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({20, 40, 50}));
    m.invertSelection();
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({10, 30}));
    m.selectAll();
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({10, 20, 30, 40, 50}));

    // After a delete the new list has no 20 and 40: their marks go, the others stay.
    m.setList(messages({10, 30, 50}));
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({10, 30, 50}));
    m.setList(messages({30, 60}));
    EXPECT_EQ(m.SelectedVcMails(), std::vector<int32_t>({30}));
    EXPECT_TRUE(m.IsVcMailSelected(30));
    EXPECT_FALSE(m.IsVcMailSelected(60));
}

}  // namespace
