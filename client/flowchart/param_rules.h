#pragma once
// The rules a parameter value typed into the property grid must pass before it is stored:
// integers, touch-tone keys, variable and label names (their characters and uniqueness),
// telephone numbers and event texts with %variable% references, prompt files. Each rule
// gives the value to store or the message to show; nothing here changes the diagram.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "flowchart/diagram.h"

namespace flowchart {

enum class ParamRule {
    Plain,         // stored as typed
    Trimmed,       // stored trimmed
    Integer0,      // an integer of 0 or more
    Integer1,      // an integer of 1 or more
    Keys,          // touch-tone keys; blanks are dropped
    VariableName,  // names a variable this block defines
    LabelName,     // names this label
    Telephone,     // a number to dial with %variable% references
    EventText,     // any text with %variable% references
    PromptFile,    // an existing prompt file of the prompt format
};

// The rule of row `row` (0 to 3) of a block type.
ParamRule paramRule(int32_t opcode, int row);

struct RuleVerdict {
    bool accepted = false;
    QString value;         // what is stored when accepted
    QString message;       // shown when refused
    int messageType = 0;   // 16 error, 48 warning
    bool restore = false;  // the editor shows the stored value again
};

// Judges `text` typed into row `row` of block `block`.
RuleVerdict checkParamText(const Diagram& d, int block, int row, const QString& text);

// Judges a prompt file chosen in the file dialog.
RuleVerdict checkPromptPath(const QString& path);

// A telephone text: without its blanks and upper-cased, only "0"-"9", "A"-"D", "F", "*",
// "#" outside references, each %name% a variable of `varNames`, none left open.
bool telephoneTextOk(const QString& text, const QStringList& varNames);
// Any text whose %name% references name variables of `varNames`, none left open.
bool eventTextOk(const QString& text, const QStringList& varNames);
// Letters (Latin and Cyrillic of the Windows-1251 set), digits and "_", not starting with a
// digit.
bool nameCharactersOk(const QString& name);

// The message for a text longer than a parameter holds.
QString tooLongText();

}  // namespace flowchart
