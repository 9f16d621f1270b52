#pragma once
// Building the console's requests and reading the service's replies. Every
// reader checks the reply's length and counts against the bytes that carry
// them: a reply that lies reads as malformed, never past its end.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "records/user_rec.h"
#include "wire/packet.h"

namespace serverreply {

// How a requester takes a reply.
enum class Outcome {
    Success,      // Kind 1 and the request's code + 100
    Unconfirmed,  // Kind 1 and another code
    Error,        // Kind 0: an error code
};
Outcome classify(const QByteArray& reply, int32_t request);

// Request 1: the login at 30 and the password at 76, each at most 20 characters.
QByteArray loginRequest(const QString& login, const QString& password);

struct LoginReply {
    TUserRec user;
    packet::Rights rights{};
};
// Reply 101; nothing when the message is not a whole login reply.
std::optional<LoginReply> readLogin(const QByteArray& reply);

// Request 52, no body.
QByteArray versionRequest();
// Reply 152: an int32 length at 26 and that many characters from 30; nothing
// when the length is negative or runs past the message.
std::optional<QString> readVersion(const QByteArray& reply);

// The item count of a list reply (int32 at 26, items of `itemSize` bytes from
// 30); nothing when the count is negative or its items run past the message.
std::optional<int32_t> listCount(const QByteArray& reply, qsizetype itemSize);

}  // namespace serverreply
