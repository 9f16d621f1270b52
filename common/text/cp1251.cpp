#include "text/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace cp1251 {

namespace {

// Opening a converter looks the code page up by name, which costs far more than
// converting a short field; each thread keeps one of each and reuses it.
QStringEncoder& encoder() {
    // The error flag sticks, so a converter that met an error is rebuilt in place
    // (in place: the system converter keeps a pointer to its state).
    thread_local std::optional<QStringEncoder> enc;
    if (!enc || enc->hasError()) {
        enc.emplace("windows-1251", QStringConverter::Flag::Stateless);
    }
    return *enc;
}

QStringDecoder& decoder() {
    thread_local std::optional<QStringDecoder> dec;
    if (!dec || dec->hasError()) {
        dec.emplace("windows-1251", QStringConverter::Flag::Stateless);
    }
    return *dec;
}

}  // namespace

QByteArray encode(const QString& text) {
    QStringEncoder& enc = encoder();
    QByteArray out = enc.encode(text);
    if (enc.hasError() || out.size() != text.size()) {
        // Encode character by character so that each unmappable one becomes a single '?'.
        out.clear();
        out.reserve(text.size());
        for (QChar c : text) {
            QStringEncoder& one = encoder();
            QByteArray b = one.encode(QString(c));
            out.append(one.hasError() || b.size() != 1 ? QByteArray("?") : b);
        }
    }
    return out;
}

QString decode(const char* data, qsizetype size) {
    return decoder().decode(QByteArrayView(data, size));
}

QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

}  // namespace cp1251
