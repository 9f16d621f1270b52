#include "text/fixed_text.h"

#include <cstring>

#include "text/cp1251.h"

void MyCopy(const QString& text, char* dest, int maxLen) {
    const QByteArray bytes = cp1251::encode(text.left(maxLen));
    const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), maxLen));
    std::memcpy(dest, bytes.constData(), n);
    dest[n] = '\0';
}

namespace fixedtext {

void write(QByteArray& buf, qsizetype offset, int maxLen, const QString& text) {
    if (buf.size() < offset + maxLen + 1) {
        buf.append(QByteArray(offset + maxLen + 1 - buf.size(), '\0'));
    }
    MyCopy(text, buf.data() + offset, maxLen);
}

QString read(const char* field, int fieldSize) {
    const void* nul = std::memchr(field, 0, fieldSize);
    const int len = nul ? static_cast<int>(static_cast<const char*>(nul) - field) : fieldSize;
    return cp1251::decode(field, len);
}

QString read(const QByteArray& buf, qsizetype offset, int fieldSize) {
    if (offset < 0 || offset >= buf.size()) {
        return {};
    }
    const int avail = static_cast<int>(std::min<qsizetype>(fieldSize, buf.size() - offset));
    return read(buf.constData() + offset, avail);
}

}  // namespace fixedtext
