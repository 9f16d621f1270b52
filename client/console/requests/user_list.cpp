/*
 * Asks for the user list and parses each fixed-size user record in reply order.
 */
#include "user_list.h"

#include "list_request.h"
#include "wire/codes.h"

std::optional<std::vector<TUserRec>> RequestUserList(ConsoleSession& session) {
    return consolerequests::requestList(session, packet::make(rqSendUserList), userrec::kSize,
                                        readUserRec);
}
