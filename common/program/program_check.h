#pragma once
// The check a compiled program passes before it is stored: integer parameters convert,
// key parameters hold touch-tone keys, used variables are declared or come from the
// commands that must fill them, and no index sends the interpreter outside the program.
// Shared by the service and the console.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "program/stored_command.h"
#include "program/stored_link.h"

// Upper-cases one character by the ASCII rule (a to z only).
char UpCaseChar(char c);

// The standard conversion of a whole text to a signed 32-bit integer: leading blanks, a
// "+" or "-" sign and a hexadecimal prefix "$", "x" or "0x" are accepted; an empty text, a
// trailing blank, any other character or a value out of range gives nothing. Hexadecimal
// values up to FFFFFFFF are taken as the 32-bit pattern they spell.
std::optional<int32_t> textToInt32(const QString& text);

// The part of the check that looks at one parameter (1 to 4) of a command alone, given as
// stored (Windows-1251): an integer parameter converts, a key parameter holds touch-tone
// keys. Parameters the check reads only against other commands (variable names), and those
// it does not read, pass. The console's property grid stores nothing this refuses.
bool ParamTextPasses(int32_t opcode, int number, const QByteArray& text);

// Index of the first command that fails the check, or -1 when every command passes.
int findBadCommand(const std::vector<TStoredCommand>& commands);

// True when the program may be stored. A program of no commands passes.
bool CheckProgram(const std::vector<TStoredCommand>& commands);

// The same for a whole commands blob (count and records, nothing after them); a blob whose
// count is negative or disagrees with its length fails.
bool CheckProgram(const QByteArray& blob);

// True when every link joins two commands of the program, every BranchLink names a link or
// is -1, and every link field of the commands names a link or is -1.
bool CheckLinks(const std::vector<TStoredCommand>& commands, const std::vector<TStoredLink>& links);
