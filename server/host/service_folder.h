#pragma once
// A service folder for "install": one that is not there, or is empty, is made ready to run
// (the settings with every value at its default, "Local Tables", the prompt words); an
// existing service folder is completed; any other folder is refused with nothing changed.

#include <QString>
#include <QStringList>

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

// Makes `dir` (absolute) ready for the service before a unit is installed for it: a folder
// that is not there or is empty is created as above; a service folder whose settings the
// service takes gets "Local Tables" when it lacks it. Any other folder is refused with
// `error` set and nothing changed: one with other files and no settings is no service
// folder (it is not to be handed to the service's user), and one whose settings the
// service refuses would give a unit that cannot start.
bool prepare(const QString& dir, const QString& programDir, QString* error, QStringList* done);

}  // namespace service_folder
