/*
 * Lets an algorithm be saved only when the structure check of the editor's diagram finds nothing;
 * otherwise an error box tells the user why and false is returned.
 */
#include "constructor_check.h"

#include "console_session.h"
#include "flowchart/diagram_check.h"
#include "flowchart/ui/flowchart_editor.h"
#include "message_kind.h"

bool CheckConstructor(flowchart::ui::FlowchartEditor& editor, ConsoleSession& session) {
    if (flowchart::checkDiagram(editor.diagram()).isEmpty()) {
        return true;
    }
    session.myMessageBox(QStringLiteral("Связи команд алгоритма нарушены: алгоритм не может "
                                        "быть сохранён."),
                         static_cast<int>(MsgType::Error));
    return false;
}
