#pragma once
// The statistics report's requests: 51, the channels with events in the
// period, and the 12 of one channel's rows.

#include <QByteArray>
#include <QString>

#include "report_cells.h"

namespace report {

// Request 51: a fixed request with the period at 26 and 34 and the type mask
// 21 (types 1, 3 and 5) at 42.
QByteArray channelsRequest(tdt::TDateTime begin, tdt::TDateTime end);
// Request 12 for the rows of one channel in the period, types 1, 3 and 5.
QByteArray rowsRequest(const ReportPeriod& period, const QString& channel);

// ChannelDisplayName: "hard (user)" when the channel is known by a user name,
// else the hard name alone.
QString channelDisplayName(const QString& hard, const QString& user, bool known);

}  // namespace report
