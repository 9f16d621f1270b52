#pragma once
// Algorithms stored with the service: saving the diagram as a program (every prompt it
// names uploaded first, then the commands, then the links) or as a subroutine (commands,
// then links), and loading one back. A load asks for the commands and the links, checks
// them together and only then gives a diagram to swap in: a refused load changes nothing.
// Each step goes through the session's standard handling, which tells the user what failed.

#include <QByteArray>
#include <QString>
#include <optional>

#include "flowchart/diagram.h"

class ConsoleSession;

namespace storedalgorithm {

// Request 34 for one prompt file: false, after a message, when the file is missing, its
// name holds 100 characters or more, it is too big for one message, or the service
// refuses it.
bool UploadAudioFile(ConsoleSession& session, const QString& fileName, int32_t programCode);
// Why a prompt file cannot be uploaded (missing, a name of 100 characters or more, too big
// for one message); empty when it can.
QString promptUploadRefusal(const QString& fileName);

enum class SaveResult {
    Saved,
    NotSaved,      // nothing of the diagram reached the service (prompts may have)
    CommandsOnly,  // the commands were stored, the links were not
};

// The commands blob a program (or subroutine) holds on the service, as stored (requests 30
// and 39), to put back when a save stops after its commands; nothing, after the standard
// message, when it could not be read.
std::optional<QByteArray> StoredCommands(ConsoleSession& session, bool program, int32_t code);

// Every prompt checked, then the prompts in block order (a file named twice goes twice), then
// requests 32 and 33. With `previous` (the commands the program held before), commands stored
// whose links the service then refuses are put back, and the save has stored nothing of the
// diagram.
SaveResult SaveConstructorProgram(ConsoleSession& session, int32_t code,
                                  const flowchart::Diagram& diagram,
                                  const QByteArray* previous = nullptr);
// Requests 41 and 42; a subroutine's prompts go with the programs that use it.
SaveResult SaveConstructorSubrtn(ConsoleSession& session, int32_t code,
                                 const flowchart::Diagram& diagram,
                                 const QByteArray* previous = nullptr);

// Requests 30 and 31; the stored algorithm when both came and it is whole.
std::optional<flowchart::Diagram> LoadConstructorProgram(ConsoleSession& session, int32_t code);
// Requests 39 and 40, the same for a subroutine.
std::optional<flowchart::Diagram> LoadConstructorSubrtn(ConsoleSession& session, int32_t code);

// Request 32, 33, 41 or 42: the owner's code, then a blob (count and records) from 30.
QByteArray saveRequest(int32_t requestCode, int32_t ownerCode, const QByteArray& blob);
// Request 34: the name area (length with its NUL, the name, a NUL), then the file.
QByteArray uploadRequest(int32_t programCode, const QByteArray& name, const QByteArray& file);

}  // namespace storedalgorithm

// What to tell the user when a stored algorithm failed the structural check: the check's
// own text when it has one for the user, otherwise that the algorithm is damaged.
QString storedAlgorithmProblem(const QString& checkText, bool subroutine);
