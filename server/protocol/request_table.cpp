#include "protocol/request_table.h"

#include <algorithm>

#include "protocol/console_server.h"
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

QString Request::text(qsizetype offset, int fieldSize) const {
    return fixedtext::read(message, offset, fieldSize);
}

DeferredReply Request::defer() const {
    return server.defer(handle);
}

const std::vector<RequestInfo>& allRequests() {
    static const std::vector<RequestInfo> table = {
        {rqAuthorize, "Authorize", {}},
        {rqStartThread, "StartThread", {13}},
        {rqAddPlan, "AddPlan", {2}},
        {rqStopThread, "StopThread", {13}},
        {rqSendChannelList, "SendChannelList", {1, 2}},
        {rqCheckVcMailNo, "CheckVcMailNo", {}},
        {rqSendPrgList, "SendPrgList", {9, 10}},
        {rqEditPlan, "EditPlan", {2}},
        {rqSendSubrtnList, "SendSubrtnList", {9, 10}},
        {rqSendPlan, "SendPlan", {2}},
        {rqSetChannelPrg, "SetChannelPrg", {2}},
        {rqSendEventLog, "SendEventLog", {12}},
        {rqSendUserList, "SendUserList", {3, 4}},
        {rqSendRoleList, "SendRoleList", {6, 7}},
        {rqChangeUser, "ChangeUser", {4, 5}},
        {rqAddUser, "AddUser", {4}},
        {rqDeletePlan, "DeletePlan", {2}},
        {rqSendRoleToRight, "SendRoleToRight", {8, 16}},
        {rqSendRightList, "SendRightList", {8, 16}},
        {rqSetRigths, "SetRigths", {16}},
        {rqAddRole, "AddRole", {7}},
        {rqDeleteRole, "DeleteRole", {7}},
        {rqDeleteUser, "DeleteUser", {4}},
        {rqChangePrg, "ChangePrg", {10}},
        {rqAddPrg, "AddPrg", {10}},
        {rqDeletePrg, "DeletePrg", {10}},
        {rqSendVcMailList, "SendVcMailList", {14, 15}},
        {rqSendChunkVcMail, "SendChunkVcMail", {14, 15}},
        {rqSendPrgCommands, "SendPrgCommands", {9, 10}},
        {rqSendPrgLinks, "SendPrgLinks", {9, 10}},
        {rqSavePrgCommands, "SavePrgCommands", {10}},
        {rqSavePrglinks, "SavePrglinks", {10}},
        {rqSaveAudioFile, "SaveAudioFile", {10}},
        {rqDeleteVcMail, "DeleteVcMail", {14, 15}},
        {rqChangeSubrtn, "ChangeSubrtn", {10}},
        {rqAddSubrtn, "AddSubrtn", {10}},
        {rqDeleteSubrtn, "DeleteSubrtn", {10}},
        {rqSendSubrtnCommands, "SendSubrtnCommands", {9, 10}},
        {rqSendSubrtnLinks, "SendSubrtnLinks", {9, 10}},
        {rqSaveSubrtnCommands, "SaveSubrtnCommands", {10}},
        {rqSaveSubrtnLinks, "SaveSubrtnLinks", {10}},
        {rqSaveTreeMenu, "SaveTreeMenu", {10}},
        {rqSendTreeMenu, "SendTreeMenu", {9, 10}},
        {rqSaveTree, "SaveTree", {10}},
        {rqSendTree, "SendTree", {9, 10}},
        {rqSendDBSource, "SendDBSource", {11}},
        {rqSetDBSource, "SetDBSource", {11}},
        {rqSendServerParams, "SendServerParams", {11}},
        {rqSendChannelsForReport, "SendChannelsForReport", {17}},
        {rqSendServerVer, "SendServerVer", {}},
        {rqSetServerParams, "SetServerParams", {11}},
    };
    return table;
}

const RequestInfo* requestInfo(int32_t code) {
    const auto& table = allRequests();
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const RequestInfo& i, int32_t c) { return i.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

bool RequestTable::add(int32_t code, RequestHandler handler) {
    const RequestInfo* info = requestInfo(code);
    if (!info || !handler || entries_.count(code)) {
        return false;
    }
    entries_[code] = Entry{info, std::move(handler)};
    return true;
}

const RequestTable::Entry* RequestTable::find(int32_t code) const {
    const auto it = entries_.find(code);
    return it == entries_.end() ? nullptr : &it->second;
}
