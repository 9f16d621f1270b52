#pragma once
// The steps of the compile dialog and what their outcome means: save the tree, compile it,
// check the program it gives, store that program.

#include <QString>
#include <functional>
#include <vector>

namespace menu {

// The dialog's result.
enum TCompileResult : int {
    crDone = 0,           // every step done
    crNoProgram = -1,     // an empty name or a negative program code: nothing was shown
    crClosed = -2,        // the dialog was closed before its steps ended
    crTreeNotSaved = -4,  // saving the tree failed
    crNotCompiled = -5,   // the tree did not compile (a subroutine could not be fetched, ...)
    crCheckFailed = -6,   // the compiled program failed the algorithm check
    crNotStored = -7,     // storing the compiled program failed
};

struct CompileStep {
    QString caption;
    std::function<bool()> run;  // true when the step succeeded; it shows its own messages
    TCompileResult failure;
};

// The four steps with their captions, each running the given function.
std::vector<CompileStep> compileSteps(std::function<bool()> saveTree, std::function<bool()> compile,
                                      std::function<bool()> check,
                                      std::function<bool()> storeProgram);

// What the dialog's list shows while a step runs and after it.
QString stepRunning();
QString stepDone();
QString stepFailed();

// Runs the steps in order until one fails: `started` before each (its index), `ended` after
// it with its success. Returns crDone, or the failure code of the step that failed.
TCompileResult runCompileSteps(const std::vector<CompileStep>& steps,
                               const std::function<void(int)>& started,
                               const std::function<void(int, bool)>& ended);

}  // namespace menu
