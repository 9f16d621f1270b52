/*
 * Converts between QString and Windows-1251 by table look-up. Tables decodes all 256 bytes once
 * through Qt's converter into toUnicode, and inverts that into fromUnicode; tables() builds it on
 * first use. Encoding writes one byte per UTF-16 unit, and '?' where fromUnicode has no byte. fits
 * applies the same test without writing.
 */
#include "text/cp1251.h"

#include <QStringDecoder>
#include <array>

namespace cp1251 {

namespace {

// The code page's 256 characters, decoded once by Qt's own converter, and the
// reverse map for encoding; texts are converted by table look-up.
struct Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<uint8_t, 65536> fromUnicode{};  // 0: no byte for that character (but U+0000)

    Tables() {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i) {
            all[i] = static_cast<char>(i);
        }
        QStringDecoder dec("windows-1251", QStringConverter::Flag::Stateless);
        const QString chars = dec.decode(all);
        for (int i = 0; i < 256 && i < chars.size(); ++i) {
            toUnicode[i] = chars[i].unicode();
            // Bytes with no character decode to U+FFFD. Keeping them out of the reverse map makes
            // U+FFFD encode as '?'.
            if (chars[i] != QChar::ReplacementCharacter) {
                fromUnicode[chars[i].unicode()] = static_cast<uint8_t>(i);
            }
        }
    }
};

const Tables& tables() {
    // A function-local static is built on the first call, and its initialization is thread-safe.
    static const Tables t;
    return t;
}

}  // namespace

void encodeTo(const QChar* text, qsizetype size, char* out) {
    const Tables& t = tables();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        const uint8_t b = t.fromUnicode[u];
        // Zero means no byte, except for U+0000, whose byte really is 0: U+4E2D becomes '?', while
        // U+0000 stays 0.
        out[i] = static_cast<char>(b != 0 || u == 0 ? b : '?');
    }
}

QByteArray encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeTo(text.constData(), text.size(), out.data());
    return out;
}

bool fits(const QString& text) {
    const Tables& t = tables();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (t.fromUnicode[u] == 0 && u != 0) {
            return false;
        }
    }
    return true;
}

QString decode(const char* data, qsizetype size) {
    const Tables& t = tables();
    QString out(size, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        *o++ = QChar(t.toUnicode[static_cast<uint8_t>(data[i])]);
    }
    return out;
}

QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

}  // namespace cp1251
