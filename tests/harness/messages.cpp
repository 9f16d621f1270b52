/*
 * Builds request packets for tests and checks reply packets. Each msg builder starts from
 * request(code) and writes its fields at fixed byte offsets with the wire, fixedtext and record
 * writers; larger requests pass an explicit size. The reply functions check header fields against
 * the packet's real size and decode lists of fixed-size records through items with a record size
 * and a reader function.
 */
#include "harness/messages.h"

#include "text/cp1251.h"
#include "text/fixed_text.h"

namespace harness {
namespace msg {

QByteArray request(int32_t code) {
    return packet::make(code);
}

QByteArray request(int32_t code, qsizetype size) {
    return packet::make(code, packet::kKindRequest, size);
}

QByteArray withI32(int32_t code, qsizetype offset, int32_t value) {
    QByteArray m = request(code);
    wire::putI32(m, offset, value);
    return m;
}

QByteArray withText(int32_t code, qsizetype offset, int maxChars, const QString& text) {
    QByteArray m = request(code);
    fixedtext::write(m, offset, maxChars, text);
    return m;
}

QByteArray user(int32_t code, const TUserRec& rec) {
    QByteArray m = request(code);
    writeUserRec(m, packet::kOffBody, rec);
    return m;
}

QByteArray login(const QString& login, const QString& password) {
    TUserRec u;
    u.login = login;
    u.password = password;
    return user(rqAuthorize, u);
}

QByteArray setRights(int32_t roleCode, const std::vector<TRightRec>& items) {
    // The size is 38 bytes plus one record per item. The role code goes at 26, the count at 34 and
    // the records start at 38; three items take 38 + 3 * rightrec::kSize bytes.
    QByteArray m = request(rqSetRigths, 38 + qsizetype(items.size()) * rightrec::kSize);
    wire::putI32(m, 26, roleCode);
    wire::putI32(m, 34, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        writeRightRec(m, 38 + qsizetype(i) * rightrec::kSize, items[i]);
    }
    return m;
}

QByteArray setRights(int32_t roleCode, const std::vector<int>& granted) {
    // Builds one record for every right from 1 to kRightCount, with flag 1 only for listed
    // numbers. Duplicates change nothing, and numbers outside that range are ignored.
    std::vector<TRightRec> items;
    for (int r = 1; r <= kRightCount; ++r) {
        const bool on = std::find(granted.begin(), granted.end(), r) != granted.end();
        items.push_back({static_cast<uint8_t>(on ? 1 : 0), r, QString()});
    }
    return setRights(roleCode, items);
}

QByteArray program(int32_t code, const TPrgRec& rec) {
    QByteArray m = request(code);
    writePrgRec(m, packet::kOffBody, rec);
    return m;
}

QByteArray withTail(int32_t code, int32_t owner, int32_t first, const QByteArray& tail) {
    // The packet is never smaller than kFixedSize. Owner goes at 26, first at 30, and the tail is
    // copied from 34; a 10-byte tail asks for max(kFixedSize, 44) bytes.
    QByteArray m = request(code, std::max<qsizetype>(packet::kFixedSize, 34 + tail.size()));
    wire::putI32(m, 26, owner);
    wire::putI32(m, 30, first);
    m.replace(34, tail.size(), tail);
    return m;
}

QByteArray promptFile(qsizetype samples, char value) {
    // Lays out RIFF, a size placeholder, "WAVEfmt ", 20 bytes of 0x01, "data" and a zero
    // data-chunk size, then the samples. The RIFF size is patched to the total minus 8: 100
    // samples give 144 bytes and a field of 136.
    QByteArray w("RIFF");
    w += QByteArray(4, '\0');
    w += QByteArray("WAVEfmt ") + QByteArray(20, '\x01') + "data" + QByteArray(4, '\0');
    w += QByteArray(samples, value);
    wire::put<uint32_t>(w, 4, uint32_t(w.size() - 8));
    return w;
}

QByteArray upload(int32_t program, const QString& clientName, const QByteArray& file) {
    // The name is CP1251 text ending in a NUL. first carries its byte count including that NUL,
    // and the file bytes follow it in the tail.
    const QByteArray name = cp1251::encode(clientName) + '\0';
    return withTail(rqSaveAudioFile, program, int32_t(name.size()), name + file);
}

}  // namespace msg

namespace reply {

bool isSuccess(const QByteArray& m, int32_t request) {
    // Success means at least a full header, the request kind, the success code for that request,
    // and a declared length equal to the real size.
    return m.size() >= packet::kHeaderSize && packet::kind(m) == packet::kKindRequest &&
           packet::code(m) == successCode(request) && packet::len(m) == m.size();
}

bool isError(const QByteArray& m, int32_t code) {
    // An error reply must be exactly kFixedSize bytes and carry the error kind with the given
    // code.
    return m.size() == packet::kFixedSize && packet::len(m) == packet::kFixedSize &&
           packet::kind(m) == packet::kKindError && packet::code(m) == code;
}

QString describe(const QByteArray& m) {
    // An empty buffer reads "no message"; any other buffer shows its code, kind, declared length
    // and real size.
    if (m.isEmpty()) {
        return QStringLiteral("no message");
    }
    return QStringLiteral("Code %1 Kind %2 Len %3 (%4 bytes)")
        .arg(packet::code(m))
        .arg(packet::kind(m))
        .arg(packet::len(m))
        .arg(m.size());
}

std::vector<TUserRec> users(const QByteArray& m) {
    return items<TUserRec>(m, userrec::kSize, readUserRec);
}
std::vector<TRoleRec> roles(const QByteArray& m) {
    return items<TRoleRec>(m, rolerec::kSize, readRoleRec);
}
std::vector<TRightRec> rights(const QByteArray& m) {
    return items<TRightRec>(m, rightrec::kSize, readRightRec);
}
std::vector<TRoleRightRec> roleRights(const QByteArray& m) {
    return items<TRoleRightRec>(m, rolerightrec::kSize, readRoleRightRec);
}

}  // namespace reply
}  // namespace harness
