#pragma once
// The address under which a console connection counts for the shares of the port and
// for the delays of refused logins. An IPv4 peer (also one that reaches a dual-stack port
// as an IPv4-mapped IPv6 address) counts under its IPv4 address. An IPv6 peer counts
// under its /64: one site, or one customer of a provider, gets a whole /64 and can pick
// any of its addresses for each connection.

#include <QHashFunctions>
#include <QHostAddress>
#include <QString>

// "192.0.2.7" for IPv4, "2001:db8:1:2::/64" for IPv6.
QString peerKey(const QHostAddress& address);
// The address as it is logged: IPv4 in its own form, IPv6 whole.
QString peerText(const QHostAddress& address);

// Address keys as keys of standard containers.
struct AddressHash {
    size_t operator()(const QString& address) const { return qHash(address); }
};
