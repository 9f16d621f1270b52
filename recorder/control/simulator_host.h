#pragma once
// The simulated recorder as the service hosts it: read its devices from the service
// folder, make it the recorder every client is created from, and open the socket
// of the velmor-sim tool.

#include <QString>
#include <memory>

namespace sim {

class SimulatedRecorder;
class SimControlServer;

class SimulatorHost {
public:
    explicit SimulatorHost(const QString& serviceDir);
    ~SimulatorHost();  // removes the recorder from the client factory first

    // False with a message when the configuration is malformed or another service
    // already hosts a recorder in this folder (then no recorder is installed and
    // client creation keeps failing), or when the control socket cannot be opened
    // (then the recorder works without its tool).
    bool start(QString& error);

    SimulatedRecorder* recorder() { return recorder_.get(); }

private:
    QString serviceDir_;
    std::unique_ptr<SimulatedRecorder> recorder_;
    std::unique_ptr<SimControlServer> control_;
    bool installed_ = false;
};

}  // namespace sim
