/*
 * Owns the service's simulated recorder and its control server. start loads the folder's
 * configuration, opens the control socket, and installs the recorder as the backend clients are
 * made from. The destructor undoes these steps in reverse.
 */
#include "control/simulator_host.h"

#include "control/control_server.h"
#include "sim/simulated_recorder.h"

namespace sim {

SimulatorHost::SimulatorHost(const QString& serviceDir) : serviceDir_(serviceDir) {}

SimulatorHost::~SimulatorHost() {
    if (installed_) {
        // The backend is removed before the recorder is destroyed, so no new client is made from a
        // freed recorder.
        velmor::installBackend(nullptr);
    }
    // The server holds a reference to the recorder, so it goes first.
    control_.reset();
    recorder_.reset();
}

bool SimulatorHost::start(QString& error) {
    SimConfig config;
    if (!SimConfig::load(serviceDir_, config, error)) {
        // The error is prefixed with the configuration file's name.
        error = QStringLiteral("%1: %2").arg(QString::fromLatin1(SimConfig::kFileName), error);
        return false;
    }
    recorder_ = std::make_unique<SimulatedRecorder>(config);
    control_ = std::make_unique<SimControlServer>(*recorder_, serviceDir_);
    const SimControlServer::Listen opened = control_->listen(error);
    if (opened == SimControlServer::Listen::Taken) {
        return false;  // another service hosts the recorder of this folder
    }
    velmor::installBackend(recorder_.get());
    installed_ = true;
    // A listen that fails without being Taken still leaves the recorder installed, but start
    // reports false.
    return opened == SimControlServer::Listen::Open;
}

}  // namespace sim
