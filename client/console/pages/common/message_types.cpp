/*
 * Maps message types 1..5 to their console names through two static arrays indexed by type - 1.
 * Each array is built on its first use. Numbers outside 1..5 never index an array: filterName and
 * gridName give an empty string and fileName a fixed text.
 */
#include "message_types.h"

#include <array>

namespace msgtypes {

namespace {
const std::array<QString, kCount>& filterNames() {
    static const std::array<QString, kCount> names{
        QStringLiteral("сообщение от потока"), QStringLiteral("команда алгоритма"),
        QStringLiteral("сообщение устройства"), QStringLiteral("сообщение службы"),
        QStringLiteral("зафиксированное событие")};
    return names;
}
const std::array<QString, kCount>& gridNames() {
    static const std::array<QString, kCount> names{
        QStringLiteral("сообщение от потока"), QStringLiteral("команда программы"),
        QStringLiteral("сообщение устройства"), QStringLiteral("сообщение от службы"),
        QStringLiteral("зафиксированное событие")};
    return names;
}
}  // namespace

QString filterName(int32_t type) {
    return type >= 1 && type <= kCount ? filterNames()[type - 1] : QString();
}

QString gridName(int32_t type) {
    return type >= 1 && type <= kCount ? gridNames()[type - 1] : QString();
}

QString fileName(int32_t type) {
    // An exported row uses the grid's names; an unknown type still fills the column rather than
    // leaving it empty.
    return type >= 1 && type <= kCount ? gridNames()[type - 1] : QStringLiteral("неизвестный тип");
}

}  // namespace msgtypes
