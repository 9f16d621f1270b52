/*
 * Fills and reads the records' fixed text fields. MyCopy encodes at most maxLen characters and
 * then a NUL, write grows the buffer first, and read stops at a NUL or at the field's end.
 */
#include "text/fixed_text.h"

#include <algorithm>
#include <cstring>

#include "text/cp1251.h"

void MyCopy(QStringView text, char* dest, int maxLen) {
    // One byte a character: the first maxLen characters, encoded in place.
    const qsizetype n = std::clamp<qsizetype>(text.size(), 0, std::max(maxLen, 0));
    cp1251::encodeTo(text.data(), n, dest);
    // n is at most maxLen, so this NUL lands within the maxLen + 1 bytes; a negative maxLen writes
    // only the NUL.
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
    // For example, offset 6 and fieldSize 10 in an 8-byte buffer read 2 bytes.
    const int avail = static_cast<int>(std::min<qsizetype>(fieldSize, buf.size() - offset));
    return read(buf.constData() + offset, avail);
}

}  // namespace fixedtext
