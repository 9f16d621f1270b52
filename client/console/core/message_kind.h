#pragma once
// The console's message boxes: the type decides icon and caption.

#include <QString>

enum class MsgType {
    Error = 16,        // "Ошибка!"
    Warning = 48,      // "Внимание!"
    Information = 64,  // "Информация"
};

// The caption of a message box type; empty for a type that shows nothing.
inline QString msgCaption(int type) {
    switch (type) {
        case static_cast<int>(MsgType::Error):
            return QStringLiteral("Ошибка!");
        case static_cast<int>(MsgType::Warning):
            return QStringLiteral("Внимание!");
        case static_cast<int>(MsgType::Information):
            return QStringLiteral("Информация");
        default:
            return {};
    }
}
