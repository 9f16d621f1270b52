#pragma once
// The simulated recorder: the default backend of the recorder interface. Devices
// and channels come from SimConfig; calls are placed and steered through the
// control operations below (the velmor-sim tool reaches them through
// SimControlServer). Every pace (rings, busy tone, playback, recording) follows
// the clock it was given, so tests drive whole calls on a manual clock.
// Thread-safe.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "sim/sim_config.h"
#include "time/clock.h"
#include "velmor/velmor_client.h"

namespace sim {

class SimCore;
enum class DialResponse;

// The outcome of a control operation: one line of text, or a clear error.
struct SimResult {
    bool ok = true;
    QString text;

    static SimResult done(const QString& t) { return {true, t}; }
    static SimResult error(const QString& t) { return {false, t}; }
};

class SimulatedRecorder : public IVelmorBackend {
public:
    explicit SimulatedRecorder(const SimConfig& config = SimConfig::defaults(),
                               Clock& clock = appClock());
    ~SimulatedRecorder() override;

    std::unique_ptr<IVelmorClient> createClient() override;
    std::unique_ptr<IVelmorChannelClient> createChannelClient() override;

    // A caller rings CH: ring 1 at once, then one every five seconds; the caller's
    // number follows ring 1. With rings > 0 the caller gives up (missed call)
    // after that many unanswered rings.
    SimResult ring(const QString& ch, const QString& caller, int rings);
    // The other side of the call presses keys, heard by clients that detect them.
    SimResult keys(const QString& ch, const QString& digits);
    // The other side hangs up: a missed call while ringing, busy tone after.
    SimResult hangup(const QString& ch);
    // A telephone set on the line: its handset lifted or put down.
    SimResult handset(const QString& ch, bool up);
    // The telephone line plugged in or out.
    SimResult line(const QString& ch, bool on);
    // How dialled numbers beginning with `prefix` respond ("*" for every number).
    SimResult dialAnswer(const QString& prefix, DialResponse response);
    // What the line delivers when recording: 16-bit mono 11025 Hz samples.
    SimResult recordSource(const QString& ch, const QByteArray& samples16);

    SimResult addDevice(const QString& name, int channels, int32_t flags);
    SimResult removeDevice(const QString& name);
    SimResult renameDevice(const QString& name, const QString& newName);
    SimResult renameChannel(const QString& ch, const QString& displayName);
    SimResult setDeviceFlags(const QString& name, int32_t flags);

    // One line per device and per channel.
    QStringList status();
    // The recorder calls the channel received, oldest first; false when no channel.
    bool journal(const QString& ch, QStringList& lines);
    // The 8-bit mono 11025 Hz audio played on the channel since its last attach.
    bool played(const QString& ch, QByteArray& samples8);

    // For tests of the callers: the link to the recorder breaks (every client gets
    // RM_LINK_LOST and is detached or disconnected); an operation, named
    // "IVelmorChannelClient.OffHook" and the like, answers `code` until set to 0;
    // client creation fails while `fails`.
    void dropLink();
    void setFailure(const QString& operation, int32_t code);
    void setCreationFails(bool fails);

private:
    // Runs a control change on a channel under the lock and wakes waiting clients.
    template <typename F>
    SimResult onChannel(const QString& ch, F change);
    template <typename F>
    SimResult locked(F change);

    std::shared_ptr<SimCore> core_;
};

}  // namespace sim
