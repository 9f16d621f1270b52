// The bytes of the users, roles and rights requests, and the mailbox check's reply.

#include "user_requests.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"
#include "wire/byte_io.h"
#include "wire/codes.h"
#include "wire/packet.h"

namespace {

// Each case traces the length rule: 0 or 2 items give 38 or 38 + 212 = 250 bytes, both under the
// 277 floor, so the packet stays at 277; 3 items give 38 + 318 = 356 and 17 give 38 + 1802 = 1840.
TEST(UserRequests, SetRightsLengthFollowsTheItemCount) {
    struct Case {
        int items;
        int32_t len;
    };
    // max(38 + 106 n, 277)
    for (const Case c : {Case{0, 277}, Case{2, 277}, Case{3, 356}, Case{17, 1840}}) {
        std::vector<TRightRec> rights;
        for (int i = 1; i <= c.items; ++i) {
            // Odd i gives a checked item (1) and even i an unchecked one (0), so both states of
            // the flag have to survive the packet.
            rights.push_back({static_cast<uint8_t>(i % 2), i, QStringLiteral("Право %1").arg(i)});
        }
        const QByteArray m = userrq::setRights(42, rights);
        EXPECT_EQ(m.size(), c.len) << c.items;
        EXPECT_EQ(packet::len(m), c.len) << c.items;
        EXPECT_EQ(packet::code(m), rqSetRigths);
        EXPECT_EQ(wire::getI32(m, 26), 42);
        EXPECT_EQ(wire::getI32(m, 34), c.items);
        for (int i = 0; i < c.items; ++i) {
            // Item i is read back from its own 106-byte slot starting at 38 and must equal the
            // i-th item passed in, in the same order.
            EXPECT_EQ(readRightRec(m, 38 + i * 106), rights[static_cast<size_t>(i)]);
        }
    }
}

TEST(UserRequests, TextsSitAtTheirOffsetsCutToTheirFields) {
    const QByteArray del = userrq::deleteUser(QStringLiteral("  IVANOV  "));
    EXPECT_EQ(packet::code(del), rqDeleteUser);
    // The seven bytes at 30 show the two leading and two trailing blanks dropped and the login
    // ending in a zero byte.
    EXPECT_EQ(del.mid(30, 7), QByteArray("IVANOV\0", 7));

    // Twenty-five characters against a twenty-character field: the bytes at 51 must hold the first
    // twenty, cp1251-encoded, then a zero byte.
    const QString longName(25, QChar(0x0420));  // "Р"
    for (const QByteArray& m : {userrq::addRole(longName), userrq::deleteRole(longName)}) {
        EXPECT_EQ(m.size(), 277);
        EXPECT_EQ(m.mid(51, 21), cp1251::encode(QString(20, QChar(0x0420))) + '\0');
    }
    EXPECT_EQ(packet::code(userrq::addRole(longName)), rqAddRole);
    EXPECT_EQ(packet::code(userrq::deleteRole(longName)), rqDeleteRole);

    const QByteArray check =
        userrq::checkMailNo(QStringLiteral("1234567"), QStringLiteral("TULPO"));
    EXPECT_EQ(packet::code(check), rqCheckVcMailNo);
    // A seven-digit number is cut to its first five digits, "12345", with a zero byte after them.
    EXPECT_EQ(check.mid(250, 6), QByteArray("12345\0", 6));
    EXPECT_EQ(check.mid(30, 6), QByteArray("TULPO\0", 6));

    EXPECT_EQ(wire::getI32(userrq::roleRights(9), 26), 9);
    EXPECT_EQ(packet::code(userrq::roleRights(9)), rqSendRoleToRight);
}

TEST(UserRequests, ChangeAndAddCarryTheWholeRecord) {
    TUserRec u;
    u.login = QStringLiteral("PETROV");
    u.roleCode = 3;
    u.surname = QStringLiteral("Петров");
    u.mailNo = QStringLiteral("204");
    u.active = true;
    for (const auto& [m, code] : {std::pair{userrq::changeUser(u), rqChangeUser},
                                  std::pair{userrq::addUser(u), rqAddUser}}) {
        EXPECT_EQ(m.size(), 277);
        EXPECT_EQ(packet::code(m), code);
        // Both requests must carry the same record at 26, and reading it back must give a record
        // equal to u.
        EXPECT_EQ(readUserRec(m, 26), u);
    }
}

TEST(UserRequests, MailboxReplyTellsWhetherTheNumberIsFree) {
    QByteArray free = packet::make(successCode(rqCheckVcMailNo));
    wire::putU8(free, 250, 1);
    // The reply with 1 put at 250 reads as free; a bare success reply without that byte set reads
    // as taken.
    EXPECT_TRUE(userrq::mailNoFree(free, 26));
    EXPECT_FALSE(userrq::mailNoFree(packet::make(successCode(rqCheckVcMailNo)), 26));
}

}  // namespace
