#pragma once
// Asking the service for a list or a record: the request goes through the
// session's standard handling, and the reply is read into typed records. A
// success reply whose count does not fit its length is not taken: the user is
// told it was not confirmed, as for any other reply that cannot be read.

#include <QByteArray>
#include <optional>
#include <vector>

#include "console_session.h"
#include "message_kind.h"
#include "server_errors.h"
#include "server_reply.h"
#include "wire/packet.h"

namespace consolerequests {

// Sends `request` and reads the list reply (int32 count at 26, items of
// `itemSize` bytes from 30) with `read`; nothing when the request failed (the
// user has been told why).
template <typename T>
std::optional<std::vector<T>> requestList(ConsoleSession& session, const QByteArray& request,
                                          qsizetype itemSize,
                                          T (*read)(const QByteArray&, qsizetype)) {
    const int32_t code = packet::code(request);
    const QByteArray reply = session.request(request);
    if (!session.replySucceeded(reply, code)) {
        return std::nullopt;
    }
    const std::optional<int32_t> count = serverreply::listCount(reply, itemSize);
    if (!count) {
        session.myMessageBox(servererrors::unconfirmedText(packet::code(reply)),
                             static_cast<int>(MsgType::Error));
        return std::nullopt;
    }
    std::vector<T> items;
    items.reserve(static_cast<size_t>(*count));
    for (int32_t i = 0; i < *count; ++i) {
        items.push_back(read(reply, packet::kOffBody + 4 + qsizetype(i) * itemSize));
    }
    return items;
}

// Sends `request` and reads the one record of its success reply at 26 with `read`;
// nothing when the request failed (the user has been told why).
template <typename T>
std::optional<T> requestRecord(ConsoleSession& session, const QByteArray& request,
                               T (*read)(const QByteArray&, qsizetype)) {
    const QByteArray reply = session.request(request);
    if (!session.replySucceeded(reply, packet::code(request))) {
        return std::nullopt;
    }
    return read(reply, packet::kOffBody);
}

// Sends a request whose success reply carries nothing; true on success.
inline bool requestDone(ConsoleSession& session, const QByteArray& request) {
    return session.replySucceeded(session.request(request), packet::code(request));
}

}  // namespace consolerequests
