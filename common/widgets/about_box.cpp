/*
 * Builds an About dialog: a band painted by the caller, a sunken line, a bold title, a column of
 * version lines, and a row holding the site link and Close. The layout fixes the dialog's size to
 * its contents. Subclasses fill the column through addLine and raise the width through
 * setLeastWidth. An event filter on the band and the link paints the band, underlines the link
 * under the pointer and opens the site on release.
 */
#include "widgets/about_box.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace widgets {

AboutBox::AboutBox(Options options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {
    setWindowTitle(QStringLiteral("О программе"));
    band_ = new QWidget;
    band_->setFixedHeight(70);
    // The band is a plain QWidget; its paint events reach eventFilter, which is where it gets
    // drawn.
    band_->installEventFilter(this);
    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* title = new QLabel(QStringLiteral("Автосекретарь Velmor"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    labVelmor_ = new QLabel(QStringLiteral("www.velmor.ru"));
    labVelmor_->setObjectName(QStringLiteral("labVelmor"));
    labVelmor_->setStyleSheet(QStringLiteral("color: blue;"));
    labVelmor_->setCursor(Qt::PointingHandCursor);
    if (!options_.linkHint.isEmpty()) {
        labVelmor_->setToolTip(options_.linkHint);
    }
    labVelmor_->installEventFilter(this);
    auto* btnClose = new QPushButton(QStringLiteral("Закрыть"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Empty at first; it sits between the title and the bottom row, and addLine fills it.
    lines_ = new QVBoxLayout;
    lines_->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 6, 12, 8);
    text->addWidget(title);
    text->addLayout(lines_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labVelmor_);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    text->addLayout(bottom);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(band_);
    layout_->addWidget(bevel);
    layout_->addLayout(text);
    // No larger and no smaller than the texts and the least size ask.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::setLeastWidth(int least) {
    // A strut in a vertical box sets its least width; with SetFixedSize, the dialog takes this
    // width unless its contents need more.
    layout_->addStrut(least);
}

QLabel* AboutBox::addLine(const QString& objectName) {
    auto* l = new QLabel;
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);  // the service's version text, shown as it comes
    lines_->addWidget(l);
    return l;
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == band_ && event->type() == QEvent::Paint) {
        // Returning true consumes the paint event; with no paintBand set, nothing is drawn on the
        // band.
        QPainter p(band_);
        if (options_.paintBand) {
            options_.paintBand(p, band_->rect());
        }
        return true;
    }
    if (watched == labVelmor_) {
        QFont f = labVelmor_->font();
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::Leave:
                // Underlined only while the pointer is over the link.
                f.setUnderline(event->type() == QEvent::Enter);
                labVelmor_->setFont(f);
                break;
            case QEvent::MouseButtonRelease:
                // A release of any button over the link opens the site. The event is consumed
                // whether or not that succeeds, and a failure is reported only when showError is
                // set.
                if (!QDesktopServices::openUrl(QUrl(kSite)) && options_.showError) {
                    options_.showError(this, QStringLiteral("Ошибка открытия сайта!\r") + kSite);
                }
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // Ignoring Esc here, before QDialog sees it, keeps QDialog from rejecting the box.
    if (event->key() == Qt::Key_Escape && !options_.escCloses) {
        event->ignore();
        return;
    }
    // Other keys go to QDialog, including Enter, which clicks the default Close button.
    QDialog::keyPressEvent(event);
}

}  // namespace widgets
