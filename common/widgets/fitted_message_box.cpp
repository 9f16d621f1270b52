#include "widgets/fitted_message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "widgets/text_width.h"

namespace widgets {

QString screenText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

constexpr QChar kBreak(0x200B);  // zero-width space

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') ||
           c == QLatin1Char('-') || c == QLatin1Char('.');
}

QString breakableWord(const QString& word, const QFontMetrics& metrics, int widest) {
    if (metrics.horizontalAdvance(word) <= widest) {
        return word;
    }
    QString out;
    QString piece;
    const auto flush = [&] {
        if (metrics.horizontalAdvance(piece) > widest) {
            for (const QChar c : piece) {
                out += c;
                out += kBreak;
            }
        } else {
            out += piece;
        }
        piece.clear();
    };
    for (const QChar c : word) {
        piece += c;
        if (isSeparator(c)) {
            flush();
            out += kBreak;
        }
    }
    flush();
    return out;
}

// `text` with a chance to break after each separator of a word wider than `widest`
// pixels (a path, mostly), and after every character of a piece of it that is still
// wider: Qt wraps a label only between words, so such a word would run past the box's
// edge and hide its end. The chances are zero-width spaces; nothing else changes.
QString breakableLongWords(const QString& text, const QFontMetrics& metrics, int widest) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            word = breakableWord(word, metrics, widest);
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

FittedMessageBox::FittedMessageBox(Icon icon, const QString& title, const QString& text,
                                   StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent), written_(text) {
    setTextFormat(Qt::PlainText);
}

namespace {

// The widest a message's text may be in a box on a screen `screenWidth` wide, over
// a window `ownerWidth` wide (0: none), with `beside` taken by the icon, margins
// and buttons.
int widestText(int screenWidth, int ownerWidth, int beside) {
    // Qt never makes a message box wider than this on a screen of this width,
    int widest = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - beside;
    // and a short line (up to this width) stays whole even over a small window.
    const int shortLine = std::min(screenWidth / 2, 500);
    if (ownerWidth > 0) {
        widest = std::min(widest, std::max(ownerWidth - beside, shortLine));
    }
    return widest;
}

}  // namespace

void FittedMessageBox::showEvent(QShowEvent* event) {
    // Qt wraps a message past half the screen's width; the label asks for the
    // width of its longest line instead, as far as the box may grow: inside the
    // screen and no wider than the window it belongs to. A longer line wraps.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const int longest = widestLine(written_, label->fontMetrics());
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        // What the box needs beside the text: the icon, the margins, the buttons.
        label->setMinimumWidth(1);
        layout()->activate();
        const int beside = layout()->minimumSize().width() - 1;
        const int widest = widestText(s ? s->availableGeometry().width() : 800,
                                      owner && owner->isVisible() ? owner->width() : 0, beside);
        label->setMinimumWidth(std::max(1, std::min(longest + 2, widest)));
        const QString shown = breakableLongWords(written_, label->fontMetrics(), widest);
        if (shown != label->text()) {
            label->setText(shown);
        }
        if (shown != written_) {
            // A selection would carry the wrapping chances along; the whole text is
            // still copied as written (keyPressEvent).
            label->setTextInteractionFlags(
                label->textInteractionFlags() &
                ~(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
        }
    }
    QMessageBox::showEvent(event);
}

void FittedMessageBox::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Copy)) {
        QMessageBox::keyPressEvent(event);
        return;
    }
    // Ctrl+C copies the whole box, as the system's message box does: the title, the
    // text as written (never the chances it was given to wrap on screen) and the buttons.
    const QString rule = QStringLiteral("---------------------------\n");
    QString copied =
        rule + windowTitle() + QLatin1Char('\n') + rule + written_ + QLatin1Char('\n') + rule;
    if (!informativeText().isEmpty()) {
        copied += informativeText() + QLatin1Char('\n') + rule;
    }
    for (const QAbstractButton* b : buttons()) {
        copied += b->text() + QStringLiteral("   ");
    }
    copied += QLatin1Char('\n') + rule;
    QGuiApplication::clipboard()->setText(copied);
    event->accept();
}

}  // namespace widgets
