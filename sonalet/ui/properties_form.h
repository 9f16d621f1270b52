#pragma once
// TformProperties: "Свойства" of the sound and its file.

#include <QDialog>

#include "sound_editor.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace sonalet::ui {

class TformProperties : public QDialog {
    Q_OBJECT
public:
    explicit TformProperties(QWidget* parent = nullptr);
    void load(const SoundProperties& p);
    void Execute(const SoundProperties& p);

    // The name, selectable as it is on disk, on more lines where it is wider than the
    // screen allows.
    QTextEdit* labFileName;
    QLabel* labFileSize;
    QLabel* labDataSize;
    QLabel* labBits;
    QLabel* labChannels;
    QLabel* labSampleRate;
    QLabel* labDurationSamples;
    QLabel* labDuration;
    QPushButton* btnClose;
};

}  // namespace sonalet::ui
