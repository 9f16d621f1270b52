#pragma once
// A service folder for "install": a new one is made ready to run (the settings with every
// value at its default, "Local Tables", the prompt words); an existing one is left as it is.

#include <QString>
#include <QStringList>

namespace service_folder {

// The script beside secretaryd that records the prompt words, and the program that lists them.
constexpr const char* kPromptWordsScript = "make_prompt_words.sh";
constexpr const char* kPromptWordsList = "prompt_words";

// Makes the folder `dir` (absolute, not there yet) with the settings and "Local Tables",
// and records the prompt words into its "Audio Files Bank" with the tools in `programDir`.
// False, with `error` set, when the folder or its settings cannot be made; prompt words that
// cannot be made only add a warning to `done`, the lines the operator is shown.
bool create(const QString& dir, const QString& programDir, QString* error, QStringList* done);

// The lines that tell the operator what an existing folder lacks to start (no settings
// file, no "Local Tables"); empty when it has both.
QStringList missingParts(const QString& dir);

}  // namespace service_folder
