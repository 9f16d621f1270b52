#pragma once
// Subroutines called from a menu: where the compiler gets them, how the service's replies
// are read, and how one is copied into the program with its names prefixed per call.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "compiled_program.h"

namespace menu {

struct SubroutineBody {
    std::vector<TStoredCommand> commands;
    std::vector<TStoredLink> links;
};

// The outcome of fetching a subroutine or reading one reply for it.
struct SubroutineFetch {
    std::optional<SubroutineBody> body;
    int32_t serverError = 0;  // the service's negative code, when it answered with one
    QString message;          // otherwise what went wrong

    bool ok() const { return body.has_value(); }
};

// Where the compiler finds subroutines: the console's catalogue and requests 39 and 40.
class SubroutineSource {
public:
    virtual ~SubroutineSource() = default;
    // Code of the first catalogued subroutine whose name is exactly `name`.
    virtual std::optional<int32_t> codeOf(const QString& name) const = 0;
    virtual SubroutineFetch fetch(int32_t code) = 0;
};

// Subroutines held in memory (tests, tools).
class MemorySubroutines : public SubroutineSource {
public:
    void add(int32_t code, const QString& name, SubroutineBody body);
    std::optional<int32_t> codeOf(const QString& name) const override;
    SubroutineFetch fetch(int32_t code) override;

private:
    std::vector<std::pair<QString, int32_t>> names_;
    std::map<int32_t, SubroutineBody> bodies_;
};

// Request 39 (commands) or 40 (links) for a subroutine: 277 bytes.
QByteArray buildSubroutineRequest(int32_t requestCode, int32_t subroutineCode);
// Reads reply 139 into `body.commands`, then reply 140 into `body.links`: an error reply
// gives its code, another success code, no records, or records past the reply's end give
// a message.
SubroutineFetch readSubroutineReplies(const QByteArray& reply139, const QByteArray& reply140);

// Text with "V" + counter + "_" put after every "%" that opens a variable reference.
QString AddPrefixToVar(const QString& text, int counter);

// Why a stored subroutine cannot be copied into a program; empty when it can: it must start
// with its begin and end commands and hold no others, its first link must leave the begin
// command and be the only one that does, exactly one link may enter the end command, and
// every index must stay inside the subroutine.
QString subroutineDefect(const SubroutineBody& body);

// Copies a subroutine after the last command of the program, linked into the branch given
// by `branchLink` and `branch`, with its labels and variables prefixed by the program's
// subroutine counter, which then goes up by one. The link that entered its end command is
// left pending and enters the next command appended. Nothing changes when the subroutine
// is defective (the defect is returned) or the program has no command to link it from.
QString InsertSubroutine(CompiledProgram& program, const SubroutineBody& body, int32_t branchLink,
                         TBranch branch);

}  // namespace menu
