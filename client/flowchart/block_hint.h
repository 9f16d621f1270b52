#pragma once
// The hint a block shows under the mouse: its caption and parameter values, one line each,
// lines separated by a carriage return.

#include <QString>
#include <cstdint>
#include <functional>

#include "flowchart/diagram.h"

namespace flowchart {

// The words for a spoken-date flag value (owned by the property grid).
using DateFormatTextFn = std::function<QString(uint8_t flags)>;

// Date flags and event types are read as numbers from 0 to 255; any other text is shown
// as it stands.
QString CommandHint(const TCommand& cmd, const DateFormatTextFn& dateFormatText);

}  // namespace flowchart
