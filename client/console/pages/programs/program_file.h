#pragma once
// The program file that carries a menu tree (kind 1, "*.mnu") or an algorithm (kind 2,
// "*.alg") with every prompt file it names, from one installation to another. Little-endian,
// packed: the magic "KLD", the kind (byte), the version (uint16 257), the body of the kind,
// then the file section: int32 F, and F times int32 L, the short name with its NUL (L bytes),
// int32 size and the prompt's bytes.
//
// Reading checks every count and size against the bytes left in the file before anything is
// allocated, and checks every short name; a tree's levels and text and the prompts' bytes are
// not kept here but located, so that they are read again piece by piece once all is known to
// be sound. Every byte is read from the file, never through a mapping: a file that shrinks
// meanwhile (another console exporting over it) makes a read come short, never a crash.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "menu_tree.h"
#include "program/stored_command.h"
#include "program/stored_link.h"
#include "tree_blobs.h"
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

// Where a stored form lies in the file.
struct FileRegion {
    qint64 offset = 0;
    qint64 size = 0;
};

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
    // Kind 1: where the levels lie as the service keeps them (int32 N, each level followed by
    // its actions), their number, and where the tree text lies (loadTree reads them).
    FileRegion levels;
    int32_t levelCount = 0;
    FileRegion treeText;
    std::vector<PromptEntry> prompts;
};

// Reads the file from the device's start; the device must be random access.
ParsedFile readProgramFile(QIODevice& in);

// The tree of a kind-1 file read by readProgramFile from `in`: its text and levels read again
// from the device, piece by piece. Bytes that are no longer there make it damaged.
menu::LoadedTree loadTree(QIODevice& in, const ParsedFile& f);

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
// could not be written is named in `failed`, when given, and why it could not be read (it is
// no regular file: a FIFO is refused at once, never waited on; or the system's reason) in
// `unreadable`.
SectionWrite writeFileSection(QIODevice& out, const std::vector<TFileItem>& files,
                              TFileItem* failed = nullptr, QString* unreadable = nullptr);

}  // namespace programfile
