#pragma once
// Reading values of the programs' settings files.

#include <QString>
#include <optional>

#include "settings/ini_settings.h"

// The integer stored under `key`, or nothing when it is missing or not a number.
std::optional<int> readIntSetting(const IniSettings& s, const QString& key);
