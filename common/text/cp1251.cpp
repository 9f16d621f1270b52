#include "text/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cp1251 {

QByteArray encode(const QString& text) {
    QStringEncoder enc("windows-1251", QStringConverter::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (enc.hasError() || out.size() != text.size()) {
        // Encode character by character so that each unmappable one becomes a single '?'.
        out.clear();
        out.reserve(text.size());
        for (QChar c : text) {
            QStringEncoder one("windows-1251", QStringConverter::Flag::Stateless);
            QByteArray b = one.encode(QString(c));
            out.append(one.hasError() || b.size() != 1 ? QByteArray("?") : b);
        }
    }
    return out;
}

QString decode(const char* data, qsizetype size) {
    QStringDecoder dec("windows-1251", QStringConverter::Flag::Stateless);
    return dec.decode(QByteArrayView(data, size));
}

QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

}  // namespace cp1251
