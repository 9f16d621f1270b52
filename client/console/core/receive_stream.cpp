#include "receive_stream.h"

#include "wire/packet.h"

std::vector<QByteArray> ReceiveStream::append(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    if (malformed_) {
        return out;
    }
    buffer_.append(bytes);
    while (buffer_.size() >= 4) {
        const int32_t len = packet::len(buffer_);
        if (len < packet::kHeaderSize || len > packet::kMaxMessage) {
            malformed_ = true;
            buffer_.clear();
            break;
        }
        if (buffer_.size() < len) {
            break;
        }
        out.push_back(buffer_.left(len));
        buffer_.remove(0, len);
    }
    return out;
}

void ReceiveStream::reset() {
    buffer_.clear();
    malformed_ = false;
}
