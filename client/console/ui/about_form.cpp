#include "about_form.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "gradient.h"
#include "look.h"
#include "message_box.h"

namespace {

// The band's logo: a telephone handset drawn in the product's blue.
void paintLogo(QPainter& p, const QRect& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r.adjusted(6, 6, -6, -6), 30 * 16, 120 * 16);
    p.setBrush(QColor(0x1F, 0x4E, 0x9A));
    p.drawEllipse(QRect(r.left() + 6, r.center().y() - 6, 14, 10));
    p.drawEllipse(QRect(r.right() - 20, r.center().y() - 6, 14, 10));
}

}  // namespace

TformAbout::TformAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(360, 186);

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
    labVer_ = new QLabel;
    labVer_->setObjectName(QStringLiteral("labVer"));
    labSerVer_ = new QLabel;
    labSerVer_->setObjectName(QStringLiteral("labSerVer"));
    labVelmor_ = new QLabel(QStringLiteral("www.velmor.ru"));
    labVelmor_->setObjectName(QStringLiteral("labVelmor"));
    labVelmor_->setStyleSheet(QStringLiteral("color: blue;"));
    labVelmor_->setCursor(Qt::PointingHandCursor);
    labVelmor_->setToolTip(QStringLiteral("Открыть сайт Velmor"));
    labVelmor_->installEventFilter(this);
    auto* btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 6, 12, 8);
    text->addWidget(title);
    text->addWidget(labVer_);
    text->addWidget(labSerVer_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labVelmor_);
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
        ui::drawGradientHorizontal(p, band_->rect(), 0xFFFFFF, 0xC0C0C0);
        paintLogo(p, QRect(12, 8, 54, 54));
        return true;
    }
    if (watched == labVelmor_) {
        QFont f = labVelmor_->font();
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::Leave:
                f.setUnderline(event->type() == QEvent::Enter);
                labVelmor_->setFont(f);
                break;
            case QEvent::MouseButtonRelease:
                if (!QDesktopServices::openUrl(QUrl(kSite))) {
                    ui::showMessage(this, QStringLiteral("Ошибка открытия сайта!\r") + kSite,
                                    MsgType::Error);
                }
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformAbout::load(const QString& serverVersion) {
    labVer_->setText(QStringLiteral("Клиент, версия ") + look::versionText(false));
    labSerVer_->setText(QStringLiteral("Сервер, версия ") + serverVersion);
}

void TformAbout::Execute(const QString& serverVersion) {
    load(serverVersion);
    exec();
}
