#include "control/control_protocol.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sim::control {

QString socketPath(const QString& serviceDir) {
    return QDir(serviceDir).absoluteFilePath(QString::fromLatin1(kSocketName));
}

QByteArray encodeRequest(const QStringList& args) {
    return QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) + '\n';
}

bool decodeRequest(const QByteArray& line, QStringList& args) {
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isArray()) {
        return false;
    }
    args.clear();
    for (const QJsonValue& v : doc.array()) {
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
    result.ok = doc.object().value(QStringLiteral("ok")).toBool();
    result.text = doc.object().value(QStringLiteral("text")).toString();
    return true;
}

}  // namespace sim::control
