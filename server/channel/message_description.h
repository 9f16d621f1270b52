#pragma once
// The event-log text of a recorder message.

#include <QString>

#include "velmor/recorder_message.h"

// The text by the message's code; empty for codes that are not written to the log.
// (The caller also records the caller's number of RM_CALLER_ID and drops the recorder
// link on RM_LINK_LOST.)
QString DescribeMessage(const TRecorderMessage& message);

// The key of an RM_DTMF argument, or an empty text for an index outside the key table.
QString dtmfKey(int32_t index);
