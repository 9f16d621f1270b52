/*
 * Builds the simulated devices and channels from the administrator's JSON file in the service
 * folder. load reads the file and passes its bytes to parse, and a missing file gives the defaults
 * instead. parse checks every name with validName and refuses repeats, and writes out only when
 * the whole file passed. On any failure out keeps what it held and error says why.
 */
#include "sim/sim_config.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "files/read_regular.h"
#include "velmor/velmor_types.h"

namespace sim {

bool validName(const QString& name, int maxLen) {
    // Whitespace-only names are refused, yet the length counts the untrimmed text, so " A" counts
    // as two characters.
    return !name.trimmed().isEmpty() && name.size() <= maxLen && !name.contains(QLatin1Char('|'));
}

SimConfig SimConfig::defaults() {
    SimDeviceConfig d;
    d.name = QStringLiteral("Velmor Sim");
    d.flags = velmor::kDeviceInUse;
    for (int i = 1; i <= 4; ++i) {
        d.channels.append({QStringLiteral("CH%1").arg(i), QStringLiteral("Линия %1").arg(i)});
    }
    SimConfig c;
    c.devices.append(d);
    return c;
}

bool SimConfig::parse(const QByteArray& json, SimConfig& out, QString& error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject()) {
        error = QStringLiteral("not a JSON object: ") + pe.errorString();
        return false;
    }
    SimConfig c;
    // One set serves all devices, so a hard name must be unique across the whole file, not just
    // within its device.
    QSet<QString> hardNames;
    QSet<QString> deviceNames;
    // A missing or non-array "devices" gives an empty list, so "{}" yields a config with no
    // devices rather than the defaults.
    for (const QJsonValue& dv : doc.object().value(QStringLiteral("devices")).toArray()) {
        const QJsonObject o = dv.toObject();
        SimDeviceConfig d;
        d.name = o.value(QStringLiteral("name")).toString();
        // A missing or non-integer "flags" falls back to kDeviceInUse.
        d.flags = o.value(QStringLiteral("flags")).toInt(velmor::kDeviceInUse);
        if (!validName(d.name, velmor::kMaxDeviceNameLen) || deviceNames.contains(d.name)) {
            error = QStringLiteral("bad or repeated device name \"%1\"").arg(d.name);
            return false;
        }
        deviceNames.insert(d.name);
        for (const QJsonValue& cv : o.value(QStringLiteral("channels")).toArray()) {
            const QJsonObject co = cv.toObject();
            SimChannelConfig ch{co.value(QStringLiteral("hard")).toString(),
                                co.value(QStringLiteral("display")).toString()};
            // A channel given only a hard name shows it as its display name, so that name must
            // also fit kMaxDisplayNameLen.
            if (ch.displayName.isEmpty()) {
                ch.displayName = ch.hardName;
            }
            if (!validName(ch.hardName, velmor::kMaxHardNameLen) ||
                !validName(ch.displayName, kMaxDisplayNameLen) || hardNames.contains(ch.hardName)) {
                error = QStringLiteral("bad or repeated channel name \"%1\"").arg(ch.hardName);
                return false;
            }
            hardNames.insert(ch.hardName);
            d.channels.append(ch);
        }
        c.devices.append(d);
    }
    out = c;
    return true;
}

bool SimConfig::load(const QString& serviceDir, SimConfig& out, QString& error) {
    // An administrator's file: a FIFO there is refused at once, never waited on.
    files::ReadRefusal refusal;
    const auto bytes =
        files::readRegular(QDir(serviceDir).filePath(QString::fromLatin1(kFileName)), &refusal);
    // Only an absent file falls back to the defaults; any other refusal is returned as an error.
    if (!bytes && refusal.notThere()) {
        out = defaults();
        return true;
    }
    if (!bytes) {
        error = refusal.reason();
        return false;
    }
    return parse(*bytes, out, error);
}

}  // namespace sim
