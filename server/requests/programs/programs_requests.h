#pragma once
// The requests about programs and subroutines: the catalogue (7, 9, 25, 26, 27,
// 36, 37, 38), their contents (30 to 33, 39 to 46) and the prompt upload (34).

#include "requests/programs/programs_common.h"

class RequestTable;

void registerProgramRequests(RequestTable& table, const programs::Deps& deps);
