/*
 * Tests the request table against the protocol's own rules and the reply builders' lengths. The
 * rules checked are: which codes take a handler, which rights and open requests the table holds,
 * and how Len, Kind and Code come out for each reply shape.
 */
#include "protocol/request_table.h"

#include <gtest/gtest.h>

#include "protocol/replies.h"
#include "wire/packet.h"

TEST(RequestTable, OnlyProtocolCodesAndOneHandlerEach) {
    RequestTable t;
    const RequestHandler h = [](const Request&) {};
    EXPECT_TRUE(t.add(rqSendUserList, h));
    EXPECT_FALSE(t.add(rqSendUserList, h));  // taken
    // Each code here fails for a different reason: 0 and -5 are below the first code, 21 and 47
    // are gaps, and 54 is past the last.
    for (const int32_t code : {0, 21, 47, 54, -5}) {
        EXPECT_FALSE(t.add(code, h)) << code;
    }
    ASSERT_NE(t.find(rqSendUserList), nullptr);
    EXPECT_EQ(t.find(rqSendUserList)->info->rights, (std::vector<int>{3, 4}));
    // A protocol code that no module has registered is still absent from find.
    EXPECT_EQ(t.find(rqSendRoleList), nullptr);
}

// Every right of the protocol opens at least one request, and the requests a
// console may send before logging in are exactly 1, 6 and 52.
TEST(RequestTable, RightsTableCoversEveryRight) {
    std::vector<int32_t> open;
    // Index 0 stays unused so that rights index the array directly, from 1 to kRightCount.
    std::array<bool, kRightCount + 1> used{};
    for (const RequestInfo& i : allRequests()) {
        if (i.rights.empty()) {
            open.push_back(i.code);
        }
        for (int r : i.rights) {
            ASSERT_GE(r, 1);
            ASSERT_LE(r, kRightCount);
            used[r] = true;
        }
    }
    // The codes are collected in table order, which is ascending.
    EXPECT_EQ(open, (std::vector<int32_t>{1, 6, 52}));
    for (int r = 1; r <= kRightCount; ++r) {
        EXPECT_TRUE(used[r]) << r;
    }
    EXPECT_EQ(allRequests().size(), 51u);  // 1..53 without 21 and 47
}

TEST(Replies, ShapesAndLengths) {
    struct Case {
        QByteArray m;
        int32_t len;
    };
    // Worked lengths: 30 + 251 = 281. For blobs, 300 + 27 = 327 and 100 + 27 = 127, which rises to
    // 277. Counted gives 300 + 30 = 330, and one more with the NUL.
    const Case cases[] = {
        {replies::list(rqSendUserList, 0, 251), 277},
        {replies::list(rqSendUserList, 1, 251), 281},
        {replies::blob(rqSendPrgCommands, QByteArray(300, 'x')), 327},
        {replies::blob(rqSendPrgCommands, QByteArray(100, 'x')), 277},
        {replies::counted(rqSendTree, QByteArray(300, 'x')), 330},
        {replies::counted(rqSendServerVer, QByteArray(300, 'x'), true), 331},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.size(), c.len);
        EXPECT_EQ(packet::len(c.m), c.len);
        EXPECT_EQ(packet::kind(c.m), 1);
    }
    const QByteArray empty = replies::list(rqSendUserList, 0, 251);
    EXPECT_EQ(packet::code(empty), 113);
    EXPECT_EQ(empty.count('\0'), 277 - 4);  // only Len (two bytes), Kind and Code are set
    const QByteArray counted = replies::counted(rqSendServerVer, "1.0", true);
    EXPECT_EQ(wire::getI32(counted, 26), 3);
    // The count is 3 and excludes the NUL, which still sits at 33.
    EXPECT_EQ(counted.mid(30, 4), QByteArray("1.0\0", 4));
}
