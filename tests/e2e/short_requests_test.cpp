// Requests whose message ends before the body of their request (a record cut short, a header
// alone) through the whole service on loopback: each is a malformed message, answered -40
// before its handler runs, so that nothing reaches the database with fields read as zeros.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>

#include "harness/messages.h"
#include "harness/server_thread.h"
#include "harness/wire_client.h"
#include "protocol/request_table.h"
#include "records/channel_rec.h"
#include "records/plan_rec.h"
#include "records/role_rights.h"
#include "records/settings_recs.h"
#include "text/fixed_text.h"

using namespace harness;

namespace {

// A request of `len` bytes in all (Len, Kind 1 and Code set), no longer than the fixed size.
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

// The body of each request, as consoles send it: its record, or its fields up to the end of
// the last one the service reads (a tail after them carries its own count).
const std::map<int32_t, qsizetype> kBodies = {
    {rqAuthorize, userrec::kSize},
    {rqStartThread, channelrec::kSize},
    {rqAddPlan, planrec::kSize},
    {rqStopThread, channelrec::kSize},
    {rqSendChannelList, 0},
    {rqCheckVcMailNo, userrec::kSize},
    {rqSendPrgList, 0},
    {rqEditPlan, planrec::kSize},
    {rqSendSubrtnList, 0},
    {rqSendPlan, channelrec::kSize},
    {rqSetChannelPrg, channelrec::kSize},
    {rqSendEventLog, 8 + 8 + 1 + 4},  // the period, the kinds' mask, the count of channels
    {rqSendUserList, 0},
    {rqSendRoleList, 0},
    {rqChangeUser, userrec::kSize},
    {rqAddUser, userrec::kSize},
    {rqDeletePlan, 4},       // the schedule's code
    {rqSendRoleToRight, 4},  // the role's code
    {rqSendRightList, 0},
    {rqSetRigths, 38 - 26},        // the role's code at 26, the count of rights at 34
    {rqAddRole, 51 + 21 - 26},     // the name, 21 bytes at 51
    {rqDeleteRole, 51 + 21 - 26},  // the name
    {rqDeleteUser, 30 + 21 - 26},  // the login, 21 bytes at 30
    {rqChangePrg, prgrec::kSize},
    {rqAddPrg, prgrec::kSize},
    {rqDeletePrg, 4},  // the program's code
    {rqSendVcMailList, 0},
    {rqSendChunkVcMail, 53 + 4 - 26},  // the message's code at 26, the offset, the size at 53
    {rqSendPrgCommands, 4},            // the program's code
    {rqSendPrgLinks, 4},
    {rqSavePrgCommands, 8},  // the program's code and the count of commands
    {rqSavePrglinks, 8},
    {rqSaveAudioFile, 8},  // the program's code and the size of the name
    {rqDeleteVcMail, 4},   // the count of messages
    {rqChangeSubrtn, prgrec::kSize},
    {rqAddSubrtn, prgrec::kSize},
    {rqDeleteSubrtn, 4},
    {rqSendSubrtnCommands, 4},
    {rqSendSubrtnLinks, 4},
    {rqSaveSubrtnCommands, 8},
    {rqSaveSubrtnLinks, 8},
    {rqSaveTreeMenu, 4},  // the program's code
    {rqSendTreeMenu, 4},
    {rqSaveTree, 8},  // the program's code and the length of the tree
    {rqSendTree, 4},
    {rqSendDBSource, 0},
    {rqSetDBSource, dbsourcerec::kSize},
    {rqSendServerParams, 0},
    {rqSendChannelsForReport, 8 + 8 + 1},  // the period and the kinds' mask
    {rqSendServerVer, 0},
    {rqSetServerParams, serverparamsrec::kSize},
};

// Every request of the protocol's table, from a console whose user holds none of the rights of
// a request with a body: a message a byte shorter than its body is malformed and answered -40
// before anything else is looked at (the rights, then the handler); at the body's length it is
// taken, and a request that needs a right the console lacks is refused for it (-4).
TEST(ShortRequests, EveryRequestOfTheTableIsRefusedAByteShortOfItsBody) {
    TestService service;
    ASSERT_TRUE(service.started());
    WireClient admin;
    ASSERT_TRUE(admin.connectTo(service.port()));
    ASSERT_TRUE(reply::isSuccess(admin.login("TULPO", "tulpo"), rqAuthorize));
    // A role needs a right to log in: one that opens only requests without a body.
    int granted = 0;
    for (int right = 1; right <= kRightCount && granted == 0; ++right) {
        const auto opens = [right](const RequestInfo& entry) {
            return kBodies.count(entry.code) > 0 && kBodies.at(entry.code) > 0 &&
                   std::count(entry.rights.begin(), entry.rights.end(), right) > 0;
        };
        granted = std::none_of(allRequests().begin(), allRequests().end(), opens) ? right : 0;
    }
    ASSERT_NE(granted, 0);
    ASSERT_TRUE(reply::isSuccess(
        admin.request(msg::withText(rqAddRole, 51, rolerec::kNameChars, "Наблюдатели")),
        rqAddRole));
    int32_t role = 0;
    for (const TRoleRec& r : reply::roles(admin.request(msg::request(rqSendRoleList)))) {
        role = r.name == QStringLiteral("Наблюдатели") ? r.code : role;
    }
    ASSERT_NE(role, 0);
    ASSERT_TRUE(reply::isSuccess(admin.request(msg::setRights(role, std::vector<int>{granted})),
                                 rqSetRigths));
    TUserRec guest;
    guest.login = QStringLiteral("GUEST");
    guest.password = QStringLiteral("secret");
    guest.roleCode = role;
    guest.active = true;
    ASSERT_TRUE(reply::isSuccess(admin.request(msg::user(rqAddUser, guest)), rqAddUser));
    WireClient console;
    ASSERT_TRUE(console.connectTo(service.port()));
    ASSERT_TRUE(reply::isSuccess(console.login("GUEST", "secret"), rqAuthorize));

    for (const RequestInfo& entry : allRequests()) {
        ASSERT_EQ(kBodies.count(entry.code), 1u) << entry.handlerName << ": no body here";
        const int32_t whole = int32_t(packet::kHeaderSize + kBodies.at(entry.code));
        if (whole > packet::kHeaderSize) {
            const QByteArray cut = console.request(shortRequest(entry.code, whole - 1));
            EXPECT_TRUE(reply::isError(cut, errUnknownRequest))
                << entry.handlerName << " (" << entry.code << ", Len " << whole - 1
                << "): " << reply::describe(cut).toStdString();
        }
        // A login of its own is no request of this console's.
        if (entry.code == rqAuthorize) {
            continue;
        }
        const QByteArray taken = console.request(shortRequest(entry.code, whole));
        EXPECT_FALSE(reply::isError(taken, errUnknownRequest))
            << entry.handlerName << " (" << entry.code << ", Len " << whole
            << "): " << reply::describe(taken).toStdString();
        const bool held = entry.rights.empty() ||
                          std::count(entry.rights.begin(), entry.rights.end(), granted) > 0;
        if (!held) {
            EXPECT_TRUE(reply::isError(taken, errNoRights))
                << entry.handlerName << ": " << reply::describe(taken).toStdString();
        }
    }
}

}  // namespace
