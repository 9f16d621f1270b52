#pragma once
// The check an algorithm passes before it leaves the flowchart editor for the service, and
// when the user asks for it. Until the block-by-block check of the editor is there, the
// structure of the diagram is checked.

class ConsoleSession;

namespace flowchart::ui {
class FlowchartEditor;
}

// True when the algorithm may be saved; otherwise the user has been told why.
bool CheckConstructor(flowchart::ui::FlowchartEditor& editor, ConsoleSession& session);
