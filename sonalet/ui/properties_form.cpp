#include "properties_form.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace sonalet::ui {

namespace {

// Least width of the box, as it was designed.
constexpr int kLeastWidth = 340;

// A text shown as a label shows it, which goes on to another line anywhere (a file's
// name has no spaces to break at) when it is given less room than its one line needs.
class WrappingName : public QTextEdit {
public:
    WrappingName() {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const std::unique_ptr<QTextDocument> doc(document()->clone());
        doc->setTextWidth(width - 2 * frameWidth());
        return static_cast<int>(std::ceil(doc->size().height())) + 2 * frameWidth();
    }
    // The whole text on one line; any narrower width takes more lines.
    QSize sizeHint() const override {
        const int width = fontMetrics().horizontalAdvance(toPlainText()) + 2 * frameWidth() +
                          fontMetrics().horizontalAdvance(QLatin1Char(' '));
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override {
        return {10 * fontMetrics().averageCharWidth(), fontMetrics().height()};
    }
};

}  // namespace

TformProperties::TformProperties(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formProperties"));
    setWindowTitle(QStringLiteral("Свойства"));
    auto value = [](const char* name) {
        auto* l = new QLabel;
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);  // the file's name as it is on disk
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    labFileName = new WrappingName;
    labFileName->setObjectName(QStringLiteral("labFileName"));
    labFileSize = value("labFileSize");
    labDataSize = value("labDataSize");
    labBits = value("labBits");
    labChannels = value("labChannels");
    labSampleRate = value("labSampleRate");
    labDurationSamples = value("labDurationSamples");
    labDuration = value("labDuration");
    btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Имя файла:"), labFileName);
    form->addRow(QStringLiteral("Размер файла:"), labFileSize);
    form->addRow(QStringLiteral("Размер данных:"), labDataSize);
    form->addRow(QStringLiteral("Разрядность:"), labBits);
    form->addRow(QStringLiteral("Каналы:"), labChannels);
    form->addRow(QStringLiteral("Частота дискретизации:"), labSampleRate);
    form->addRow(QStringLiteral("Длительность в сэмплах:"), labDurationSamples);
    form->addRow(QStringLiteral("Длительность:"), labDuration);
    // "Закрыть" stays in the middle however wide the dialog is made.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void TformProperties::load(const SoundProperties& p) {
    labFileName->setPlainText(p.fileName);
    labFileSize->setText(p.fileSize);
    labDataSize->setText(p.dataSize);
    labBits->setText(p.bits);
    labChannels->setText(p.channels);
    labSampleRate->setText(p.sampleRate);
    labDurationSamples->setText(p.durationSamples);
    labDuration->setText(p.duration);
    // As wide as the name asks, never narrower than designed, and within the screen,
    // where a longer name goes on to more lines; as high as that takes.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : QWIDGETSIZE_MAX;
    const int width = std::max(kLeastWidth, std::min(sizeHint().width(), most));
    const int height = layout()->totalHeightForWidth(width);
    setMinimumSize(width, height);
    setMaximumSize(QWIDGETSIZE_MAX, height);
    resize(width, height);
}

void TformProperties::Execute(const SoundProperties& p) {
    load(p);
    exec();
}

}  // namespace sonalet::ui
