// The catalogue lists read from a scripted service: items in reply order, and a
// reply that cannot be read or an error shown to the user with no list.

#include "program_lists.h"

#include <gtest/gtest.h>

#include "session_rig_test_util.h"
#include "wire/codes.h"

namespace {

const bool appMade = ensureCoreApplication();

// Unlike the menu tree tests, this fixture answers every request with the single reply held in
// `answer`.
struct ProgramListsTest : ::testing::Test {
    SessionRig rig;
    ConsoleSession& session = rig.session;
    QByteArray answer;  // what the service sends to the next request

    void SetUp() override {
        rig.ui.recordStatus = false;
        rig.server.onRequest = [this](const QByteArray&, QTcpSocket& peer) { peer.write(answer); };
        ASSERT_TRUE(rig.open());
    }
};

// The count at 26 is written separately from the records, so a test can declare more items than
// the message holds. Records start at 30, one every prgrec::kSize bytes.
QByteArray listReply(int32_t request, const std::vector<TPrgRec>& items, int32_t count) {
    QByteArray m = packet::make(successCode(request), packet::kKindRequest,
                                packet::listLength(qsizetype(items.size()), prgrec::kSize));
    wire::putI32(m, 26, count);
    for (size_t i = 0; i < items.size(); ++i) {
        writePrgRec(m, 30 + qsizetype(i) * prgrec::kSize, items[i]);
    }
    return m;
}

TEST_F(ProgramListsTest, ListsInReplyOrderOrNothingWithTheReasonShown) {
    TPrgRec a;
    a.code = 7;
    a.name = QStringLiteral("Приветствие");
    TPrgRec b;
    b.code = 3;
    b.name = QStringLiteral("Ночной режим");
    using Request = std::optional<std::vector<TPrgRec>> (*)(ConsoleSession&);
    struct Case {
        const char* what;
        Request send;
        int32_t code;
        QByteArray answer;
        std::optional<std::vector<TPrgRec>> expected;
        QString box;
    };
    // "count beyond the message" declares 1000 records but carries one, so the list is rejected
    // and the box names 107 even though the code is right. In "another reply" a subroutine request
    // (9, expecting 109) receives 107 and is refused.
    const std::vector<Case> cases = {
        {"programs",
         RequestProgramList,
         rqSendPrgList,
         listReply(rqSendPrgList, {a, b}, 2),
         std::vector<TPrgRec>{a, b},
         {}},
        {"no subroutine",
         RequestSubroutineList,
         rqSendSubrtnList,
         listReply(rqSendSubrtnList, {}, 0),
         std::vector<TPrgRec>{},
         {}},
        {"count beyond the message", RequestProgramList, rqSendPrgList,
         listReply(rqSendPrgList, {a}, 1000), std::nullopt,
         QStringLiteral("box 16: Не пришло подтверждение с сервера #107")},
        {"another reply", RequestSubroutineList, rqSendSubrtnList, listReply(rqSendPrgList, {a}, 1),
         std::nullopt, QStringLiteral("box 16: Не пришло подтверждение с сервера #107")},
        {"refused", RequestProgramList, rqSendPrgList, packet::makeError(errNoRights), std::nullopt,
         QStringLiteral("box 16: Не достаточно прав для выполнения этой операции.")},
    };
    for (const Case& c : cases) {
        rig.ui.events.clear();
        rig.server.requests.clear();
        answer = c.answer;
        EXPECT_EQ(c.send(session), c.expected) << c.what;
        ASSERT_EQ(rig.server.requests.size(), 1u) << c.what;
        EXPECT_EQ(packet::code(rig.server.requests[0]), c.code) << c.what;
        EXPECT_EQ(rig.server.requests[0].size(), packet::kFixedSize) << c.what;
        // An empty expected box means no event at all.
        EXPECT_EQ(rig.ui.events, c.box.isEmpty() ? QStringList() : QStringList(c.box)) << c.what;
    }
}

}  // namespace
