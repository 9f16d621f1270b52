/*
 * Modal dialog for entering a selection's start and end, either as hours, minutes, seconds and
 * milliseconds or as a sample count. makeBound builds the group of fields for one bound. Execute
 * selects the unit, fills both bounds from the current selection with show, and runs the dialog.
 * On accept, read converts each bound back to a sample according to the unit checked at that
 * moment.
 */
#include "select_chunk_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "key_filter.h"
#include "select_chunk.h"

namespace sonalet::ui {

namespace {

bool isDigitKey(QChar c) {
    // True for the digits and for backspace only.
    return (c >= u'0' && c <= u'9') || c == QChar(0x08);
}

QSpinBox* field(int max, const QString& suffix) {
    auto* s = new QSpinBox;
    // The range starts at 0, so no time field can be negative.
    s->setRange(0, max);
    s->setSuffix(suffix);
    new KeyFilter(s, &isDigitKey);
    return s;
}

}  // namespace

// Fills a Bound with the group's fields and hands the group back twice, in timeBox and through
// box; the constructor uses box to place the group in its layout.
TformSelectChunk::Bound TformSelectChunk::makeBound(const QString& title, const QString& name,
                                                    QWidget** box) {
    Bound b;
    auto* group = new QGroupBox(title);
    group->setObjectName(name);
    b.timeBox = group;
    b.hours = field(23, QStringLiteral(" ч"));
    b.minutes = field(59, QStringLiteral(" мин"));
    b.seconds = field(59, QStringLiteral(" с"));
    b.ms = field(999, QStringLiteral(" мс"));
    b.samples = new QLineEdit;
    // The samples edit is named after its group, e.g. gbBeginSamples.
    b.samples->setObjectName(name + QStringLiteral("Samples"));
    new KeyFilter(b.samples, &isDigitKey);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Время:")), 0, 0);
    auto* time = new QHBoxLayout;
    for (QSpinBox* s : {b.hours, b.minutes, b.seconds, b.ms}) {
        time->addWidget(s);
    }
    grid->addLayout(time, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сэмплы:")), 1, 0);
    grid->addWidget(b.samples, 1, 1);
    *box = group;
    return b;
}

// Neither unit button is checked here; Execute checks one before each run.
TformSelectChunk::TformSelectChunk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formSelectChunk"));
    setWindowTitle(QStringLiteral("Выделить участок"));
    rbTime = new QRadioButton(QStringLiteral("Время"));
    rbTime->setObjectName(QStringLiteral("rbTime"));
    rbSamples = new QRadioButton(QStringLiteral("Сэмплы"));
    rbSamples->setObjectName(QStringLiteral("rbSamples"));
    QWidget* beginBox = nullptr;
    QWidget* endBox = nullptr;
    begin = makeBound(QStringLiteral("Начало"), QStringLiteral("gbBegin"), &beginBox);
    end = makeBound(QStringLiteral("Конец"), QStringLiteral("gbEnd"), &endBox);
    btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rbTime, &QRadioButton::toggled, this, &TformSelectChunk::unitChanged);
    connect(rbSamples, &QRadioButton::toggled, this, &TformSelectChunk::unitChanged);

    auto* units = new QHBoxLayout;
    units->addWidget(new QLabel(QStringLiteral("Единицы:")));
    units->addWidget(rbTime);
    units->addWidget(rbSamples);
    units->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(units);
    layout->addWidget(beginBox);
    layout->addWidget(endBox);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TformSelectChunk::unitChanged() {
    const bool time = rbTime->isChecked();
    // In time mode the four spin boxes are enabled and the samples edit is disabled; in sample
    // mode it is the other way round.
    for (Bound* b : {&begin, &end}) {
        for (QSpinBox* s : {b->hours, b->minutes, b->seconds, b->ms}) {
            s->setEnabled(time);
        }
        b->samples->setEnabled(!time);
    }
}

void TformSelectChunk::show(Bound& b, int64_t sample, uint32_t rate) {
    const view::TimeFields t = view::timeFieldsOf(sample, rate);
    // The hours box ends at 23, so a position whose hours part is, say, 30 shows 23 there, while
    // the samples edit keeps the exact number.
    b.hours->setValue(static_cast<int>(std::min<int64_t>(t.hours, 23)));
    b.minutes->setValue(t.minutes);
    b.seconds->setValue(t.seconds);
    b.ms->setValue(t.ms);
    // Both forms are filled, so switching the unit shows the same position.
    b.samples->setText(QString::number(sample));
}

int64_t TformSelectChunk::read(const Bound& b, uint32_t rate) const {
    if (rbTime->isChecked()) {
        return view::sampleOfTime(
            {b.hours->value(), b.minutes->value(), b.seconds->value(), b.ms->value()}, rate);
    }
    // An empty or non-numeric text reads as 0, which is what QString::toLongLong returns on
    // failure.
    return b.samples->text().toLongLong();
}

std::optional<std::pair<int64_t, int64_t>> TformSelectChunk::Execute(uint32_t rate,
                                                                     int64_t selStart,
                                                                     int64_t selEnd,
                                                                     bool inSamples) {
    (inSamples ? rbSamples : rbTime)->setChecked(true);
    unitChanged();
    show(begin, selStart, rate);
    show(end, selEnd, rate);
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Begin comes first; both values are returned as read.
    return std::make_pair(read(begin, rate), read(end, rate));
}

}  // namespace sonalet::ui
