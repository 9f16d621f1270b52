/*
 * Builds the report's two requests and a channel's shown name. The channel list request is filled
 * in field by field, while the rows request reuses the event query's filter encoding with a single
 * channel.
 */
#include "report_request.h"

#include "event_filter.h"
#include "report_count.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace report {

QByteArray channelsRequest(tdt::TDateTime begin, tdt::TDateTime end) {
    QByteArray m = packet::make(rqSendChannelsForReport);
    wire::putF64(m, packet::kOffBody, begin);
    // The end sits directly after the begin, since each is written as an 8-byte double.
    wire::putF64(m, packet::kOffBody + 8, end);
    wire::putU8(m, eventquery::kTypeMaskOffset, kReportTypeMask);
    return m;
}

QByteArray rowsRequest(const ReportPeriod& period, const QString& channel) {
    return eventquery::request({period.begin, period.end, kReportTypeMask, {channel}});
}

QString channelDisplayName(const QString& hard, const QString& user, bool known) {
    return known ? hard + QStringLiteral(" (") + user + QLatin1Char(')') : hard;
}

}  // namespace report
