/*
 * Draws the day names as one text line and places a check box under each, centring each box's
 * indicator on its name. The boxes hold the week-day bits. Placement is recomputed on each resize
 * from the font metrics, and the size hint uses the same measurements, so the text and boxes stay
 * aligned for any font.
 */
#include "week_days_box.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyle>

namespace {

// The names as one line, their spacing as the console has always shown them.
const QString kNames =
    QStringLiteral("ПН        ВТ        СР         ЧТ         ПТ        СБ        ВС");
const char* const kDay[] = {"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
constexpr int kGap = 2;  // between the names and the boxes

}  // namespace

WeekDaysBox::WeekDaysBox(QWidget* parent) : QWidget(parent) {
    for (int d = 0; d < 7; ++d) {
        auto* b = new QCheckBox(this);
        b->setObjectName(QStringLiteral("cb%1").arg(d + 1));
        b->setAccessibleName(QString::fromUtf8(kDay[d]));
        boxes_[static_cast<size_t>(d)] = b;
    }
}

uint8_t WeekDaysBox::days() const {
    uint8_t out = 0;
    for (int d = 0; d < 7; ++d) {
        if (boxes_[static_cast<size_t>(d)]->isChecked()) {
            // Box d sets bit d, so Monday and Sunday checked give 0b1000001.
            out |= static_cast<uint8_t>(1u << d);
        }
    }
    return out;
}

void WeekDaysBox::setDays(uint8_t days) {
    for (int d = 0; d < 7; ++d) {
        // Bits above bit 6 are ignored.
        boxes_[static_cast<size_t>(d)]->setChecked(days & (1u << d));
    }
}

int WeekDaysBox::nameCentre(int day) const {
    const QString name = QString::fromUtf8(kDay[day]);
    // Each abbreviation occurs once in the line. The centre is the width of the text before the
    // name plus half the name's own width.
    const qsizetype at = kNames.indexOf(name);
    return fontMetrics().horizontalAdvance(kNames.left(at)) +
           fontMetrics().horizontalAdvance(name) / 2;
}

QSize WeekDaysBox::sizeHint() const {
    const QSize box = boxes_[0]->sizeHint();
    // Takes the wider of the whole line and the last box reaching past Sunday's name, plus 2
    // pixels.
    const int width =
        std::max(fontMetrics().horizontalAdvance(kNames), nameCentre(6) + box.width() / 2) + 2;
    return {width, fontMetrics().height() + kGap + box.height()};
}

void WeekDaysBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QPoint(0, fontMetrics().ascent()), kNames);
}

void WeekDaysBox::resizeEvent(QResizeEvent*) {
    const int top = fontMetrics().height() + kGap;
    for (int d = 0; d < 7; ++d) {
        QCheckBox* b = boxes_[static_cast<size_t>(d)];
        const QSize s = b->sizeHint();
        // The indicator sits at the left of the box.
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
        // The box's left edge sits half an indicator left of the name's centre: a centre at 100
        // with a 13-pixel indicator gives 94.
        b->setGeometry(nameCentre(d) - indicator / 2, top, s.width(), s.height());
    }
}
