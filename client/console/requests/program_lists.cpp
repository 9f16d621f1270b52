/*
 * Fetches the program and subroutine catalogues through the shared list request. Each passes its
 * request message, the fixed record size and the record reader, so both lists are parsed the same
 * way.
 */
#include "program_lists.h"

#include "list_request.h"
#include "wire/codes.h"

std::optional<std::vector<TPrgRec>> RequestProgramList(ConsoleSession& session) {
    return consolerequests::requestList(session, packet::make(rqSendPrgList), prgrec::kSize,
                                        readPrgRec);
}

std::optional<std::vector<TPrgRec>> RequestSubroutineList(ConsoleSession& session) {
    return consolerequests::requestList(session, packet::make(rqSendSubrtnList), prgrec::kSize,
                                        readPrgRec);
}
