#include "about_form.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "message_box.h"

namespace sonalet::ui {

namespace {

// The band's picture: a sound wave in the product's blue.
void paintWave(QPainter& p, const QRect& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 3, Qt::SolidLine, Qt::RoundCap));
    const int mid = r.center().y();
    const int heights[] = {6, 14, 22, 12, 26, 16, 8, 18, 10, 4};
    for (int i = 0; i < 10; ++i) {
        const int x = r.left() + 4 + i * 5;
        p.drawLine(x, mid - heights[i], x, mid + heights[i]);
    }
}

}  // namespace

TformAbout::TformAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(360, 170);
    band_ = new QWidget;
    band_->setFixedHeight(70);
    band_->installEventFilter(this);
    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* title = new QLabel(QStringLiteral("Автосекретарь Velmor"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    labVer = new QLabel;
    labVer->setObjectName(QStringLiteral("labVer"));
    labVelmor = new QLabel(QStringLiteral("www.velmor.ru"));
    labVelmor->setObjectName(QStringLiteral("labVelmor"));
    labVelmor->setStyleSheet(QStringLiteral("color: blue;"));
    labVelmor->setCursor(Qt::PointingHandCursor);
    labVelmor->installEventFilter(this);
    auto* btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 6, 12, 8);
    text->addWidget(title);
    text->addWidget(labVer);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labVelmor);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    text->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band_);
    layout->addWidget(bevel);
    layout->addLayout(text);
}

bool TformAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == band_ && event->type() == QEvent::Paint) {
        QPainter p(band_);
        QLinearGradient g(band_->rect().topLeft(), band_->rect().topRight());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
        p.fillRect(band_->rect(), g);
        paintWave(p, QRect(12, 8, 54, 54));
        return true;
    }
    if (watched == labVelmor) {
        QFont f = labVelmor->font();
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::Leave:
                f.setUnderline(event->type() == QEvent::Enter);
                labVelmor->setFont(f);
                break;
            case QEvent::MouseButtonRelease:
                if (!QDesktopServices::openUrl(QUrl(kSite))) {
                    showMsgBox(this, QStringLiteral("Ошибка открытия сайта!\r") + kSite,
                               MsgKind::Error);
                }
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformAbout::keyPressEvent(QKeyEvent* event) {
    // This box has no Esc key.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TformAbout::Execute() {
    labVer->setText(QStringLiteral("Звуковой редактор, версия ") + QStringLiteral(SONALET_VERSION));
    exec();
}

}  // namespace sonalet::ui
