#pragma once
// Fixed NUL-terminated text fields of the records: char[N + 1] holding at most
// N Windows-1251 characters and a NUL.

#include <QByteArray>
#include <QString>
#include <QStringView>

// Copies the first min(length, maxLen) characters of `text` (as Windows-1251 bytes)
// to `dest` and puts a NUL right after them; bytes after the NUL are left as they were.
// `dest` must have room for maxLen + 1 bytes.
void MyCopy(QStringView text, char* dest, int maxLen);

namespace fixedtext {

// Writes `text` into the field at `offset` of a record buffer whose field is
// declared char[maxLen + 1]; the buffer grows with zeros when needed.
void write(QByteArray& buf, qsizetype offset, int maxLen, const QString& text);

// Reads the field at `offset`: up to the first NUL, at most fieldSize bytes,
// and never beyond the end of the buffer.
QString read(const QByteArray& buf, qsizetype offset, int fieldSize);
QString read(const char* field, int fieldSize);

}  // namespace fixedtext
