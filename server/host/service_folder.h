#pragma once
// A service folder for "install": one that is not there, or is empty, is made ready to run
// (the settings with every value at its default, "Local Tables", the prompt words); an
// existing service folder is completed; any other folder is refused with nothing changed.
// (Which empty folders may be taken at all is the unit's question: systemd_unit.h.)

#include <sys/stat.h>
#include <QString>
#include <QStringList>
#include <optional>

namespace service_folder {

// The script beside secretaryd that records the prompt words, and the program that lists them.
constexpr const char* kPromptWordsScript = "make_prompt_words.sh";
constexpr const char* kPromptWordsList = "prompt_words";

// Makes the folder `dir` (absolute; not there yet, or empty) with the settings and "Local
// Tables", for the service's user and group only, and records the prompt words into its
// "Audio Files Bank" with the tools in `programDir`. False, with `error` set, when the
// folder, its permissions or its settings cannot be made; prompt words that cannot be made
// only add a warning to `done`, the lines the operator is shown.
bool create(const QString& dir, const QString& programDir, QString* error, QStringList* done);

// What "install" may take a folder for.
enum class Taken {
    New,            // not there: made
    Empty,          // an empty folder: made ready
    ServiceFolder,  // settings the service takes: completed
};

// What `dir` (absolute) is to "install", read without changing anything; nothing, with
// `error` set, for any other folder: one with other files and no settings is no service
// folder (it is not to be handed to the service's user), one whose settings the service
// refuses would give a unit that cannot start, and a file is no folder.
std::optional<Taken> classify(const QString& dir, QString* error);

// A folder as "install" found it, put back so when a later step refuses the install: one that
// was not there goes again, with the folders made above it; an empty one loses all that was
// made in it and gets back its owner, group and mode (setgid and sticky bits too). A folder
// that held anything is left as it is.
class FolderAsFound {
public:
    // Notes how `dir` (absolute) is now.
    explicit FolderAsFound(const QString& dir);
    void restore() const;

private:
    QString dir_;
    bool existed_ = false;
    bool empty_ = false;
    struct stat found_ {};
    QString firstMissing_;  // the highest folder that was not there; empty when `dir_` was
};

// Makes `dir` ready for the service before a unit is installed for it, as classify()
// found it: a new or empty folder is created as above; a service folder gets "Local
// Tables" when it lacks it.
bool prepare(const QString& dir, Taken taken, const QString& programDir, QString* error,
             QStringList* done);

}  // namespace service_folder
