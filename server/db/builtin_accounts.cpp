/*
 * Gives the names of the seventeen rights, in the order of their numbers 1 to 17.
 */
#include "db/builtin_accounts.h"

namespace builtin {

const QStringList& rightNames() {
    // A function-local static, built once on the first call and returned by reference, so every
    // caller sees the same list. Position 0 holds right 1.
    static const QStringList names = {
        QStringLiteral("Каналы: просмотр"),
        QStringLiteral("Каналы: редактирование программ и расписаний каналов"),
        QStringLiteral("Пользователи: просмотр"),
        QStringLiteral("Пользователи: редактирование"),
        QStringLiteral("Пользователи: редактирование собственной учётной записи"),
        QStringLiteral("Роли: просмотр"),
        QStringLiteral("Роли: редактирование"),
        QStringLiteral("Права ролей: просмотр"),
        QStringLiteral("Программы: просмотр"),
        QStringLiteral("Программы: редактирование"),
        QStringLiteral("Настройки службы: просмотр и изменение"),
        QStringLiteral("Журнал событий: просмотр"),
        QStringLiteral("Каналы: редактирование - запуск и остановка программ"),
        QStringLiteral("Голосовая почта: просмотр и удаление всех сообщений"),
        QStringLiteral("Голосовая почта: просмотр и удаление собственных сообщений"),
        QStringLiteral("Права ролей: редактирование"),
        QStringLiteral("Статистика: просмотр отчёта"),
    };
    return names;
}

}  // namespace builtin
