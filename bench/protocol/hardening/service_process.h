#pragma once
// secretaryd as a site runs it, for one case of the hardening benchmark: the built binary in a
// folder of its own (local tables) on a free port, stopped with SIGTERM when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ServiceProcess {
public:
    ServiceProcess() = default;
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service and waits until its port is open; a few ports are tried.
    bool start();
    quint16 port() const { return port_; }
    QString log() const;
    // Resident memory of the service, in MiB (0 when it cannot be read).
    double residentMiB() const;

private:
    bool startOnce();

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
