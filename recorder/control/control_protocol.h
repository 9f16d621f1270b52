#pragma once
// The velmor-sim tool and the service speak in lines over a local socket: a
// request is a JSON array of strings (the verb and its arguments), a reply a JSON
// object {"ok": bool, "text": string}; each ends with "\n".

#include <QByteArray>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

#include "sim/simulated_recorder.h"

namespace sim::control {

// The socket file in the service folder; only its owner may connect.
constexpr const char* kSocketName = "velmor-sim.sock";
// Longest line either side accepts (a recording source travels in one).
constexpr qsizetype kMaxLine = 16 * 1024 * 1024;

QString socketPath(const QString& serviceDir);

// What the tool says when it cannot reach the simulated recorder of `serviceDir`: whether
// `serviceDir` is no folder at all, the service folder's socket is missing (no service runs
// there), there but not open to this
// user (the service runs as another one), or left behind with no service listening on it.
// `detail` is the socket's own error text, kept for the cases none of these explains.
QString connectFailureText(const QString& serviceDir, QLocalSocket::LocalSocketError error,
                           const QString& detail);

QByteArray encodeRequest(const QStringList& args);
bool decodeRequest(const QByteArray& line, QStringList& args);
QByteArray encodeReply(const SimResult& result);
bool decodeReply(const QByteArray& line, SimResult& result);

}  // namespace sim::control
