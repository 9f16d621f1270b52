#pragma once
// What the menu-tree editor's widgets need from the console around them.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "menu_level.h"

namespace menu::ui {

struct MenuServices {
    // A message box of the console: 16 error, 48 warning, 64 information.
    std::function<void(const QString& text, int type)> message;
    // A question with "Да" and "Нет" ("Нет" the default).
    std::function<bool(const QString& text, const QString& caption)> askYesNo;
    // Panel 0 of the status bar.
    std::function<void(const QString& text)> status;
    // The logins of the active users and the subroutine names, in list order; nothing while
    // another request is outstanding or when it failed (the last lists stay).
    std::function<std::optional<QStringList>()> activeLogins;
    std::function<std::optional<QStringList>()> subroutineNames;
    // Whether a prompt file exists, and whether its format is not the prompt format.
    std::function<bool(const QString& file, bool* badFormat)> fileCheck;
    // Chooses a prompt file, starting from `current`; empty when cancelled. Without it the
    // editor's own "Выбрать аудиофайл" asks.
    std::function<QString(const QString& current)> chooseAudioFile;
    // Starts the audio editor on a level's prompt slot; without it the buttons are hidden.
    std::function<void(TNodeId level, int slot, const QString& file)> openSoundEditor;
};

}  // namespace menu::ui
