#pragma once
// What the editor's commands need from the window: message boxes, questions,
// file dialogs, the clipboard and the two effect dialogs. The window implements
// it; tests replace it.

#include <QByteArray>
#include <QString>
#include <optional>

#include "effect_input.h"

namespace sonalet {

// Message box kinds: caption "Внимание!", "Информация" or "Ошибка!".
enum class MsgKind { Warning = 0, Information = 1, Error = 2 };

enum class Answer { Yes, No, Cancel };

class EditorUi {
public:
    virtual ~EditorUi() = default;

    virtual void showMessage(const QString& text, MsgKind kind) = 0;
    // "Звуковые данные были изменены.\rСохранить изменения?" with Yes, No, Cancel.
    virtual Answer askSaveChanges() = 0;
    // "Неизвестный формат файла!\rОткрыть все равно?" with Yes and No.
    virtual bool askOpenUnknownFormat() = 0;
    // The format warning dialog; `dontShowAgain` is its check box, unchecked on entry.
    virtual bool askConvertFormat(bool& dontShowAgain) = 0;
    // File dialogs; an empty name means cancelled.
    virtual QString chooseOpenFileName() = 0;
    virtual QString chooseSaveFileName() = 0;
    // Puts the payload on the clipboard under the editor's MIME type.
    virtual bool putOnClipboard(const QByteArray& payload) = 0;
    // The clipboard's payload in the editor's MIME type, if it holds one.
    virtual std::optional<QByteArray> clipboardPayload() = 0;
    // The effect dialogs; false on "Отмена".
    virtual bool askLevel(LevelChoice& choice) = 0;
    virtual bool askNormalize(NormalizeChoice& choice) = 0;
};

}  // namespace sonalet
