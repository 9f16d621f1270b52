#pragma once
// The handlers of the program and subroutine requests.

#include "protocol/request_table.h"
#include "requests/programs/programs_common.h"

namespace programs {

// Catalogue.
void SendPrgList(const Request& rq, const Context& ctx);
void SendSubrtnList(const Request& rq, const Context& ctx);
void ChangePrg(const Request& rq, const Context& ctx);
void AddPrg(const Request& rq, const Context& ctx);
void DeletePrg(const Request& rq, const Context& ctx);
void ChangeSubrtn(const Request& rq, const Context& ctx);
void AddSubrtn(const Request& rq, const Context& ctx);
void DeleteSubrtn(const Request& rq, const Context& ctx);

// Contents.
void SendPrgCommands(const Request& rq, const Context& ctx);
void SendPrgLinks(const Request& rq, const Context& ctx);
void SavePrgCommands(const Request& rq, const Context& ctx);
void SavePrglinks(const Request& rq, const Context& ctx);
void SendSubrtnCommands(const Request& rq, const Context& ctx);
void SendSubrtnLinks(const Request& rq, const Context& ctx);
void SaveSubrtnCommands(const Request& rq, const Context& ctx);
void SaveSubrtnLinks(const Request& rq, const Context& ctx);
void SaveTreeMenu(const Request& rq, const Context& ctx);
void SendTreeMenu(const Request& rq, const Context& ctx);
void SaveTree(const Request& rq, const Context& ctx);
void SendTree(const Request& rq, const Context& ctx);

// Prompt upload.
void SaveAudioFile(const Request& rq, const Context& ctx);

}  // namespace programs
