#pragma once
// A TCP port for a service started as a process, which takes only the ports its settings
// allow. It lies below the system's range of ports for outgoing connections, so that none
// of the connections that tests running beside it open (thousands, some still closing)
// can be holding it when the service binds it; listeners on port 0 take theirs from that
// range too. Among the ports below it one is picked at random and found free.

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <algorithm>

namespace harness {

// A free port above 1000 and below the range of outgoing ports, or 0 when none could be had.
inline quint16 reservedPort() {
    int below = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        below = qBound(2000, range.readAll().simplified().split(' ').value(0).toInt(), 65535);
    }
    const int lowest = std::max(1001, below / 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            static_cast<quint16>(lowest + QRandomGenerator::global()->bounded(below - lowest));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, candidate)) {
            return candidate;
        }
    }
    return 0;
}

}  // namespace harness
