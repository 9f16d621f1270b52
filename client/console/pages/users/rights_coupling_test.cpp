// The role dialog's rights coupling: a group's view right goes with its edit
// rights, matched by the name's prefix up to ":" and by name, never by code.

#include "rights_coupling.h"

#include <gtest/gtest.h>

namespace {

// The service's right names, in its order.
std::vector<TRightRec> serviceRights() {
    // The order fixes the codes: they run from 1 in list order, so the cases below name rights by
    // position. For example, 4 is "Пользователи: редактирование" and 13 is the second edit right
    // of "Каналы:". The "Каналы:" group sits at 1, 2 and 13, so coupling cannot rely on rights of
    // a group standing next to each other.
    const char* names[] = {
        "Каналы: просмотр",
        "Каналы: редактирование программ и расписаний каналов",
        "Пользователи: просмотр",
        "Пользователи: редактирование",
        "Пользователи: редактирование собственной учётной записи",
        "Роли: просмотр",
        "Роли: редактирование",
        "Права ролей: просмотр",
        "Программы: просмотр",
        "Программы: редактирование",
        "Настройки службы: просмотр и изменение",
        "Журнал событий: просмотр",
        "Каналы: редактирование - запуск и остановка программ",
        "Голосовая почта: просмотр и удаление всех сообщений",
        "Голосовая почта: просмотр и удаление собственных сообщений",
        "Права ролей: редактирование",
        "Статистика: просмотр отчёта",
    };
    // Codes are handed out 1, 2, 3 … in the order of `names`, which is what lets nameOf map a code
    // back by `code - 1`.
    std::vector<TRightRec> r;
    int code = 1;
    for (const char* n : names) {
        r.push_back({0, code++, QString::fromUtf8(n)});
    }
    return r;
}

// The codes of the checked rights.
std::vector<int> checkedCodes(const std::vector<TRightRec>& rights) {
    // Codes come out in list order, not sorted, so the expected vectors in the cases are written
    // in that order, e.g. {3, 4} and never {4, 3}.
    std::vector<int> out;
    for (const TRightRec& r : rights) {
        if (r.checked) {
            out.push_back(r.code);
        }
    }
    return out;
}

// Takes the list by value and returns a copy in which exactly the listed codes are checked and
// every other right is unchecked, whatever it held before. Codes that no right carries are
// ignored.
std::vector<TRightRec> withChecked(std::vector<TRightRec> rights, const std::vector<int>& codes) {
    for (TRightRec& r : rights) {
        r.checked = std::find(codes.begin(), codes.end(), r.code) != codes.end() ? 1 : 0;
    }
    return rights;
}

// Rebuilds the full service list on each call. Only codes 1 to 17 index into it.
QString nameOf(int code) {
    return serviceRights()[static_cast<size_t>(code - 1)].name;
}

TEST(RightsCoupling, AddAndRemoveKeepViewAndEditTogether) {
    // One case gives the rights checked at the start, whether "Добавить" or "Убрать" is pressed,
    // the codes whose names are moved, and the checked codes expected afterwards.
    struct Case {
        const char* what;
        std::vector<int> before;
        bool add;
        std::vector<int> moved;
        std::vector<int> after;
    };
    // In the case for 16 ("Права ролей: редактирование"), the prefix up to ":" is "Права ролей:",
    // so its view right is 8 and not "Роли: просмотр" (6). The whole prefix decides, not a shared
    // word.
    const Case cases[] = {
        {"an edit right brings its view right", {}, true, {4}, {3, 4}},
        {"every edit right of a group brings the view", {}, true, {2, 13}, {1, 2, 13}},
        {"editing one's own record is no edit right", {}, true, {5}, {5}},
        {"a view right comes alone", {}, true, {6}, {6}},
        {"role editing brings only the role view", {}, true, {7}, {6, 7}},
        {"rights of roles are a group of their own", {}, true, {16}, {8, 16}},
        {"removing the view takes the edit rights", {1, 2, 13}, false, {1}, {}},
        {"but not editing one's own record", {3, 4, 5}, false, {3}, {5}},
        {"removing an edit right leaves the view", {3, 4}, false, {4}, {3}},
        {"other groups stay", {6, 7, 9, 10}, false, {6}, {9, 10}},
    };
    for (const Case& c : cases) {
        auto rights = withChecked(serviceRights(), c.before);
        QStringList names;
        for (int code : c.moved) {
            names << nameOf(code);
        }
        // Names are passed, not codes, just as the dialog passes the texts of its list items.
        c.add ? rightsedit::add(rights, names) : rightsedit::remove(rights, names);
        EXPECT_EQ(checkedCodes(rights), c.after) << c.what;
    }
}

TEST(RightsCoupling, GroupsAreNamedByTheTextUpToTheFirstColon) {
    // The name holds two colons; only the first one ends the prefix, and the prefix keeps the
    // colon.
    EXPECT_EQ(rightsedit::groupPrefix(QStringLiteral("Каналы: редактирование - запуск: да")),
              QStringLiteral("Каналы:"));
    EXPECT_EQ(rightsedit::groupPrefix(QStringLiteral("без группы")), QString());
    // Code 11 is "Настройки службы: просмотр и изменение". It counts as a view right because it
    // holds "просмотр", and it is no edit right because it lacks "редактирование".
    EXPECT_TRUE(rightsedit::isViewRight(nameOf(11)));
    EXPECT_FALSE(rightsedit::isEditRight(nameOf(11)));
    EXPECT_TRUE(rightsedit::isEditRight(nameOf(13)));
    EXPECT_FALSE(rightsedit::isEditRight(nameOf(5)));

    // A name without ":" has no group and couples with nothing.
    std::vector<TRightRec> rights = {{0, 1, QStringLiteral("просмотр всего")},
                                     {0, 2, QStringLiteral("редактирование всего")}};
    // Both names have an empty prefix, so adding the edit right checks only itself. Below,
    // removing the view right leaves the edit right checked.
    rightsedit::add(rights, {QStringLiteral("редактирование всего")});
    EXPECT_EQ(checkedCodes(rights), std::vector<int>({2}));
    rights = withChecked(rights, {1, 2});
    rightsedit::remove(rights, {QStringLiteral("просмотр всего")});
    EXPECT_EQ(checkedCodes(rights), std::vector<int>({2}));
}

TEST(RightsCoupling, RightsAreMatchedByName) {
    // Codes 1 and 3 share one name, so every call below treats them as one right.
    std::vector<TRightRec> rights = {{0, 1, QStringLiteral("Отчёты: просмотр")},
                                     {0, 2, QStringLiteral("Архив: просмотр")},
                                     {0, 3, QStringLiteral("Отчёты: просмотр")}};
    // The role's own list names the right with another code: the name decides.
    rightsedit::markGranted(
        rights, {{5, QStringLiteral("Операторы"), 99, QStringLiteral("Отчёты: просмотр")}});
    EXPECT_EQ(checkedCodes(rights), std::vector<int>({1, 3}));
    EXPECT_EQ(rightsedit::names(rights, true), QStringList({QStringLiteral("Отчёты: просмотр"),
                                                            QStringLiteral("Отчёты: просмотр")}));
    EXPECT_EQ(rightsedit::names(rights, false), QStringList({QStringLiteral("Архив: просмотр")}));

    // Only "Архив: просмотр" is selected, so both "Отчёты" entries are unchecked. applySelection
    // sets every right, not just the ones named.
    rightsedit::applySelection(rights, {QStringLiteral("Архив: просмотр")});
    EXPECT_EQ(checkedCodes(rights), std::vector<int>({2}));
    rightsedit::setAll(rights, true);
    EXPECT_EQ(checkedCodes(rights), std::vector<int>({1, 2, 3}));
    rightsedit::setAll(rights, false);
    EXPECT_TRUE(checkedCodes(rights).empty());
}

}  // namespace
