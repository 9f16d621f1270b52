/*
 * Binds each program and subroutine request code to its handler in one table, so registration is a
 * single loop.
 */
#include "requests/programs/programs_requests.h"

#include "requests/programs/handlers.h"
#include "wire/codes.h"

void registerProgramRequests(RequestTable& table, const programs::Deps& deps) {
    using namespace programs;
    using Handler = void (*)(const Request&, const Deps&);
    // Plain function pointers keep every entry the same type, whichever file defines the handler.
    const std::pair<int32_t, Handler> handlers[] = {
        {rqSendPrgList, SendPrgList},
        {rqSendSubrtnList, SendSubrtnList},
        {rqChangePrg, ChangePrg},
        {rqAddPrg, AddPrg},
        {rqDeletePrg, DeletePrg},
        {rqChangeSubrtn, ChangeSubrtn},
        {rqAddSubrtn, AddSubrtn},
        {rqDeleteSubrtn, DeleteSubrtn},
        {rqSendPrgCommands, SendPrgCommands},
        {rqSendPrgLinks, SendPrgLinks},
        {rqSavePrgCommands, SavePrgCommands},
        {rqSavePrglinks, SavePrglinks},
        {rqSaveAudioFile, SaveAudioFile},
        {rqSendSubrtnCommands, SendSubrtnCommands},
        {rqSendSubrtnLinks, SendSubrtnLinks},
        {rqSaveSubrtnCommands, SaveSubrtnCommands},
        {rqSaveSubrtnLinks, SaveSubrtnLinks},
        {rqSaveTreeMenu, SaveTreeMenu},
        {rqSendTreeMenu, SendTreeMenu},
        {rqSaveTree, SaveTree},
        {rqSendTree, SendTree},
    };
    for (const auto& [code, handler] : handlers) {
        // deps is copied into every lambda. The copies hold references to the same stores, and
        // each copy of the shared_ptr points to the same promptWrites.
        table.add(code, [deps, h = handler](const Request& rq) { h(rq, deps); });
    }
}
