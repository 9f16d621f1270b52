#pragma once
// What the property grid does with the current block's parameters, without its widgets:
// which editor each row has, what its lists hold, and how a typed text, a chosen item, a
// chosen prompt file or edited date flags are judged and stored. Every store goes through
// Diagram::setParamValue (a defining row and its name slot change together), after the
// undo entry that the host records when the value really changes.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "flowchart/canvas_controller.h"
#include "flowchart/diagram.h"

namespace flowchart {

enum class EditorKind {
    None,
    Line,           // the line editor
    VariableList,   // the variables of the diagram
    LabelList,      // the labels of the diagram
    LoginList,      // user logins and the key-input variables as %name%
    EventTypeList,  // the event types 1 to 10
    EndKeyList,     // the touch-tone keys
};

enum class LineMenu { None, InsertVariable, AudioFile, DateFormat };

struct RowEditor {
    EditorKind kind = EditorKind::None;
    LineMenu menu = LineMenu::None;
    bool fileButton = false;  // the "..." button that chooses a prompt file
};

// The editor of row `row` (0 to 3) of a block type.
RowEditor rowEditor(int32_t opcode, int row);

// List contents, in the order shown.
QStringList variableItems(const Diagram& d);  // every named variable slot
QStringList labelItems(const Diagram& d);
QStringList eventTypeItems();
QStringList endKeyItems();
// `logins` first, then "%" + name + "%" for the variable of each key input and created
// variable, in block order.
QStringList loginItems(const Diagram& d, const QStringList& logins);

// The item that shows a row's value, -1 for none.
int listItemIndex(EditorKind kind, const QStringList& items, const QString& value);

// The text the grid shows in a row's value cell (event types by name).
QString cellText(const TCommand& cmd, int row);

// The item "Вставить переменную" puts into a text at the caret.
QString variableReference(const QString& name);

class ParamEditing {
public:
    ParamEditing(Diagram& d, CanvasHost& host) : d_(d), host_(host) {}

    struct LineResult {
        bool stored = false;
        QString editorText;  // what the line editor shows afterwards
    };
    // Enter in the line editor of row `row`.
    LineResult commitLine(int block, int row, const QString& text);

    // An item chosen from the list of row `row`, given by its text and its position.
    void chooseListItem(int block, int row, const QString& text, int position);

    // A prompt file chosen in the file dialog; true when stored.
    bool choosePromptFile(int block, const QString& path);

    // The date flags in the line editor's text, or nothing (after the message) when the text
    // is not an integer of 0 or more.
    std::optional<uint32_t> dateFlags(const QString& text);
    // Stores flags edited in the date-format dialog into the voice-mail block.
    void setDateFlags(int block, uint32_t flags);

private:
    // Records the undo entry when the value differs, then stores it.
    void store(int block, int row, const QString& value);

    Diagram& d_;
    CanvasHost& host_;
};

}  // namespace flowchart
