#pragma once
// The user list (request 13) as the service sends it, in reply order: the users
// page shows it, and the program editors offer its logins. It tests no busy
// flag: its callers have.

#include <optional>
#include <vector>

#include "records/user_rec.h"

class ConsoleSession;

// Request 13; nothing when it failed (the user has been told why).
std::optional<std::vector<TUserRec>> RequestUserList(ConsoleSession& session);
