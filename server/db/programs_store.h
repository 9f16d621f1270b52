#pragma once
// Programs, subroutines and their prompts: the tables programs, Subroutines and
// AudioFiles, with the blobs of each program and subroutine.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/store.h"
#include "records/prg_rec.h"

// Which catalogue an entry belongs to.
enum class ProgramKind { Program, Subroutine };

// The blob columns: compiled commands and links of both kinds, the menu tree's
// levels and shape of a program.
enum class ProgramBlob { Commands, Links, TreeMenu, Tree };

// A program's catalogue entry with its compiled commands.
struct StoredProgram {
    TPrgRec rec;
    QByteArray commands;
};

class ProgramsStore : public Store {
public:
    using Store::Store;

    // The catalogues, in the order of the rows; subroutines carry code, name and notice.
    db::Fetched<std::vector<TPrgRec>> programList();
    db::Fetched<std::vector<TPrgRec>> subroutineList();

    db::Fetched<bool> exists(ProgramKind kind, int32_t code);
    // Whether an entry other than `code` has this name.
    db::Fetched<bool> nameTakenByOther(ProgramKind kind, const QString& name, int32_t code);
    db::Fetched<bool> nameTaken(ProgramKind kind, const QString& name);
    // A program with its options and compiled commands.
    db::Fetched<std::optional<StoredProgram>> program(int32_t code);

    // Code and name and notice of a subroutine; code, name, notice and options of a program.
    bool update(ProgramKind kind, const TPrgRec& rec);
    bool insert(ProgramKind kind, const TPrgRec& rec);
    // Deletes a program's prompt rows and its row, both or neither.
    bool deleteProgram(int32_t code);
    // Whether the subroutine was there; it is deleted when it was.
    db::Fetched<bool> subroutineFound(int32_t code);
    bool deleteSubroutine(int32_t code);

    // A blob of an entry: nothing when the entry does not exist, empty bytes when the
    // column is empty or null.
    db::Fetched<std::optional<QByteArray>> blob(ProgramKind kind, ProgramBlob column, int32_t code);
    bool saveBlob(ProgramKind kind, ProgramBlob column, int32_t code, const QByteArray& bytes);

    // The stored names of a program's prompt files.
    db::Fetched<std::vector<QString>> promptFiles(int32_t program);
    // The stored name of the prompt the console knows by `clientName`.
    db::Fetched<std::optional<QString>> promptServerName(int32_t program,
                                                         const QString& clientName);
    bool addPrompt(const QString& serverName, const QString& clientName, int32_t program);

private:
    // The fields of a program row of the open statement.
    struct ProgramColumns {
        int code, name, notice, exclusive, output, dtmf, wait, overlap, dialTone;
    };
    ProgramColumns programColumns() const;
    TPrgRec readProgram(const ProgramColumns& c) const;
};
