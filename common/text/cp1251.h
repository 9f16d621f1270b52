#pragma once
// Windows-1251 at the wire and file boundaries; QString everywhere inside.

#include <QByteArray>
#include <QString>

namespace cp1251 {

// Encodes text as Windows-1251, one byte a character; characters the code page
// lacks become '?'.
QByteArray encode(const QString& text);
// The same into `out`, which has room for `size` bytes.
void encodeTo(const QChar* text, qsizetype size, char* out);

// Whether every character of `text` has a byte in the code page.
bool fits(const QString& text);

// Decodes Windows-1251 bytes.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

}  // namespace cp1251
