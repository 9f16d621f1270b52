/*
 * Holds the protocol's fixed description of each request code and the handlers that modules
 * register against it. allRequests builds a static table once, and requestInfo binary-searches it.
 * RequestTable::add accepts a handler only for a code found there, and stores a pointer to that
 * entry beside the handler, so find gives the dispatcher both the rights and the handler in one
 * lookup. Request's accessors read message fields by absolute offset, and defer hands the
 * connection's handle to the server.
 */
#include "protocol/request_table.h"

#include <algorithm>

#include "protocol/console_server.h"
#include "records/channel_rec.h"
#include "records/plan_rec.h"
#include "records/prg_rec.h"
#include "records/settings_recs.h"
#include "records/user_rec.h"
#include "text/fixed_text.h"
#include "wire/byte_io.h"
#include "wire/codes.h"

int32_t Request::code() const {
    return wire::getI32(message, packet::kOffCode);
}

int32_t Request::i32(qsizetype offset) const {
    return wire::getI32(message, offset);
}

uint8_t Request::u8(qsizetype offset) const {
    return wire::getU8(message, offset);
}

// Reads a fixed-size text field of fieldSize bytes starting at offset, decoded by fixedtext::read.
QString Request::text(qsizetype offset, int fieldSize) const {
    return fixedtext::read(message, offset, fieldSize);
}

// The handle, not the connection object, goes to the server, so an answer for a connection that
// has closed finds nothing to send to.
DeferredReply Request::defer() const {
    return server.defer(handle);
}

namespace {

// Bodies made of fields rather than a record: their length up to the end of the last field.
constexpr qsizetype kNoBody = 0;
// Body sizes are field ends minus the header's 26 bytes. For example, a 4-byte code at 26 ends at
// 30, giving 4.
constexpr qsizetype kCode = 4;             // a program's, subroutine's, plan's or role's code
constexpr qsizetype kCodeAndCount = 8;     // an owner's code and a count or length; a tail after
constexpr qsizetype kPeriodAndKinds = 17;  // two TDateTime and the kinds' mask
constexpr qsizetype kPeriodKindsAndNames = 21;    // ... and the count of channel names
// The role code is at 26 and the 4-byte item count at 34 ends at 38, so 38 - 26 = 12.
constexpr qsizetype kRoleCodeAndItems = 38 - 26;  // role code at 26, item count at 34
// A 21-byte name at 51 ends at 72, so the body is 46 bytes; the login below is 51 - 26 = 25.
constexpr qsizetype kRoleName = 51 + 21 - 26;     // char[21] at 51
constexpr qsizetype kLogin = 30 + 21 - 26;        // char[21] at 30
// The 4-byte size at 53 ends at 57, so the body is 31 bytes.
constexpr qsizetype kChunk = 53 + 4 - 26;         // code at 26, offset at 30, size at 53

}  // namespace

