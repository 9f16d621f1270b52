// The audio editor with a script in place of its user, for the hand-back tests:
// the same start, window and console link as sonalet, but once the window is
// up it chooses "Сохранить как..." with the file named by SONALET_TEST_SAVE_AS
// (no dialog) and ends with an exit code saying how the hand-back went:
// 10 no console, 11 acknowledged, 12 refused, 13 console unreachable.

#include <QAction>
#include <QCoreApplication>

#include "main_form.h"
#include "sonalet_app.h"

int main(int argc, char* argv[]) {
    sonalet::ui::AppHooks hooks;
    const QString target = qEnvironmentVariable("SONALET_TEST_SAVE_AS");
    hooks.chooseSave = [target] { return target; };
    hooks.afterStart = [](sonalet::ui::TformMain& window) {
        window.findChild<QAction*>(QStringLiteral("mnuSaveAs"))->trigger();
        QCoreApplication::exit(10 + static_cast<int>(window.lastHandBack()));
    };
    return sonalet::ui::runSonalet(argc, argv, hooks);
}
