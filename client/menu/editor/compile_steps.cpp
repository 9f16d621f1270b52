/*
 * Builds the compile dialog's four steps in a fixed order (save the tree, compile, check, store),
 * each tied to its caption and failure code. It runs them one after another, reporting each start
 * and end to the caller and stopping at the first step that fails.
 */
#include "compile_steps.h"

namespace menu {

std::vector<CompileStep> compileSteps(std::function<bool()> saveTree, std::function<bool()> compile,
                                      std::function<bool()> check,
                                      std::function<bool()> storeProgram) {
    return {
        {QString::fromUtf8("Сохранить дерево меню в БД"), std::move(saveTree), crTreeNotSaved},
        {QString::fromUtf8("Скомпилировать дерево меню"), std::move(compile), crNotCompiled},
        {QString::fromUtf8("Проверить алгоритм на ошибки"), std::move(check), crCheckFailed},
        {QString::fromUtf8("Сохранить алгоритм в БД"), std::move(storeProgram), crNotStored},
    };
}

QString stepRunning() {
    return QStringLiteral("...");
}

QString stepDone() {
    return QStringLiteral("OK");
}

QString stepFailed() {
    return QString::fromUtf8("Ошибка!");
}

TCompileResult runCompileSteps(const std::vector<CompileStep>& steps,
                               const std::function<void(int)>& started,
                               const std::function<void(int, bool)>& ended) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const int index = static_cast<int>(i);
        started(index);
        // An empty run function counts as a failure without being called; ended still hears of it.
        const bool ok = steps[i].run && steps[i].run();
        ended(index, ok);
        if (!ok) {
            return steps[i].failure;
        }
    }
    return crDone;
}

}  // namespace menu
