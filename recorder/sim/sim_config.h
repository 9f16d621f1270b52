#pragma once
// Devices and channels of the simulated recorder, read from "velmor-sim.json" in
// the service folder:
//   {"devices": [{"name": "Velmor Sim", "flags": 2,
//                 "channels": [{"hard": "CH1", "display": "Линия 1"}, ...]}]}
// Without the file: one device with four channels.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace sim {

struct SimChannelConfig {
    QString hardName;
    QString displayName;
};

struct SimDeviceConfig {
    QString name;
    int32_t flags = 2;
    QList<SimChannelConfig> channels;
};

struct SimConfig {
    static constexpr const char* kFileName = "velmor-sim.json";

    QList<SimDeviceConfig> devices;

    static SimConfig defaults();
    // Parses the file's text; false with a message when it is malformed, names are
    // empty, too long, hold "|", or a hard name repeats.
    static bool parse(const QByteArray& json, SimConfig& out, QString& error);
    // Reads the file from the service folder, or gives the defaults when there is none.
    static bool load(const QString& serviceDir, SimConfig& out, QString& error);
};

// Display names travel in char[36] fields.
constexpr int kMaxDisplayNameLen = 35;

// A device or channel name the recorder's lists can carry: not empty, no "|",
// at most maxLen characters.
bool validName(const QString& name, int maxLen);

}  // namespace sim
