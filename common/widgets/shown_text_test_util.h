#pragma once
// For tests of windows that show names and texts from users and the service: the text a
// label really shows. A label (a message box's text, a tool tip) set to automatic format
// takes a text that looks like markup ("<b>", "&lt;") as markup, so that "<B>" vanishes
// and "<!--" hides the rest; these give what the user then reads.

#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>

namespace widgets::testing {

// The text as a label of `format` shows it.
inline QString shownText(const QString& text, Qt::TextFormat format) {
    const bool markup =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup) {
        return text;
    }
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

inline QString shownText(const QLabel* label) {
    return shownText(label->text(), label->textFormat());
}

// The zero-width spaces that let a long path wrap are not seen.
inline QString shownText(const QMessageBox* box) {
    return shownText(box->text(), box->textFormat()).remove(QChar(0x200B));
}

// A tool tip is shown in a label of automatic format.
inline QString shownToolTip(const QString& tip) {
    return shownText(tip, Qt::AutoText);
}

// Names that a careless label shows otherwise than typed: markup tags, "&", quotes and a
// comment opener that hides what follows. None is longer than a login may be, and none
// holds a "/", so that each may be a file's name too.
inline const QStringList kMarkupNames = {
    QStringLiteral("IVAN'OV<B>&X"),
    QStringLiteral("A<B>C<!--D\"E\""),
    QStringLiteral("<S>X&'Y>"),
};

}  // namespace widgets::testing
