/*
 * Reads an integer setting; an absent key and a value that does not convert both give nothing.
 */
#include "settings/settings_values.h"

std::optional<int> readIntSetting(const IniSettings& s, const QString& key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    bool ok = false;
    const int v = s.value(key).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
