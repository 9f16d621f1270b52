/*
 * Writes the event log's export from the query and its rows. eventLogPeriodLine picks the period's
 * wording from which ends are non-zero. writeEventLogExport writes the title, the period, the
 * chosen types and channels, the creation time and the column titles. It then writes one row per
 * record, read in place from EventRows with the type names meant for files.
 */
#include "event_log_export.h"

#include "event_log_model.h"
#include "message_types.h"
#include "time/tdatetime.h"

QString eventLogPeriodLine(const EventFilter& f) {
    const QString head = QStringLiteral(" - рассматриваемый период: ");
    // Both ends set gives "from … to …". One end gives only that end, for example from = 46027.5
    // and to = 0 gives "с " and the from time. Neither end gives the whole observation time.
    if (f.from != 0 && f.to != 0) {
        // The "c" of this line is a Latin letter.
        return head + QStringLiteral("c ") + tdt::dateTimeText(f.from) + QStringLiteral(" по ") +
               tdt::dateTimeText(f.to);
    }
    if (f.from != 0) {
        return head + QStringLiteral("с ") + tdt::dateTimeText(f.from);
    }
    if (f.to != 0) {
        return head + QStringLiteral("по ") + tdt::dateTimeText(f.to);
    }
    return head + QStringLiteral("все время наблюдения");
}

void writeEventLogExport(TextExport& out, const EventLogQuery& query, const EventRows& rows,
                         const QDateTime& now) {
    const EventFilter& f = query.filter;
    out.line(QString(20, QLatin1Char(' ')) + QStringLiteral("Журнал событий"));
    out.line();
    out.line(QStringLiteral("Параметры журнала:"));
    out.line(eventLogPeriodLine(f));
    out.line(QStringLiteral(" - типы событий и сообщений:"));
    for (int t = 1; t <= msgtypes::kCount; ++t) {
        // A mask of 0 lists all five types; 0x15 lists types 1, 3 and 5.
        if (f.typeMask == 0 || (f.typeMask & (1u << (t - 1)))) {
            out.line(QStringLiteral("   - ") + msgtypes::filterName(t));
        }
    }
    out.line(QStringLiteral(" - каналы:"));
    // An empty channel list means every channel, so the names the dialog offered are listed
    // instead.
    for (const QString& name : f.channels.isEmpty() ? query.offeredChannels : f.channels) {
        out.line(QStringLiteral("   - ") + name);
    }
    out.line(QStringLiteral("Время создания отчета: ") + tdt::dateTime(now));
    out.line();
    out.row({QStringLiteral("ID"), QStringLiteral("Дата и время"), QStringLiteral("Тип сообщения"),
             QStringLiteral("Код сообщения"), QStringLiteral("Сообщение"),
             QStringLiteral("Время устройства"), QStringLiteral("Канал"),
             QStringLiteral("Команда алгоритма")});
    for (int i = 0; i < rows.size(); ++i) {
        // The values follow the title row's order. The code's text is built from both the type and
        // the code, since each type reads its codes its own way.
        out.row({QString::number(rows.code(i)), tdt::dateTimeText(rows.dateTime(i)),
                 msgtypes::fileName(rows.msgType(i)),
                 eventlog::codeText(rows.msgType(i), rows.msgCode(i)), rows.msg(i), rows.message(i),
                 rows.channel(i), QString::number(rows.msgWithCmd(i))});
    }
}
