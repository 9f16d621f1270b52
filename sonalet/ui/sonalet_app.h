#pragma once
// The program's start: the application, the settings, the command line and the
// main window.

#include <QString>
#include <functional>

namespace sonalet::ui {

class TformMain;

// What a scripted run (the tests' editor process) puts in place of the user.
struct AppHooks {
    std::function<QString()> chooseSave;
    // Runs once the window is shown and its file loaded.
    std::function<void(TformMain&)> afterStart;
};

int runSonalet(int argc, char** argv, const AppHooks& hooks = {});

}  // namespace sonalet::ui
