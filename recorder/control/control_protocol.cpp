/*
 * Builds the socket path of a service folder, explains a failed connection in words for the tool's
 * user, and turns request and reply lines to and from compact JSON. The tool encodes a request and
 * decodes the reply, and the service does the reverse. Each side reads one line up to its newline.
 */
#include "control/control_protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sim::control {

QString socketPath(const QString& serviceDir) {
    return QDir(serviceDir).absoluteFilePath(QString::fromLatin1(kSocketName));
}

QString connectFailureText(const QString& serviceDir, QLocalSocket::LocalSocketError error,
                           const QString& detail) {
    const QString socket = socketPath(serviceDir);
    // This check comes before the socket error, so a file given as the folder is reported as such
    // whatever error the connection raised.
    if (QFileInfo(serviceDir).exists() && !QFileInfo(serviceDir).isDir()) {
        return QStringLiteral("%1 is not a folder: --dir names the service folder").arg(serviceDir);
    }
    switch (error) {
        case QLocalSocket::ServerNotFoundError:
            // A missing socket may mean there is no folder at all, so the folder's existence picks
            // between the two messages.
            if (!QFileInfo(serviceDir).isDir()) {
                return QStringLiteral("there is no service folder %1").arg(serviceDir);
            }
            return QStringLiteral("no service is running in %1: it has no socket %2")
                .arg(serviceDir, socket);
        case QLocalSocket::SocketAccessError:
            return QStringLiteral(
                       "the socket %1 is not open to this user: run velmor-sim as the "
                       "user the service in %2 runs as")
                .arg(socket, serviceDir);
        case QLocalSocket::ConnectionRefusedError:
            return QStringLiteral(
                       "no service is running in %1: nothing listens on its socket %2 "
                       "(left behind by a service that stopped)")
                .arg(serviceDir, socket);
        // Errors with no known cause keep the socket's own text in `detail`.
        default:
            return QStringLiteral("no simulated recorder answers on %1: %2").arg(socket, detail);
    }
}

QByteArray encodeRequest(const QStringList& args) {
    // Compact output has no line breaks, and JSON escapes any newline inside a string, so the
    // appended '\n' is the only one and marks the end of the line.
    return QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) + '\n';
}

bool decodeRequest(const QByteArray& line, QStringList& args) {
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isArray()) {
        return false;
    }
    // `args` is cleared only once the document is an array, so a non-array leaves it as the caller
    // had it.
    args.clear();
    for (const QJsonValue& v : doc.array()) {
        // A single non-string element, such as a number, refuses the whole request.
        if (!v.isString()) {
            return false;
        }
        args << v.toString();
    }
    return true;
}

QByteArray encodeReply(const SimResult& result) {
    QJsonObject o;
    o.insert(QStringLiteral("ok"), result.ok);
    o.insert(QStringLiteral("text"), result.text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool decodeReply(const QByteArray& line, SimResult& result) {
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject()) {
        return false;
    }
    // Only the object shape is checked. A missing or non-boolean "ok" reads as false, and a
    // missing "text" reads as an empty string.
    result.ok = doc.object().value(QStringLiteral("ok")).toBool();
    result.text = doc.object().value(QStringLiteral("text")).toString();
    return true;
}

}  // namespace sim::control
