/*
 * Names the report's twelve kinds and maps between a kind's bit and its place in the list. The
 * names list is in bit order: entry i belongs to bit 1 << i. kindIndex and ReportEventBit convert
 * in each direction, and the page's kind list is filled from ReportEventName in the same order.
 * isMultiValue picks out the kinds that are counted per message text.
 */
#include "report_kinds.h"

#include <QStringList>

namespace report {

namespace {
// A function-local static, built on first use. Its twelve entries match kKindCount, and their
// order fixes each name's bit.
const QStringList& names() {
    static const QStringList n{
        QStringLiteral("Входящие звонки"),
        QStringLiteral("Не отвеченные вызовы"),
        QStringLiteral("Оператор взял трубку"),
        QStringLiteral("Автосекретарь взял трубку"),
        QStringLiteral("Вызванные отделы"),
        QStringLiteral("Вызванные уровни меню"),
        QStringLiteral("Соединение с программой записи прервано"),
        QStringLiteral("Вызываемый абонент ответил на вызов"),
        QStringLiteral("Вызываемый абонент не ответил на вызов (линия занята)"),
        QStringLiteral("Ответ вызываемого абонента посредством DTFM набора"),
        QStringLiteral("Исходящие звонки"),
        QStringLiteral("Событие пользователя"),
    };
    return n;
}
}  // namespace

// Only an exact single bit from 1 to 2048 is found. A mask such as 3, or 0, or 4096 gives -1.
int kindIndex(int bit) {
    for (int i = 0; i < kKindCount; ++i) {
        if (bit == (1 << i)) {
            return i;
        }
    }
    return -1;
}

QString ReportEventName(int bit) {
    const int i = kindIndex(bit);
    return i < 0 ? QString() : names()[i];
}

// An exact text match is required. An unknown name gives 0, which is no kind's bit.
int ReportEventBit(const QString& name) {
    const int i = names().indexOf(name);
    return i < 0 ? 0 : 1 << i;
}

// These are the same four bits that countReport's kMultiEvents counts.
bool isMultiValue(int bit) {
    return bit == kDepartmentsCalled || bit == kMenuLevels || bit == kCalleeKeys ||
           bit == kUserEvent;
}

}  // namespace report
