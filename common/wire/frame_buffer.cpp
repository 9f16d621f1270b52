#include "wire/frame_buffer.h"

#include "wire/packet.h"

void FrameBuffer::append(const QByteArray& bytes) {
    if (pos_ > 0 && pos_ == data_.size()) {
        data_.clear();
        pos_ = 0;
    }
    // A message whose length is known is gathered in one block of that length, not in
    // blocks that double as it grows (up to twice its length held for a while); the pages
    // of the block take memory only as its bytes come.
    const int32_t len = nextLength();
    if (len > 0 && len <= packet::kMaxMessage && size() + bytes.size() < len &&
        data_.capacity() < pos_ + len) {
        data_.reserve(pos_ + len);
    }
    data_.append(bytes);
}

int32_t FrameBuffer::nextLength() const {
    return size() < 4 ? 0 : wire::getI32(data_, pos_ + packet::kOffLen);
}

FrameBuffer::Result FrameBuffer::peek(qsizetype maxLength) const {
    if (size() < 4) {
        return Result::Incomplete;
    }
    const int32_t len = nextLength();
    if (len < packet::kHeaderSize || len > maxLength) {
        return Result::BadLength;
    }
    return size() < len ? Result::Incomplete : Result::Message;
}

FrameBuffer::Result FrameBuffer::take(QByteArray& message, qsizetype maxLength) {
    const Result next = peek(maxLength);
    if (next != Result::Message) {
        return next;
    }
    const int32_t len = nextLength();
    message = data_.mid(pos_, len);
    pos_ += len;
    // Drop what was taken once it is most of the buffer, so that many small
    // messages in one read do not copy the rest again and again.
    if (pos_ == data_.size()) {
        data_.clear();
        pos_ = 0;
    } else if (pos_ > data_.size() / 2) {
        data_.remove(0, pos_);
        pos_ = 0;
    }
    return Result::Message;
}

void FrameBuffer::clear() {
    data_.clear();
    pos_ = 0;
}
