/*
 * Hands received bytes to a FrameBuffer and drains every whole message from it. A bad length sets
 * the malformed mark, and later appends return nothing until reset clears the mark.
 */
#include "receive_stream.h"

std::vector<QByteArray> ReceiveStream::append(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    if (malformed_) {
        return out;
    }
    frames_.append(bytes);
    QByteArray message;
    for (;;) {
        const FrameBuffer::Result r = frames_.take(message);
        if (r == FrameBuffer::Result::Incomplete) {
            break;
        }
        if (r == FrameBuffer::Result::BadLength) {
            malformed_ = true;
            // Held bytes are dropped, because once a length is bad no later message boundary can
            // be found.
            frames_.clear();
            break;
        }
        out.push_back(message);
    }
    return out;
}

void ReceiveStream::reset() {
    frames_.clear();
    malformed_ = false;
}
