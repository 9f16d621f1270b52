/*
 * Maps TStoredCommand to and from its fixed-size record at the storedcmd field offsets. A command
 * list is packed as an int32 count followed by the records back to back. readCommandsBlob reads
 * such a list from any offset and reports where it ends, while unpackCommands accepts a blob only
 * when the list fills it exactly. The four parameter fields are reached by number through param,
 * which the readers and writers here go through.
 */
#include "program/stored_command.h"

#include <QtGlobal>
#include <cstring>

#include "text/fixed_text.h"
#include "wire/byte_io.h"

namespace {

constexpr qsizetype kCountSize = 4;

// The four parameter fields lie back to back: parameter 3 starts at kParam1 + 2 * kParamTextSize.
qsizetype paramOffset(int number) {
    return storedcmd::kParam1 + (number - 1) * kParamTextSize;
}

}  // namespace

TParamText& TStoredCommand::param(int number) {
    // Where assertions are compiled out, any number other than 1 to 3 reaches Param4.
    Q_ASSERT(number >= 1 && number <= 4);
    switch (number) {
        case 1:
            return Param1;
        case 2:
            return Param2;
        case 3:
            return Param3;
        default:
            return Param4;
    }
}

// Reuses the switch of the non-const overload, which only returns a reference.
const TParamText& TStoredCommand::param(int number) const {
    return const_cast<TStoredCommand*>(this)->param(number);
}

QString TStoredCommand::paramText(int number) const {
    return fixedtext::read(param(number).data(), kParamTextSize);
}

void TStoredCommand::setParamText(int number, const QString& text) {
    MyCopy(text, param(number).data(), kParamMaxChars);
}

TStoredCommand newStoredCommand(int32_t opcode) {
    TStoredCommand cmd;
    cmd.Opcode = opcode;
    return cmd;
}

void writeStoredCommand(QByteArray& buf, qsizetype offset, const TStoredCommand& cmd) {
    using namespace storedcmd;
    // Zero-fills the buffer out to the record's end, so a record can be appended at the current
    // size; bytes before offset are kept.
    if (buf.size() < offset + kStoredCommandSize) {
        buf.append(QByteArray(offset + kStoredCommandSize - buf.size(), '\0'));
    }
    wire::putI32(buf, offset + kOpcode, cmd.Opcode);
    wire::putU8(buf, offset + kParamCount, cmd.ParamCount);
    for (int n = 1; n <= 4; ++n) {
        // Whole fields are copied, including the bytes after the NUL, and readStoredCommand copies
        // them back the same way.
        std::memcpy(buf.data() + offset + paramOffset(n), cmd.param(n).data(), kParamTextSize);
    }
    wire::putI32(buf, offset + kPairIndex, cmd.PairIndex);
    for (int i = 0; i < 4; ++i) {
        wire::putI32(buf, offset + kBranchLayout + 4 * i, cmd.BranchLayout[i]);
    }
    wire::putI32(buf, offset + kInLink, cmd.InLink);
    wire::putI32(buf, offset + kInLink2, cmd.InLink2);
    wire::putI32(buf, offset + kOutLink, cmd.OutLink);
    wire::putI32(buf, offset + kNextIndex, cmd.NextIndex);
    wire::putI32(buf, offset + kYesIndex, cmd.YesIndex);
    wire::putI32(buf, offset + kNoIndex, cmd.NoIndex);
}

std::optional<TStoredCommand> readStoredCommand(const QByteArray& buf, qsizetype offset) {
    using namespace storedcmd;
    // A record that would run past the buffer gives nothing rather than a partial command.
    if (!wire::fits(buf, offset, kStoredCommandSize)) {
        return std::nullopt;
    }
    TStoredCommand cmd;
    cmd.Opcode = wire::getI32(buf, offset + kOpcode);
    cmd.ParamCount = wire::getU8(buf, offset + kParamCount);
    for (int n = 1; n <= 4; ++n) {
        std::memcpy(cmd.param(n).data(), buf.constData() + offset + paramOffset(n), kParamTextSize);
    }
    cmd.PairIndex = wire::getI32(buf, offset + kPairIndex);
    for (int i = 0; i < 4; ++i) {
        cmd.BranchLayout[i] = wire::getI32(buf, offset + kBranchLayout + 4 * i);
    }
    cmd.InLink = wire::getI32(buf, offset + kInLink);
    cmd.InLink2 = wire::getI32(buf, offset + kInLink2);
    cmd.OutLink = wire::getI32(buf, offset + kOutLink);
    cmd.NextIndex = wire::getI32(buf, offset + kNextIndex);
    cmd.YesIndex = wire::getI32(buf, offset + kYesIndex);
    cmd.NoIndex = wire::getI32(buf, offset + kNoIndex);
    return cmd;
}

// For example, 3 commands take 4 + 3 * kStoredCommandSize bytes.
qint64 commandsBlobSize(qint64 count) {
    return kCountSize + kStoredCommandSize * count;
}

QByteArray packCommands(const std::vector<TStoredCommand>& commands) {
    // The blob is sized in full here, so writeStoredCommand never needs to grow it.
    QByteArray blob(commandsBlobSize(static_cast<qint64>(commands.size())), '\0');
    wire::putI32(blob, 0, static_cast<int32_t>(commands.size()));
    for (size_t i = 0; i < commands.size(); ++i) {
        writeStoredCommand(blob, kCountSize + static_cast<qsizetype>(i) * kStoredCommandSize,
                           commands[i]);
    }
    return blob;
}

std::optional<std::vector<TStoredCommand>> readCommandsBlob(const QByteArray& data,
                                                            qsizetype offset, qsizetype* end) {
    if (!wire::fits(data, offset, kCountSize)) {
        return std::nullopt;
    }
    const int32_t count = wire::getI32(data, offset);
    // The count is trusted only once the bytes it promises are known to be there, so a negative or
    // inflated count fails before any allocation.
    if (count < 0 || commandsBlobSize(count) > data.size() - offset) {
        return std::nullopt;
    }
    std::vector<TStoredCommand> commands;
    commands.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        // Every record lies within the length checked above.
        commands.push_back(*readStoredCommand(data, offset + kCountSize + i * kStoredCommandSize));
    }
    // end is optional; it gives the first byte after the list, where trailing data may begin.
    if (end) {
        *end = offset + commandsBlobSize(count);
    }
    return commands;
}

std::optional<std::vector<TStoredCommand>> unpackCommands(const QByteArray& blob) {
    qsizetype end = 0;
    auto commands = readCommandsBlob(blob, 0, &end);
    // Unlike readCommandsBlob, any byte after the last record makes the blob fail, as does a
    // missing count.
    if (!commands || end != blob.size()) {
        return std::nullopt;
    }
    return commands;
}