// The entries must stay in ascending code order, because requestInfo searches them with
// lower_bound. An entry out of order makes its own lookup, and others, return nullptr. The table
// is built on the first call, and the pointers handed out stay valid because it is never changed
// afterwards.
const std::vector<RequestInfo>& allRequests() {
    static const std::vector<RequestInfo> table = {
        {rqAuthorize, "Authorize", {}, userrec::kSize},
        {rqStartThread, "StartThread", {13}, channelrec::kSize},
        {rqAddPlan, "AddPlan", {2}, planrec::kSize},
        {rqStopThread, "StopThread", {13}, channelrec::kSize},
        {rqSendChannelList, "SendChannelList", {1, 2}, kNoBody},
        {rqCheckVcMailNo, "CheckVcMailNo", {}, userrec::kSize},
        {rqSendPrgList, "SendPrgList", {9, 10}, kNoBody},
        {rqEditPlan, "EditPlan", {2}, planrec::kSize},
        {rqSendSubrtnList, "SendSubrtnList", {9, 10}, kNoBody},
        {rqSendPlan, "SendPlan", {2}, channelrec::kSize},
        {rqSetChannelPrg, "SetChannelPrg", {2}, channelrec::kSize},
        {rqSendEventLog, "SendEventLog", {12}, kPeriodKindsAndNames},
        {rqSendUserList, "SendUserList", {3, 4}, kNoBody},
        {rqSendRoleList, "SendRoleList", {6, 7}, kNoBody},
        {rqChangeUser, "ChangeUser", {4, 5}, userrec::kSize},
        {rqAddUser, "AddUser", {4}, userrec::kSize},
        {rqDeletePlan, "DeletePlan", {2}, kCode},
        {rqSendRoleToRight, "SendRoleToRight", {8, 16}, kCode},
        {rqSendRightList, "SendRightList", {8, 16}, kNoBody},
        {rqSetRigths, "SetRigths", {16}, kRoleCodeAndItems},
        {rqAddRole, "AddRole", {7}, kRoleName},
        {rqDeleteRole, "DeleteRole", {7}, kRoleName},
        {rqDeleteUser, "DeleteUser", {4}, kLogin},
        {rqChangePrg, "ChangePrg", {10}, prgrec::kSize},
        {rqAddPrg, "AddPrg", {10}, prgrec::kSize},
        {rqDeletePrg, "DeletePrg", {10}, kCode},
        {rqSendVcMailList, "SendVcMailList", {14, 15}, kNoBody},
        {rqSendChunkVcMail, "SendChunkVcMail", {14, 15}, kChunk},
        {rqSendPrgCommands, "SendPrgCommands", {9, 10}, kCode},
        {rqSendPrgLinks, "SendPrgLinks", {9, 10}, kCode},
        {rqSavePrgCommands, "SavePrgCommands", {10}, kCodeAndCount},
        {rqSavePrglinks, "SavePrglinks", {10}, kCodeAndCount},
        {rqSaveAudioFile, "SaveAudioFile", {10}, kCodeAndCount},
        {rqDeleteVcMail, "DeleteVcMail", {14, 15}, kCode},  // the count; the codes after it
        {rqChangeSubrtn, "ChangeSubrtn", {10}, prgrec::kSize},
        {rqAddSubrtn, "AddSubrtn", {10}, prgrec::kSize},
        {rqDeleteSubrtn, "DeleteSubrtn", {10}, kCode},
        {rqSendSubrtnCommands, "SendSubrtnCommands", {9, 10}, kCode},
        {rqSendSubrtnLinks, "SendSubrtnLinks", {9, 10}, kCode},
        {rqSaveSubrtnCommands, "SaveSubrtnCommands", {10}, kCodeAndCount},
        {rqSaveSubrtnLinks, "SaveSubrtnLinks", {10}, kCodeAndCount},
        {rqSaveTreeMenu, "SaveTreeMenu", {10}, kCode},  // the levels after it
        {rqSendTreeMenu, "SendTreeMenu", {9, 10}, kCode},
        {rqSaveTree, "SaveTree", {10}, kCodeAndCount},
        {rqSendTree, "SendTree", {9, 10}, kCode},
        {rqSendDBSource, "SendDBSource", {11}, kNoBody},
        {rqSetDBSource, "SetDBSource", {11}, dbsourcerec::kSize},
        {rqSendServerParams, "SendServerParams", {11}, kNoBody},
        {rqSendChannelsForReport, "SendChannelsForReport", {17}, kPeriodAndKinds},
        {rqSendServerVer, "SendServerVer", {}, kNoBody},
        {rqSetServerParams, "SetServerParams", {11}, serverparamsrec::kSize},
    };
    return table;
}

const RequestInfo* requestInfo(int32_t code) {
    const auto& table = allRequests();
    // Finds the first entry whose code is not less than the one asked for. A gap such as 21 lands
    // on 22 and fails the equality check below.
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const RequestInfo& i, int32_t c) { return i.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

bool RequestTable::add(int32_t code, RequestHandler handler) {
    const RequestInfo* info = requestInfo(code);
    // An empty std::function is refused as well. With a duplicate, the first handler registered
    // stays.
    if (!info || !handler || entries_.count(code)) {
        return false;
    }
    // The Entry keeps a pointer into the static table, so the rights never have to be copied.
    entries_[code] = Entry{info, std::move(handler)};
    return true;
}

const RequestTable::Entry* RequestTable::find(int32_t code) const {
    const auto it = entries_.find(code);
    // std::map nodes do not move when others are inserted, so the pointer stays valid while the
    // table lives.
    return it == entries_.end() ? nullptr : &it->second;
}
