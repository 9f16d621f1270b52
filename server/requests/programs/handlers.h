/*
 * Declares the handlers of the program and subroutine requests. Each takes the request and the
 * shared Deps and answers the request itself, with a reply or an error code.
 * registerProgramRequests maps the request codes to them.
 */
#pragma once
// The handlers of the program and subroutine requests.

#include "protocol/request_table.h"
#include "requests/programs/programs_common.h"

namespace programs {

// Catalogue.
void SendPrgList(const Request& rq, const Deps& d);
void SendSubrtnList(const Request& rq, const Deps& d);
void ChangePrg(const Request& rq, const Deps& d);
void AddPrg(const Request& rq, const Deps& d);
void DeletePrg(const Request& rq, const Deps& d);
void ChangeSubrtn(const Request& rq, const Deps& d);
void AddSubrtn(const Request& rq, const Deps& d);
void DeleteSubrtn(const Request& rq, const Deps& d);

// Contents.
void SendPrgCommands(const Request& rq, const Deps& d);
void SendPrgLinks(const Request& rq, const Deps& d);
// Refused while a channel runs the program, and with errBadAlgorithm when CheckProgram rejects the
// commands.
void SavePrgCommands(const Request& rq, const Deps& d);
void SavePrglinks(const Request& rq, const Deps& d);
void SendSubrtnCommands(const Request& rq, const Deps& d);
void SendSubrtnLinks(const Request& rq, const Deps& d);
void SaveSubrtnCommands(const Request& rq, const Deps& d);
void SaveSubrtnLinks(const Request& rq, const Deps& d);
void SaveTreeMenu(const Request& rq, const Deps& d);
// Sent as a plain blob, while SendTree sends a counted reply.
void SendTreeMenu(const Request& rq, const Deps& d);
// Stores the length-prefixed bytes of the message as they are.
void SaveTree(const Request& rq, const Deps& d);
void SendTree(const Request& rq, const Deps& d);

// Prompt upload.
void SaveAudioFile(const Request& rq, const Deps& d);

}  // namespace programs
