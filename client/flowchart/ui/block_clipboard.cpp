/*
 * Decodes the system clipboard's data under kClipMimeType at most once until fresh_ is cleared,
 * keeping the result in the mutable members. Writing, clearing and changed() all clear fresh_ so
 * that the next read looks again.
 */
#include "flowchart/ui/block_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "flowchart/clipboard_codec.h"

namespace flowchart::ui {

std::optional<ClipData> BlockClipboard::read() const {
    if (!fresh_) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Missing data, or data without the type, gives nothing; otherwise decodeClip's result is
        // kept as it is.
        clip_ = data && data->hasFormat(kClipMimeType) ? decodeClip(data->data(kClipMimeType))
                                                       : std::nullopt;
        fresh_ = true;
    }
    return clip_;
}

void BlockClipboard::write(const ClipData& clip) {
    auto* data = new QMimeData;
    data->setData(kClipMimeType, encodeClip(clip));
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
    fresh_ = false;
}

void BlockClipboard::clear(const QString& origin) {
    const std::optional<ClipData> clip = read();
    // Blocks recorded from another diagram, and foreign data, stay on the clipboard.
    if (clip && clip->origin == origin) {
        QGuiApplication::clipboard()->clear();
        fresh_ = false;
    }
}

}  // namespace flowchart::ui
