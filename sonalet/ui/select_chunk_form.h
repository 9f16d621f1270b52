#pragma once
// TformSelectChunk: "Выделить участок" by its two bounds, as times or as
// sample numbers.

#include <QDialog>
#include <cstdint>
#include <optional>
#include <utility>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sonalet::ui {

class TformSelectChunk : public QDialog {
    Q_OBJECT
public:
    explicit TformSelectChunk(QWidget* parent = nullptr);
    // AskChunk: the bounds as typed (not yet cut to the sound) after "ОК".
    std::optional<std::pair<int64_t, int64_t>> Execute(uint32_t rate, int64_t selStart,
                                                       int64_t selEnd, bool inSamples);

    QRadioButton* rbTime;
    QRadioButton* rbSamples;

    // One bound: its time fields and its sample edit.
    struct Bound {
        QGroupBox* timeBox;
        QSpinBox* hours;
        QSpinBox* minutes;
        QSpinBox* seconds;
        QSpinBox* ms;
        QLineEdit* samples;
    };
    Bound begin;
    Bound end;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    Bound makeBound(const QString& title, const QString& name, QWidget** box);
    void unitChanged();
    void show(Bound& b, int64_t sample, uint32_t rate);
    int64_t read(const Bound& b, uint32_t rate) const;
};

}  // namespace sonalet::ui
