/*
 * Gives each peer address a logged form and a counting key. An IPv4-mapped IPv6 address is
 * unwrapped to plain IPv4 in both; an IPv6 key keeps only its /64 prefix.
 */
#include "protocol/peer_key.h"

QString peerText(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

QString peerKey(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) {
        return QHostAddress(ip4).toString();
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return address.toString();
    }
    Q_IPV6ADDR prefix = address.toIPv6Address();
    // Bytes 8 to 15 are the interface half. Zeroing them makes 2001:db8:1:2::5 and 2001:db8:1:2::9
    // give the same key.
    for (int i = 8; i < 16; ++i) {
        prefix[i] = 0;
    }
    return QHostAddress(prefix).toString() + QStringLiteral("/64");
}
