// Requests whose message ends before the body of their request (a record cut short, a header
// alone) through the whole service on loopback: each is a malformed message, answered -40
// before its handler runs, so that nothing reaches the database with fields read as zeros.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "records/role_rights.h"
#include "text/fixed_text.h"

using namespace harness;

namespace {

// A request of `len` bytes in all (Len, Kind 1 and Code set), shorter than the fixed size.
QByteArray shortRequest(int32_t code, int32_t len) {
    QByteArray m(len, '\0');
    wire::putI32(m, packet::kOffLen, len);
    wire::putU8(m, packet::kOffKind, packet::kKindRequest);
    wire::putI32(m, packet::kOffCode, code);
    return m;
}

TEST(ShortRequests, ARequestShorterThanItsBodyIsMalformedAndNeverReachesTheDatabase) {
    TestService service;
    ASSERT_TRUE(service.started());
    WireClient console;
    ASSERT_TRUE(console.connectTo(service.port()));
    ASSERT_TRUE(reply::isSuccess(console.login("TULPO", "tulpo"), rqAuthorize));
    const auto roles = [&] { return reply::roles(console.request(msg::request(rqSendRoleList))); };
    const auto programs = [&](int32_t list) {
        return reply::items<TPrgRec>(console.request(msg::request(list)), prgrec::kSize,
                                     readPrgRec);
    };
    const size_t rolesBefore = roles().size();

    struct Case {
        const char* what;
        int32_t code;
        int32_t len;
    };
    std::vector<Case> cases = {
        {"a role to add, the header alone", rqAddRole, 26},
        {"a role to delete, the header alone", rqDeleteRole, 26},
        {"a program to add, the header alone", rqAddPrg, 26},
        {"a program to add, its record a byte short", rqAddPrg, 26 + 98 - 1},
        {"a program to change, half its record", rqChangePrg, 26 + 49},
        {"a user to add, his record a byte short", rqAddUser, 276},
        {"a user to change, the header alone", rqChangeUser, 26},
        {"a user to delete, his login cut short", rqDeleteUser, 40},
        {"a login, the password cut short", rqAuthorize, 90},
        {"a mailbox number to check, the number cut short", rqCheckVcMailNo, 260},
        {"a schedule to add, the header alone", rqAddPlan, 26},
        {"a schedule to change, its record a byte short", rqEditPlan, 26 + 70 - 1},
        {"a schedule to delete, its code cut short", rqDeletePlan, 28},
        {"a channel's schedules, the channel cut short", rqSendPlan, 100},
        {"a channel to start, the header alone", rqStartThread, 26},
        {"a channel's program, its record a byte short", rqSetChannelPrg, 26 + 185 - 1},
        {"a role's rights, the header alone", rqSendRoleToRight, 26},
        {"a role's rights to set, the count cut short", rqSetRigths, 36},
        {"the event log, the count of names cut short", rqSendEventLog, 45},
        {"the report's channels, the mask missing", rqSendChannelsForReport, 42},
        {"a voice message's piece, the size cut short", rqSendChunkVcMail, 55},
        {"voice messages to delete, the header alone", rqDeleteVcMail, 26},
        {"a program's commands, the header alone", rqSendPrgCommands, 26},
        {"commands to save, the count missing", rqSavePrgCommands, 30},
        {"a prompt upload, the name's size missing", rqSaveAudioFile, 30},
        {"a menu tree to save, the header alone", rqSaveTreeMenu, 26},
        {"a flowchart to save, the length missing", rqSaveTree, 30},
        {"the database settings, their record a byte short", rqSetDBSource, 26 + 201 - 1},
        {"the service's settings, the header alone", rqSetServerParams, 26},
    };
    // The subroutine requests at every length from the header alone to 40 bytes.
    for (int32_t len = 26; len <= 40; ++len) {
        for (const int32_t code : {rqAddSubrtn, rqChangeSubrtn, rqDeleteSubrtn}) {
            if (code != rqDeleteSubrtn || len < 30) {
                cases.push_back({"a subroutine", code, len});
            }
        }
    }
    for (const Case& c : cases) {
        QByteArray m = shortRequest(c.code, c.len);
        // Whatever of a role's name fits in the bytes that came is there.
        if (c.code == rqAddRole || c.code == rqDeleteRole) {
            const QByteArray full = msg::withText(c.code, 51, rolerec::kNameChars, "Гости");
            m.replace(26, c.len - 26, full.mid(26, c.len - 26));
        }
        const QByteArray answer = console.request(m);
        EXPECT_TRUE(reply::isError(answer, errUnknownRequest))
            << c.what << " (" << c.code << ", Len " << c.len
            << "): " << reply::describe(answer).toStdString();
    }

    // Requests without a body are answered at the header's length.
    EXPECT_TRUE(reply::isSuccess(console.request(shortRequest(rqSendPrgList, 26)), rqSendPrgList));
    EXPECT_TRUE(
        reply::isSuccess(console.request(shortRequest(rqSendServerVer, 26)), rqSendServerVer));
    // Nothing was added, and no statement failed.
    EXPECT_EQ(roles().size(), rolesBefore);
    EXPECT_TRUE(programs(rqSendPrgList).empty());
    EXPECT_TRUE(programs(rqSendSubrtnList).empty());
    QFile log(QDir(service.dir()).filePath("service.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(logged.contains(QStringLiteral("Ошибка при выполнении запроса")))
        << logged.toStdString();
    // At its full length a request goes through.
    EXPECT_TRUE(reply::isSuccess(
        console.request(msg::withText(rqAddRole, 51, rolerec::kNameChars, "Гости")), rqAddRole));
}

}  // namespace
