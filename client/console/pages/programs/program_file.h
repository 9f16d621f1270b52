#pragma once
// The program file that carries a menu tree (kind 1, "*.mnu") or an algorithm (kind 2,
// "*.alg") with every prompt file it names, from one installation to another. Little-endian,
// packed: the magic "KLD", the kind (byte), the version (uint16 257), the body of the kind,
// then the file section: int32 F, and F times int32 L, the short name with its NUL (L bytes),
// int32 size and the prompt's bytes.
//
// Reading checks every count and size against the bytes left in the file before anything is
// allocated, and checks every short name; the prompts' bytes are not read here but located,
// so that they can be copied to their files piece by piece once all is known to be sound.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "menu_tree.h"
#include "program/stored_command.h"
#include "program/stored_link.h"
#include "wire/packet.h"

class QIODevice;

namespace programfile {

inline constexpr uint8_t kKindTree = 1;
inline constexpr uint8_t kKindAlgorithm = 2;
inline constexpr uint16_t kVersion = 257;
// A short name fills a prompt field: at most 100 characters.
inline constexpr int kShortNameChars = kParamMaxChars;
// A prompt must travel to the service in one message with its name.
inline constexpr qint64 kMaxPromptBytes = packet::kMaxMessage - 1024;
// Records beyond what one message to the service holds could never be stored there.
inline constexpr qint64 kMaxRecordBytes = packet::kMaxMessage;

// Where a prompt of the file section lies in the file.
struct PromptEntry {
    QString name;
    qint64 offset = 0;
    qint64 size = 0;
};

enum class ReadError {
    None,
    NotProgram,     // no magic
    UnknownKind,    // a kind above 2
    WrongVersion,   // a version other than 257
    Damaged,        // ends early, or a count or size that does not fit
    BadPromptName,  // a short name that is not a bare file name, or named twice
};

struct ParsedFile {
    ReadError error = ReadError::None;
    uint8_t kind = 0;  // 0: a file of no kind, read and ignored
    // Kind 2.
    std::vector<TStoredCommand> commands;
    std::vector<TStoredLink> links;
    // Kind 1: the levels as the service keeps them (int32 N, each level followed by its
    // actions) and the tree text. Read from a file, both may share the file's mapped bytes
    // rather than copy them: they are good while the file stays open.
    QByteArray levels;
    QByteArray treeText;
    std::vector<PromptEntry> prompts;
};

// Reads the file from the device's start; the device must be random access. A file device
// is mapped, where it can be, and the tree's levels and text then point into the mapping.
ParsedFile readProgramFile(QIODevice& in);

// True for a short name a prompt may be written under: a bare file name of at most 100
// characters, not "." or "..", without a path or drive separator or control character.
bool isBarePromptName(const QString& name);

// The header and body of a program file of `kind`.
QByteArray fileHead(uint8_t kind);
QByteArray algorithmBody(const std::vector<TStoredCommand>& commands,
                         const std::vector<TStoredLink>& links);
// A tree's body (the levels blob, the text's size and the text) made from the tree and
// written to `out` piece by piece, never whole in memory; each level is first given to `adjust`,
// when set, as a copy. False when a write failed or a count or size does not fit its field.
bool writeTreeBody(QIODevice& out, const menu::MenuTree& tree,
                   const std::function<void(menu::TMenuLevel&)>& adjust = {});

// One prompt to carry: the file on disk and the short name it travels under.
struct TFileItem {
    QString Path;
    QString ShortName;
};

enum class SectionWrite {
    Done,
    PromptUnreadable,  // a prompt cannot be read whole
    PromptTooBig,      // a prompt is larger than an import takes
    DeviceFailed,      // the program file refused a write
};
// Writes the file section, copying each prompt from its file piece by piece. A prompt that
// could not be written is named in `failed`, when given.
SectionWrite writeFileSection(QIODevice& out, const std::vector<TFileItem>& files,
                              TFileItem* failed = nullptr);

}  // namespace programfile
