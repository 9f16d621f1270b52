#pragma once
// Collects the bytes that arrive from the service into whole messages. A message
// is whole when `Len` bytes are there; bytes beyond one message's `Len` start the
// next one, so a read that joins a reply and a notice yields both.

#include <QByteArray>
#include <vector>

#include "wire/frame_buffer.h"

class ReceiveStream {
public:
    // Appends received bytes and returns every message they complete, in order.
    // A `Len` outside 26 bytes .. 64 MiB marks the stream as malformed: nothing
    // more is returned until reset().
    std::vector<QByteArray> append(const QByteArray& bytes);

    bool malformed() const { return malformed_; }
    // Bytes of an unfinished message held back.
    qsizetype pending() const { return frames_.size(); }
    // Forgets held bytes and the malformed mark (a new connection).
    void reset();

private:
    FrameBuffer frames_;
    bool malformed_ = false;
};
