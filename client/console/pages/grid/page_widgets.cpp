/*
 * Builds the shared text prompt and the tool-button icons. askText configures a modal QInputDialog
 * and returns its text only when the dialog is accepted. icon asks the desktop theme for a named
 * icon and falls back to a picture painted by drawn; because the fallback is an argument, drawn
 * runs on every call whether or not the theme has the icon.
 */
#include "page_widgets.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "widgets/field_width.h"

namespace pagewidgets {

std::optional<QString> askText(QWidget* owner, const QString& caption, const QString& prompt,
                               int maxLength) {
    QInputDialog dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(QString());
    // The dialog's line edit is reached with findChild; if none is found, the length limit and the
    // longest-value width are simply not applied.
    if (auto* field = dlg.findChild<QLineEdit*>()) {
        field->setMaxLength(maxLength);
        widgets::showLongestValue(*field);
    }
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    // At least forty average characters wide, so a short prompt does not shrink the box.
    dlg.setMinimumWidth(dlg.fontMetrics().averageCharWidth() * 40);
    if (dlg.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dlg.textValue();
}

namespace {

// The drawn pictures, 16 x 16.
QIcon drawn(Glyph glyph) {
    QPixmap pm(16, 16);
    // Filled transparent before painting, because a new QPixmap's contents are undefined.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (glyph) {
        case Glyph::Add:  // a green plus
            p.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case Glyph::Delete:  // a red cross
            p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case Glyph::Properties: {  // a pencil
            // The origin moves to the centre and rotates 45 degrees, so the body rectangle and the
            // tip triangle, drawn around x = 0, come out as a diagonal pencil.
            p.translate(8, 8);
            p.rotate(45);
            p.setPen(QPen(QColor(0x5A, 0x4A, 0x1E), 1));
            p.setBrush(QColor(0xF2, 0xC1, 0x2E));
            p.drawRect(QRectF(-2.5, -7, 5, 10));
            p.setBrush(QColor(0xE8, 0xC9, 0x9B));
            p.drawPolygon(QPolygonF({QPointF(-2.5, 3), QPointF(2.5, 3), QPointF(0, 7.5)}));
            break;
        }
        case Glyph::Rights: {  // a key
            p.setPen(QPen(QColor(0x8A, 0x6D, 0x0B), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(5, 5), 3, 3);
            p.drawLine(QPointF(7.2, 7.2), QPointF(13.5, 13.5));
            p.drawLine(QPointF(11, 11), QPointF(13, 9));
            p.drawLine(QPointF(13, 13), QPointF(14.5, 11.5));
            break;
        }
    }
    return QIcon(pm);
}

const char* themeName(Glyph glyph) {
    switch (glyph) {
        case Glyph::Add:
            return "list-add";
        case Glyph::Delete:
            return "list-remove";
        case Glyph::Properties:
            return "document-properties";
        case Glyph::Rights:
            return "dialog-password";
    }
    return "";
}

}  // namespace

QIcon icon(Glyph glyph) {
    return QIcon::fromTheme(QString::fromLatin1(themeName(glyph)), drawn(glyph));
}

}  // namespace pagewidgets
