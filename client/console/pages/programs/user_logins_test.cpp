/*
 * Checks activeLoginsOf on hand-built user-list replies whose count field can disagree with the
 * records actually written.
 */
#include "user_logins.h"

#include <gtest/gtest.h>

#include "records/user_rec.h"
#include "wire/packet.h"

namespace {

// The count is written separately from the records, so a test can claim more records than the
// reply holds. The length leaves room for exactly users.size() records.
QByteArray userList(const std::vector<std::pair<QString, bool>>& users, int32_t count) {
    QByteArray m =
        packet::make(rqSendUserList + kSuccessOffset, packet::kKindRequest,
                     packet::listLength(static_cast<qsizetype>(users.size()), userrec::kSize));
    wire::putI32(m, packet::kOffBody, count);
    for (size_t i = 0; i < users.size(); ++i) {
        TUserRec u;
        u.login = users[i].first;
        u.active = users[i].second;
        writeUserRec(m, packet::kOffBody + 4 + static_cast<qsizetype>(i) * userrec::kSize, u);
    }
    return m;
}

TEST(UserLogins, ActiveUsersInListOrderAndACountBeyondTheReplyRefused) {
    const std::vector<std::pair<QString, bool>> users{
        {"TULPO", true}, {"IVANOV", false}, {"PETROV", true}};
    EXPECT_EQ(activeLoginsOf(userList(users, 3)), QStringList({"TULPO", "PETROV"}));
    EXPECT_EQ(activeLoginsOf(userList({}, 0)), QStringList());
    // With room for three records, a count of 4 does not fit and is refused, as is a negative
    // count.
    EXPECT_EQ(activeLoginsOf(userList(users, 4)), std::nullopt);
    EXPECT_EQ(activeLoginsOf(userList(users, -1)), std::nullopt);
    // Twenty zero bytes read as a count of 0, so the refusal here comes from the reply being
    // shorter than the body start plus the count.
    EXPECT_EQ(activeLoginsOf(QByteArray(20, '\0')), std::nullopt);
}

}  // namespace
