/*
 * Pairs each user, role and right request code with its handler and adds each pair to the request
 * table, wrapping the handler in a closure that carries its own copy of the dependencies.
 */
#include "requests/users/user_requests.h"

#include "requests/users/handlers.h"
#include "wire/codes.h"

namespace users {

void registerHandlers(RequestTable& table, const Deps& deps) {
    using Handler = void (*)(const Request&, const Deps&);
    const std::pair<int32_t, Handler> handlers[] = {
        {rqAuthorize, Authorize},
        {rqCheckVcMailNo, CheckVcMailNo},
        {rqSendUserList, SendUserList},
        {rqSendRoleList, SendRoleList},
        {rqChangeUser, ChangeUser},
        {rqAddUser, AddUser},
        {rqSendRoleToRight, SendRoleToRight},
        {rqSendRightList, SendRightList},
        {rqSetRigths, SetRigths},
        {rqAddRole, AddRole},
        {rqDeleteRole, DeleteRole},
        {rqDeleteUser, DeleteUser},
    };
    for (const auto& [code, handler] : handlers) {
        // Capturing `deps` by value copies only references, so every closure still reaches the
        // same store, workers and gate.
        table.add(code, [deps, h = handler](const Request& rq) { h(rq, deps); });
    }
}

}  // namespace users
