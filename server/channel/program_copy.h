#pragma once
// The channel thread's own copy of a compiled program: the fields it runs, with every
// parameter upper-cased so that variable names match whatever case they were written in.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct RunCommand {
    int32_t Opcode = 0;
    std::array<QString, 4> Params;  // Param1 to Param4, upper-cased, at most 100 characters
    int32_t PairIndex = -1;
    int32_t NextIndex = -1;
    int32_t YesIndex = -1;
    int32_t NoIndex = -1;

    const QString& P(int number) const { return Params[number - 1]; }
};

// Copies the program (int32 count, then the records). Only the records that the bytes
// really hold are taken, whatever the count says; a negative count gives no commands.
std::vector<RunCommand> copyProgram(const QByteArray& program);
