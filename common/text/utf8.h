#pragma once
// UTF-8 bytes as text with every character kept. QString::fromUtf8() drops a U+FEFF at the
// start of the bytes, taking it for a byte-order mark; inside a file (a line of it, a value)
// that character is part of what is written there.

#include <QByteArray>
#include <QString>
#include <optional>

namespace utf8 {

// The text of `bytes`, a U+FEFF at their start included; nothing when they are no UTF-8.
std::optional<QString> decode(const QByteArray& bytes);
// The same, with bytes that are no UTF-8 as replacement characters.
QString text(const QByteArray& bytes);

}  // namespace utf8
