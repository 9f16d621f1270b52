#pragma once
// Changing the catalogue of programs and subroutines: create (26, 37), change (25, 36)
// and delete (27, 38). Each goes through the session's standard handling and returns
// whether the service confirmed it; the caller asks for the list again. They test no busy
// flag: their callers have.

#include <QString>
#include <cstdint>

#include "records/prg_rec.h"

class ConsoleSession;

// A new program's catalogue entry: the name cut to 30 characters and the options a new
// program starts with (audio output and touch tones on, dial tone awaited, 100 ms wait for
// a recorder message, playback overlap 500).
TPrgRec newProgramRec(const QString& name);

bool CreateProgram(ConsoleSession& session, const QString& name);
bool CreateSubroutine(ConsoleSession& session, const QString& name);
bool ChangeProgram(ConsoleSession& session, const TPrgRec& rec);
bool ChangeSubroutine(ConsoleSession& session, const TPrgRec& rec);
bool DeleteProgram(ConsoleSession& session, int32_t code);
bool DeleteSubroutine(ConsoleSession& session, int32_t code);
