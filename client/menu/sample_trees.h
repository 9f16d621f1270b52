#pragma once
// Menu trees for the tests and the benchmark: one that uses every level type, the action
// kinds of every level and every kind of menu reference, and the two big shapes that once
// took time quadratic in the nodes (a long chain of nested levels and a wide row of
// siblings).

#include <QString>

#include "menu_tree.h"

namespace menu::sample {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

inline TCMD goTo(const QString& value, TNodeId target) {
    TCMD row = NewAction(akGoToMenu, value);
    row.Params[0].Value = QString::number(target);
    return row;
}

// Puts value rows in front of a level's else and time-out entries.
inline void addRows(MenuTree& tree, TNodeId id, const std::vector<TCMD>& rows) {
    TMenuLevel& level = *tree.levelOf(id);
    level.Actions.insert(level.Actions.begin(), rows.begin(), rows.end());
    level.ActionCount = static_cast<int32_t>(level.Actions.size());
}

// Every level type with its defaults (prompts under `promptFolder`), a menu row of every
// kind a menu offers, a supervised dial naming its busy and no-answer levels, a level that
// runs one action instead of its table, notes, Russian texts and the listen chain two
// levels down.
inline MenuTree everyKindTree(const QString& promptFolder) {
    MenuTree t;
    const TNodeId root = t.addLevel(0, u("Главное меню"), mlMainMenu, promptFolder);
    const TNodeId sales = t.addLevel(root, u("Отдел продаж"), mlCommonMenu, promptFolder);
    const TNodeId busy = t.addLevel(sales, u("Занято"), mlCommonMenu, promptFolder);
    const TNodeId silent = t.addLevel(sales, u("Не отвечает"), mlCommonMenu, promptFolder);
    const TNodeId record = t.addLevel(busy, u("Записать ГС"), mlVoiceMailRecord, promptFolder);
    const TNodeId office = t.addLevel(root, u("Офис"), mlCommonMenu, promptFolder);
    const TNodeId box = t.addListenChain(office, promptFolder);
    const TNodeId one = t.addLevel(root, u("Справка"), mlCommonMenu, promptFolder);

    t.levelOf(record)->Login = u("petrov");
    t.levelOf(root)->RingCount = 3;
    t.levelOf(sales)->InputVar = u("Отдел");
    t.levelOf(sales)->InputEndChar = QLatin1Char('*');

    TCMD dial = NewAction(akDial, u("0"), u("Дежурный"));
    dial.Params[dpNumber].Value = u("F%Отдел%");
    dial.Params[dpControl].Value = dialControlYes();
    dial.Params[dpLogin].Value = u("petrov");
    dial.Params[dpBusyLevel].Value = QString::number(busy);
    dial.Params[dpNoAnswerLevel].Value = QString::number(silent);
    TCMD sub = NewAction(akCallSubroutine, u("9"));
    sub.Params[0].Value = u("Перевод");
    addRows(t, root,
            {goTo(u("1"), sales), goTo(u("2"), office), goTo(u("3"), one),
             NewAction(akFirstLevel, u("*")), NewAction(akRepeatInput, u("#"))});
    addRows(t, sales,
            {dial, sub, NewAction(akLevelUp, u("#"), u("Назад")), NewAction(akEndCall, u("8")),
             NewAction(akListenAgain, u("7")), goTo(u("5"), box)});

    TMenuLevel& single = *t.levelOf(one);
    single.UseActionTable = 0;
    single.InputEnabled = 0;
    single.OneAction = goTo({}, root);
    return t;
}

// A main menu and `levels - 1` menus each nested in the one before, each leading to the
// next by its "1".
inline MenuTree chainTree(int levels) {
    MenuTree t;
    TNodeId parent = t.addLevel(0, u("Главное меню"), mlMainMenu);
    for (int i = 1; i < levels; ++i) {
        const TNodeId id = t.addLevel(parent, QStringLiteral("Уровень %1").arg(i), mlCommonMenu);
        addRows(t, parent, {goTo(u("1"), id)});
        parent = id;
    }
    return t;
}

// A main menu with `levels - 1` menus below it, each leading to the next sibling by its "1".
inline MenuTree siblingTree(int levels) {
    MenuTree t;
    const TNodeId root = t.addLevel(0, u("Главное меню"), mlMainMenu);
    TNodeId previous = 0;
    for (int i = 1; i < levels; ++i) {
        const TNodeId id = t.addLevel(root, QStringLiteral("Пункт %1").arg(i), mlCommonMenu);
        if (previous != 0) {
            addRows(t, previous, {goTo(u("1"), id)});
        }
        previous = id;
    }
    return t;
}

}  // namespace menu::sample
