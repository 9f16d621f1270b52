/*
 * Maps action kinds and level types to the captions the editor shows, and gives how many
 * parameters each action kind carries.
 */
#include "menu_types.h"

#include <array>

namespace menu {

QString ActionName(int kind) {
    // The array size follows kActionKindCount, so each kind's caption must sit at its enum value.
    static const std::array<const char*, kActionKindCount> names = {
        "- нет команды -",       "Перейти в меню...",
        "На уровень вверх",      "На первый уровень",
        "Прослушать снова",      "Набрать номер...",
        "Завершить разговор",    "Вызвать подпрограмму...",
        "Повторить ввод",        "Прослушать ГС",
        "Перезаписать ГС",       "Удалить ГС",
        "Удалить все сообщения", "Удалить прослушанные сообщения",
        "Повторить сообщение",   "Предыдущее сообщение",
        "Следующее сообщение",
    };
    // Negative or too large kinds fall back to akNone's caption, so a bad stored kind still shows
    // text.
    if (kind < 1 || kind >= kActionKindCount) {
        kind = akNone;
    }
    return QString::fromUtf8(names[kind]);
}

QString MenuTypeName(int levelType) {
    static const std::array<const char*, kLevelTypeCount> names = {
        "Главное меню",
        "Общее меню",
        "Меню \"Голосовая почта - Запись\"",
        "Меню \"Голосовая почта - Прослушать (уровень 1)\"",
        "Меню \"Голосовая почта - Прослушать (уровень 2)\"",
        "Меню \"Голосовая почта - Прослушать (уровень 3)\"",
    };
    if (levelType < 0 || levelType >= kLevelTypeCount) {
        return {};
    }
    return QString::fromUtf8(names[levelType]);
}

int actionParamCount(int kind) {
    // Menu jumps and subroutine calls carry one parameter and a dial six; every other kind,
    // unknown values included, carries none.
    switch (kind) {
        case akGoToMenu:
        case akCallSubroutine:
            return 1;
        case akDial:
            return 6;
        default:
            return 0;
    }
}

}  // namespace menu
