#include "text/utf8.h"

#include <QStringDecoder>

namespace utf8 {

QString text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

std::optional<QString> decode(const QByteArray& bytes) {
    // Bytes that are no UTF-8 became replacement characters, which encode to other bytes.
    QString decoded = text(bytes);
    return decoded.toUtf8() == bytes ? std::optional<QString>(std::move(decoded)) : std::nullopt;
}

}  // namespace utf8
