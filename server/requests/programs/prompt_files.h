#pragma once
// Prompt files in "Audio Files Bank": the names the service gives them, the paths
// it builds from stored names, and writing an upload so that a failure leaves the
// earlier file as it was and a crash leaves nothing beside it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "files/whole_file.h"

namespace programs {

// The extension of the console's file name, with its dot: taken from the last
// part of the name (after the last "/" or "\") and kept only when it is 1 to 8
// Latin letters or digits; ".wav" otherwise.
QString promptExtension(const QString& clientName);

// "Audio_File_" + the tick count as 8 hexadecimal digits + a number 0..255 as 2
// hexadecimal digits + the extension.
QString promptServerName(uint32_t tickCount, uint8_t random, const QString& extension);

// True for a name promptServerName can give (with any extension promptExtension keeps).
bool isMadePromptName(const QString& name);

// True for a name the service may use in its prompt folder: a bare name of Latin
// letters, digits, "_", "-" and "." that does not start with a dot.
bool isPromptServerName(const QString& name);

// The path of a prompt file in `folder`, or an empty text when `name` is not a
// prompt server name.
QString promptPath(const QString& folder, const QString& name);

// A server name that no file in `folder` has yet, from the clock's tick count and
// `random` (asked again when a name is taken); empty when none was found.
QString freePromptName(const QString& folder, const QString& extension,
                       const std::function<uint8_t()>& random);

// Writes the whole file (files/whole_file.h) and puts it in place, replacing an earlier file
// at once and keeping its owner, group and mode, or a link of that name without following
// it; on failure the earlier file at `path`, if any, is left unchanged and the reason is
// returned.
wholefile::Result writePromptFile(const QString& path, const QByteArray& bytes);

}  // namespace programs
