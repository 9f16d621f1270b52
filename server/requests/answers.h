#pragma once
// How a handler answers from what a store read: -35 when the read failed, the
// request's own code when the row it looked for is there (or missing).
//
//     if (!refuseIfFound(rq, d.users.roleHasUsers(name), errRoleHasUsers) ||
//         !refuseIfFound(rq, d.users.roleHasRights(name), errRoleHasRights)) {
//         return;
//     }

#include "db/store.h"
#include "protocol/console_server.h"
#include "protocol/replies.h"
#include "protocol/request_table.h"
#include "wire/codes.h"
#include "wire/packet.h"

// Answers the request with an error code.
inline void answer(const Request& rq, int32_t code) {
    rq.server.SendCode(code, rq.handle);
}

// True when the read worked; otherwise the request is answered -35.
template <typename T>
bool readOk(const Request& rq, const db::Fetched<T>& read) {
    if (!read.ok) {
        answer(rq, errQuery);
    }
    return read.ok;
}

// True when the read worked and found nothing; otherwise answered -35 or `code`.
inline bool refuseIfFound(const Request& rq, const db::Fetched<bool>& found, int32_t code) {
    if (readOk(rq, found) && found.value) {
        answer(rq, code);
    }
    return found.ok && !found.value;
}

// True when the read worked and found the row; otherwise answered -35 or `code`.
inline bool refuseIfMissing(const Request& rq, const db::Fetched<bool>& found, int32_t code) {
    if (readOk(rq, found) && !found.value) {
        answer(rq, code);
    }
    return found.ok && found.value;
}

// The list reply of `request` for the records a store read, or the -35 reply when the
// read failed.
template <typename Rec, typename Write>
QByteArray listReply(int32_t request, const db::Fetched<std::vector<Rec>>& rows, qsizetype itemSize,
                     Write write) {
    return rows.ok ? replies::listOf(request, rows.value, itemSize, write)
                   : packet::makeError(errQuery);
}
