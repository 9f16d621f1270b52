#include "requests/eventlog/event_log_query.h"

#include "text/cp1251.h"
#include "wire/byte_io.h"

namespace {
constexpr qsizetype kStart = 26;
constexpr qsizetype kEnd = 34;
constexpr qsizetype kMask = 42;
constexpr qsizetype kNameCount = 43;
constexpr qsizetype kNames = 47;
constexpr int kMessageTypes = 5;
}  // namespace

std::optional<EventLogFilter> parseEventLogRequest(const QByteArray& m) {
    EventLogFilter f = parseReportChannelsRequest(m);
    const int32_t count = wire::getI32(m, kNameCount);
    if (count < 0) {
        return std::nullopt;
    }
    const qsizetype len = std::min<qsizetype>(m.size(), wire::getI32(m, 0));
    qsizetype at = kNames;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= len) {
            return std::nullopt;
        }
        const qsizetype nul = m.indexOf('\0', at);
        if (nul < 0 || nul >= len) {
            return std::nullopt;
        }
        f.channelNames << cp1251::decode(m.constData() + at, nul - at);
        at = nul + 1;
    }
    return f;
}

EventLogFilter parseReportChannelsRequest(const QByteArray& m) {
    EventLogFilter f;
    f.start = wire::getF64(m, kStart);
    f.end = wire::getF64(m, kEnd);
    f.typeMask = wire::getU8(m, kMask);
    return f;
}

QString typeList(uint8_t mask) {
    QStringList types;
    for (int n = 1; n <= kMessageTypes; ++n) {
        if (mask & (1 << (n - 1))) {
            types << QString::number(n);
        }
    }
    return types.isEmpty() ? QString()
                           : QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString eventLogStatement(const EventLogFilter& f) {
    QStringList parts;
    if (f.start != 0) {
        parts << QStringLiteral("date_time >= :prmDateTime1");
    }
    if (f.end != 0) {
        parts << QStringLiteral("date_time <= :prmDateTime2");
    }
    const QString types = typeList(f.typeMask);
    if (!types.isEmpty()) {
        parts << QStringLiteral("msgtypecode in ") + types;
    }
    if (!f.channelNames.isEmpty()) {
        QStringList params;
        for (int i = 1; i <= f.channelNames.size(); ++i) {
            params << QStringLiteral(":prmStr%1").arg(i);
        }
        parts << QStringLiteral("b.channelhardname in (") + params.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    QString sql = QStringLiteral(
        "select a.*, b.channelhardname from eventlog a inner join channellist b on "
        "a.channelcode=b.code");
    if (!parts.isEmpty()) {
        sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    }
    return sql + QStringLiteral("\r\norder by a.code");
}

QString reportChannelsStatement(const EventLogFilter& f) {
    const QString types = typeList(f.typeMask);
    if (types.isEmpty()) {
        return {};
    }
    return QStringLiteral(
               "select * from channellist where code in (select channelcode from eventlog where "
               "date_time >= :prmDateTime1 and date_time <= :prmDateTime2 and msgtypecode in ") +
           types + QLatin1Char(')');
}
