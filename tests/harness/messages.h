#pragma once
// Builders of console requests and readers of the service's replies, with every
// record at its offsets, for tests of any request module.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "records/prg_rec.h"
#include "records/role_rights.h"
#include "records/user_rec.h"
#include "wire/packet.h"

namespace harness {
namespace msg {

// A fixed request (277 bytes, Kind 1) with an empty body.
QByteArray request(int32_t code);
// A request of `size` bytes (at least 277).
QByteArray request(int32_t code, qsizetype size);
// A fixed request with an int32 at `offset`.
QByteArray withI32(int32_t code, qsizetype offset, int32_t value);
// A fixed request with a text field of `maxChars` characters at `offset`.
QByteArray withText(int32_t code, qsizetype offset, int maxChars, const QString& text);
// A fixed request carrying a user record at 26.
QByteArray user(int32_t code, const TUserRec& rec);
// Request 1: login at 30, password at 76.
QByteArray login(const QString& login, const QString& password);
// Request 20: role code at 26, item count at 34, the items from 38.
QByteArray setRights(int32_t roleCode, const std::vector<TRightRec>& items);
// Request 20 with the rights of `granted` checked.
QByteArray setRights(int32_t roleCode, const std::vector<int>& granted);
// A fixed request carrying a program or subroutine record at 26.
QByteArray program(int32_t code, const TPrgRec& rec);
// A request with the owner's code at 26, `first` at 30 and `tail` from 34, sent in
// max(277, 34 + tail) bytes.
QByteArray withTail(int32_t code, int32_t owner, int32_t first, const QByteArray& tail);
// A prompt file for request 34: a RIFF header and `samples` bytes of `value`.
QByteArray promptFile(qsizetype samples, char value);
// Request 34: the prompt `file` under the console's name `clientName` for `program`.
QByteArray upload(int32_t program, const QString& clientName, const QByteArray& file);

}  // namespace msg

namespace reply {

// True for a success reply to `request`: Kind 1 and Code request + 100.
bool isSuccess(const QByteArray& m, int32_t request);
// True for an error reply or notice with `code`: 277 bytes, Kind 0.
bool isError(const QByteArray& m, int32_t code);
// "Code 113 Kind 1 Len 281": for test failure messages.
QString describe(const QByteArray& m);

// The items of a list reply, each read by `read` at its offset; empty when Len or
// the count does not fit the message.
template <typename T>
std::vector<T> items(const QByteArray& m, qsizetype itemSize,
                     const std::function<T(const QByteArray&, qsizetype)>& read) {
    std::vector<T> out;
    const int32_t n = wire::getI32(m, 26);
    if (n < 0 || 30 + qsizetype(n) * itemSize > m.size()) {
        return out;
    }
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(read(m, 30 + qsizetype(i) * itemSize));
    }
    return out;
}

std::vector<TUserRec> users(const QByteArray& m);
std::vector<TRoleRec> roles(const QByteArray& m);
std::vector<TRightRec> rights(const QByteArray& m);
std::vector<TRoleRightRec> roleRights(const QByteArray& m);

}  // namespace reply
}  // namespace harness
