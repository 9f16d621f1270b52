/*
 * Builds the about dialog on the shared about box. Band painting, link hint and error display are
 * handed over as options, and the constructor adds two text lines. Execute fills the lines through
 * load, then runs the dialog modally.
 */
#include "about_form.h"

#include <QLabel>
#include <QPainter>

#include "gradient.h"
#include "look.h"
#include "message_box.h"

namespace {

// The band's logo: a telephone handset drawn in the product's blue.
void paintLogo(QPainter& p, const QRect& r) {
    // Qt measures arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
    // arc runs from 30° to 150° across the top of the rectangle inset by 6, and the two filled
    // 14×10 ovals sit at its left and right ends.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r.adjusted(6, 6, -6, -6), 30 * 16, 120 * 16);
    p.setBrush(QColor(0x1F, 0x4E, 0x9A));
    p.drawEllipse(QRect(r.left() + 6, r.center().y() - 6, 14, 10));
    p.drawEllipse(QRect(r.right() - 20, r.center().y() - 6, 14, 10));
}

widgets::AboutBox::Options aboutOptions() {
    widgets::AboutBox::Options o;
    o.paintBand = [](QPainter& p, const QRect& band) {
        ui::drawGradientHorizontal(p, band, 0xFFFFFF, 0xC0C0C0);
        // The logo is drawn at a fixed 54×54 square, whatever the band's size.
        paintLogo(p, QRect(12, 8, 54, 54));
    };
    o.linkHint = QStringLiteral("Открыть сайт Velmor");
    o.showError = [](QWidget* owner, const QString& text) {
        ui::showMessage(owner, text, MsgType::Error);
    };
    return o;
}

}  // namespace

TformAbout::TformAbout(QWidget* parent) : AboutBox(aboutOptions(), parent) {
    // The labels are created by addLine and named, so they can be found by object name.
    setLeastWidth(360);
    labVer_ = addLine(QStringLiteral("labVer"));
    labSerVer_ = addLine(QStringLiteral("labSerVer"));
}

// The client version comes from the look module; the server text is shown exactly as passed.
void TformAbout::load(const QString& serverVersion) {
    labVer_->setText(QStringLiteral("Клиент, версия ") + look::versionText(false));
    labSerVer_->setText(QStringLiteral("Сервер, версия ") + serverVersion);
}

void TformAbout::Execute(const QString& serverVersion) {
    load(serverVersion);
    exec();
}
