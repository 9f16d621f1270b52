#pragma once
// Reading values of the programs' settings files.

#include <QSettings>
#include <QString>
#include <optional>

// The integer stored under `key`, or nothing when it is missing or not a number.
std::optional<int> readIntSetting(QSettings& s, const QString& key);
