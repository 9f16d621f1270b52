/*
 * Builds the login and version requests and reads the login, version and list replies. Each reader
 * first checks through wholeMessage that Len is sane, then checks any count against the bytes Len
 * covers before reading. classify decides from the kind and from whether the code equals
 * successCode(request), and the login and version readers accept only Success.
 */
#include "server_reply.h"

#include "text/cp1251.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

namespace serverreply {

namespace {
constexpr qsizetype kCountAt = 26;
constexpr qsizetype kItemsAt = 30;

// The message is at least as long as it says and says at least the header.
bool wholeMessage(const QByteArray& m) {
    // Len must cover at least the header and no more than the bytes present, so the readers may
    // use Len as the bound of what they read.
    return m.size() >= packet::kHeaderSize && packet::len(m) >= packet::kHeaderSize &&
           packet::len(m) <= m.size();
}
}  // namespace

Outcome classify(const QByteArray& reply, int32_t request) {
    if (packet::kind(reply) != packet::kKindRequest) {
        return Outcome::Error;
    }
    // For example, request 52 expects 152. A kind-1 reply with code 101 is Unconfirmed, and any
    // kind other than 1 is Error.
    return packet::code(reply) == successCode(request) ? Outcome::Success : Outcome::Unconfirmed;
}

QByteArray loginRequest(const QString& login, const QString& password) {
    QByteArray m = packet::make(rqAuthorize);
    // The login and password go at their user-record offsets inside the body, each cut to its
    // character limit.
    fixedtext::write(m, packet::kOffBody + userrec::kLogin, userrec::kLoginChars, login);
    fixedtext::write(m, packet::kOffBody + userrec::kPassword, userrec::kPasswordChars, password);
    return m;
}

std::optional<LoginReply> readLogin(const QByteArray& reply) {
    if (!wholeMessage(reply) || classify(reply, rqAuthorize) != Outcome::Success ||
        packet::len(reply) < packet::kOffBody + userrec::kSize) {
        return std::nullopt;
    }
    LoginReply r;
    r.user = readUserRec(reply, packet::kOffBody);
    r.rights = packet::rights(reply);
    return r;
}

QByteArray versionRequest() {
    return packet::make(rqSendServerVer);
}

std::optional<QString> readVersion(const QByteArray& reply) {
    if (!wholeMessage(reply) || classify(reply, rqSendServerVer) != Outcome::Success ||
        packet::len(reply) < kItemsAt) {
        return std::nullopt;
    }
    const int32_t n = wire::getI32(reply, kCountAt);
    // The count is bounded by Len minus 30: a 277-byte reply allows up to 247 characters.
    if (n < 0 || n > packet::len(reply) - kItemsAt) {
        return std::nullopt;
    }
    return cp1251::decode(reply.constData() + kItemsAt, n);
}

std::optional<int32_t> listCount(const QByteArray& reply, qsizetype itemSize) {
    if (!wholeMessage(reply) || packet::len(reply) < kItemsAt || itemSize <= 0) {
        return std::nullopt;
    }
    const int32_t n = wire::getI32(reply, kCountAt);
    // The room is divided by the item size instead of multiplying the count, so a count like
    // 0x7fffffff cannot overflow. 30 + 2*251 bytes hold 2 items, not 3.
    if (n < 0 || n > (packet::len(reply) - kItemsAt) / itemSize) {
        return std::nullopt;
    }
    return n;
}

}  // namespace serverreply
