/*
 * Reads and writes the fields of one fixed-size recorder message kept in a single byte buffer, at
 * the offsets the header lays out. Integers and the time go through the wire helpers, and texts go
 * through fixedtext. Setters overwrite their field in place, so fields that share offset 16 or 52
 * overwrite each other.
 */
#include "velmor/recorder_message.h"

#include <algorithm>

#include "text/fixed_text.h"
#include "wire/byte_io.h"

// raw_ starts as kSize zero bytes. Only setBytes replaces it, and only with exactly kSize bytes,
// so every offset read below stays inside the buffer.
TRecorderMessage::TRecorderMessage(int32_t code, tdt::TDateTime time) : raw_(kSize, '\0') {
    wire::putI32(raw_, 0, kSize);
    setCode(code);
    setTime(time);
}

bool TRecorderMessage::setBytes(const QByteArray& bytes) {
    if (bytes.size() != kSize) {
        return false;
    }
    raw_ = bytes;
    return true;
}

int32_t TRecorderMessage::size() const {
    return wire::getI32(raw_, 0);
}
int32_t TRecorderMessage::code() const {
    return wire::getI32(raw_, 4);
}
tdt::TDateTime TRecorderMessage::time() const {
    return wire::getF64(raw_, 8);
}
int32_t TRecorderMessage::arg() const {
    return wire::getI32(raw_, kArgOffset);
}
// argText32 and argText36 read the same offset; the message code decides which one applies.
QString TRecorderMessage::argText32() const {
    return fixedtext::read(raw_, kArgOffset, 32);
}
QString TRecorderMessage::argText36() const {
    return fixedtext::read(raw_, kArgOffset, 36);
}
QString TRecorderMessage::text20() const {
    return fixedtext::read(raw_, kText20Offset, 32);
}
QString TRecorderMessage::text260() const {
    return fixedtext::read(raw_, kText52Offset, 260);
}
QString TRecorderMessage::text36At52() const {
    return fixedtext::read(raw_, kText52Offset, 36);
}
int32_t TRecorderMessage::tail() const {
    return wire::getI32(raw_, kTailOffset);
}

QByteArray TRecorderMessage::recordData() const {
    // The count is taken from the argument field and clamped. For example, 100 gives 32 bytes, and
    // a negative count gives an empty array.
    const int32_t count = std::clamp<int32_t>(arg(), 0, kMaxRecordData);
    return raw_.mid(kText20Offset, count);
}

void TRecorderMessage::setCode(int32_t code) {
    wire::putI32(raw_, 4, code);
}
void TRecorderMessage::setTime(tdt::TDateTime time) {
    wire::putF64(raw_, 8, time);
}
void TRecorderMessage::setArg(int32_t value) {
    wire::putI32(raw_, kArgOffset, value);
}
// Each text limit is one less than its field, which leaves room for the terminating NUL.
void TRecorderMessage::setArgText32(const QString& text) {
    fixedtext::write(raw_, kArgOffset, 31, text);
}
void TRecorderMessage::setArgText36(const QString& text) {
    fixedtext::write(raw_, kArgOffset, 35, text);
}
void TRecorderMessage::setText20(const QString& text) {
    fixedtext::write(raw_, kText20Offset, 31, text);
}
void TRecorderMessage::setText260(const QString& text) {
    fixedtext::write(raw_, kText52Offset, 259, text);
}
void TRecorderMessage::setText36At52(const QString& text) {
    fixedtext::write(raw_, kText52Offset, 35, text);
}
void TRecorderMessage::setTail(int32_t value) {
    wire::putI32(raw_, kTailOffset, value);
}

void TRecorderMessage::setRecordData(const QByteArray& audio) {
    // Audio longer than kMaxRecordData is cut, so a 50-byte input stores 32 bytes and a count of
    // 32. Old bytes past a shorter part stay in place, and only the count marks which bytes are
    // valid.
    const QByteArray part = audio.left(kMaxRecordData);
    setArg(static_cast<int32_t>(part.size()));
    // The replacement has the same length as the span it replaces, so the record stays kSize long.
    raw_.replace(kText20Offset, part.size(), part);
}
