#include "properties_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonalet::ui {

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
    labFileName = value("labFileName");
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
    labFileName->setText(p.fileName);
    labFileSize->setText(p.fileSize);
    labDataSize->setText(p.dataSize);
    labBits->setText(p.bits);
    labChannels->setText(p.channels);
    labSampleRate->setText(p.sampleRate);
    labDurationSamples->setText(p.durationSamples);
    labDuration->setText(p.duration);
    // Wider if need be, never narrower than designed nor of another height.
    adjustSize();
    const QSize hint = sizeHint().expandedTo(QSize(340, 0));
    setMinimumSize(hint.width(), hint.height());
    setMaximumSize(QWIDGETSIZE_MAX, hint.height());
}

void TformProperties::Execute(const SoundProperties& p) {
    load(p);
    exec();
}

}  // namespace sonalet::ui
