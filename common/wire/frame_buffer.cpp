#include "wire/frame_buffer.h"

#include "wire/packet.h"

void FrameBuffer::append(const QByteArray& bytes) {
    if (pos_ > 0 && pos_ == data_.size()) {
        data_.clear();
        pos_ = 0;
    }
    data_.append(bytes);
}

FrameBuffer::Result FrameBuffer::take(QByteArray& message) {
    if (size() < 4) {
        return Result::Incomplete;
    }
    const int32_t len = wire::getI32(data_, pos_ + packet::kOffLen);
    if (len < packet::kHeaderSize || len > packet::kMaxMessage) {
        return Result::BadLength;
    }
    if (size() < len) {
        return Result::Incomplete;
    }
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
