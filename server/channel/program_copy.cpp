/*
 * Turns a stored program (an int32 count, then fixed-size records) into run commands: it copies
 * the opcode and the four branch indices, upper-cases each parameter and cuts it to
 * kParamMaxChars.
 */
#include "channel/program_copy.h"

#include <algorithm>

#include "program/stored_command.h"
#include "wire/byte_io.h"

std::vector<RunCommand> copyProgram(const QByteArray& program) {
    std::vector<RunCommand> out;
    // With fewer than 4 bytes there is no count to read, so the program is empty.
    if (program.size() < 4) {
        return out;
    }
    const qint64 count = wire::getI32(program, 0);
    const qint64 present = (program.size() - 4) / kStoredCommandSize;
    // Example: a count of 10 with bytes for only 3 records gives 3 commands, and a count of -2
    // gives none.
    const qint64 n = std::clamp<qint64>(count, 0, present);
    out.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        const std::optional<TStoredCommand> stored =
            readStoredCommand(program, 4 + i * kStoredCommandSize);
        RunCommand cmd;
        cmd.Opcode = stored->Opcode;
        for (int p = 1; p <= 4; ++p) {
            cmd.Params[p - 1] = stored->paramText(p).toUpper().left(kParamMaxChars);
        }
        cmd.PairIndex = stored->PairIndex;
        cmd.NextIndex = stored->NextIndex;
        cmd.YesIndex = stored->YesIndex;
        cmd.NoIndex = stored->NoIndex;
        out.push_back(std::move(cmd));
    }
    return out;
}
