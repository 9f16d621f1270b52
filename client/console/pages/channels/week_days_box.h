#pragma once
// The week-day row of the schedule dialog: the day names in one line and a check
// box under each name (cb1 Monday .. cb7 Sunday).

#include <QWidget>
#include <array>

class QCheckBox;

class WeekDaysBox : public QWidget {
public:
    explicit WeekDaysBox(QWidget* parent = nullptr);

    // Bit 0 Monday .. bit 6 Sunday.
    uint8_t days() const;
    void setDays(uint8_t days);
    QCheckBox* box(int day) const { return boxes_[static_cast<size_t>(day)]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Centre of day `day`'s name, from the left of the names.
    int nameCentre(int day) const;

    std::array<QCheckBox*, 7> boxes_{};
};
