#pragma once
// The receive buffer of one console connection: collects the bytes that arrive
// and cuts them into whole messages at each message's Len. Bytes after one
// message's Len are the start of the next message.

#include <QByteArray>

#include "wire/packet.h"

class FrameBuffer {
public:
    enum class Result {
        Incomplete,  // wait for more bytes
        Message,     // one whole message was taken
        BadLength,   // Len is below the header size or above the largest allowed
    };

    void append(const QByteArray& bytes);

    // Takes the next whole message into `message`; a Len above `maxLength` is a
    // BadLength. After BadLength the buffer is unusable (the message boundaries are
    // lost) and should be cleared.
    Result take(QByteArray& message, qsizetype maxLength = packet::kMaxMessage);
    // What take() would give, taking nothing: Message when a whole message is here.
    Result peek(qsizetype maxLength = packet::kMaxMessage) const;
    // The Len of the next message as its header claims, or 0 while fewer than four
    // of its bytes are here.
    int32_t nextLength() const;

    void clear();
    // Bytes held that belong to no message taken yet.
    qsizetype size() const { return data_.size() - pos_; }

private:
    QByteArray data_;
    qsizetype pos_ = 0;  // start of the first byte not yet taken
};
