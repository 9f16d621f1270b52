/*
 * Builds the editor's about box on AboutBox with a painted band, Esc switched off and errors shown
 * through showMsgBox. Execute fills in the version line and then shows the box modally.
 */
#include "about_form.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "message_box.h"

namespace sonalet::ui {

namespace {

// The band: white into grey, with a sound wave in the product's blue.
void paintBand(QPainter& p, const QRect& band) {
    QLinearGradient g(band.topLeft(), band.topRight());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    p.fillRect(band, g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 3, Qt::SolidLine, Qt::RoundCap));
    const int mid = band.center().y();
    // Ten bar half-heights. The bars are drawn 5 pixels apart starting at x 16, each centred on
    // the band's middle row.
    const int heights[] = {6, 14, 22, 12, 26, 16, 8, 18, 10, 4};
    for (int i = 0; i < 10; ++i) {
        const int x = 16 + i * 5;
        p.drawLine(x, mid - heights[i], x, mid + heights[i]);
    }
}

widgets::AboutBox::Options aboutOptions() {
    widgets::AboutBox::Options o;
    o.paintBand = paintBand;
    // Esc does not close this box, and the dialog test checks that the box stays visible after
    // Esc.
    o.escCloses = false;
    o.showError = [](QWidget* owner, const QString& text) {
        showMsgBox(owner, text, MsgKind::Error);
    };
    return o;
}

}  // namespace

TformAbout::TformAbout(QWidget* parent) : AboutBox(aboutOptions(), parent) {
    setObjectName(QStringLiteral("formAbout"));
    setLeastWidth(360);
    labVer = addLine(QStringLiteral("labVer"));
}

void TformAbout::Execute() {
    labVer->setText(QStringLiteral("Звуковой редактор, версия ") + QStringLiteral(SONALET_VERSION));
    exec();
}

}  // namespace sonalet::ui
