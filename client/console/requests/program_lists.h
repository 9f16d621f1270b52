#pragma once
// The catalogue lists of programs (request 7) and subroutines (request 9), each
// as the service sends them, in reply order. They test no busy flag: their
// callers have.

#include <optional>
#include <vector>

#include "records/prg_rec.h"

class ConsoleSession;

// Request 7; nothing when it failed (the user has been told why).
std::optional<std::vector<TPrgRec>> RequestProgramList(ConsoleSession& session);
// Request 9; the same.
std::optional<std::vector<TPrgRec>> RequestSubroutineList(ConsoleSession& session);
