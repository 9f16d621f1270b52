/*
 * Reads the logins of active users from a user-list reply. activeLoginsOf checks the count field
 * against the room the reply has for fixed-size records before reading any. requestActiveLogins
 * sends the request only when the session is free, and turns a failed request or an inconsistent
 * reply into an empty list.
 */
#include "user_logins.h"

#include "console_session.h"
#include "records/user_rec.h"
#include "wire/packet.h"

std::optional<QStringList> activeLoginsOf(const QByteArray& reply) {
    constexpr qsizetype kItems = packet::kOffBody + 4;
    const int32_t count = wire::getI32(reply, packet::kOffBody);
    // Dividing the room by the record size, rather than multiplying the count, keeps a huge count
    // from overflowing. A reply with room for three records and a count of 4 gives 3 < 4, so it is
    // refused.
    if (count < 0 || reply.size() < kItems || count > (reply.size() - kItems) / userrec::kSize) {
        return std::nullopt;
    }
    QStringList logins;
    for (int32_t i = 0; i < count; ++i) {
        const TUserRec user = readUserRec(reply, kItems + i * userrec::kSize);
        if (user.active) {
            logins << user.login;
        }
    }
    return logins;
}

std::optional<QStringList> requestActiveLogins(ConsoleSession& session) {
    if (!session.readyForRequest()) {
        return std::nullopt;
    }
    const QByteArray reply = session.request(packet::make(rqSendUserList));
    if (!session.replySucceeded(reply, rqSendUserList)) {
        return QStringList();
    }
    // A success reply whose count disagrees with its length also gives an empty list, like a
    // failed request.
    return activeLoginsOf(reply).value_or(QStringList());
}
