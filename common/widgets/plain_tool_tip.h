#pragma once
// A tool tip that shows a user's or the service's text as typed. Qt takes a tool tip as
// markup when it looks like markup ("<b>", "&lt;"); such a text is handed on escaped,
// without wrapping, so that "<", ">", "&" and "<!--" appear as they are. Item views show
// their tool tips this way; the console's own hint window draws widgets' tips as plain text.

#include <QString>
#include <QTextDocument>

namespace widgets {

inline QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace widgets
