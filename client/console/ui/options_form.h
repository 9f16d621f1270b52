#pragma once
// "Параметры": the time the console waits for the service's reply.

#include <QDialog>
#include <cstdint>

class QSpinBox;

class TformOptions : public QDialog {
    Q_OBJECT
public:
    explicit TformOptions(QWidget* parent = nullptr);
    // Shows the dialog for a time-out in milliseconds; returns the new one after
    // "OK", the input unchanged otherwise.
    uint32_t Execute(uint32_t milliseconds);
    // Fills the dialog without showing it.
    void load(uint32_t milliseconds);
    QSpinBox* udTimeOut() const { return udTimeOut_; }

private:
    QSpinBox* udTimeOut_;
};
