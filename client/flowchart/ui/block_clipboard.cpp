#include "flowchart/ui/block_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "flowchart/clipboard_codec.h"

namespace flowchart::ui {

std::optional<ClipData> BlockClipboard::read() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kClipMimeType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(kClipMimeType);
    if (bytes != lastBytes_) {
        lastBytes_ = bytes;
        lastClip_ = decodeClip(bytes);
    }
    return lastClip_;
}

void BlockClipboard::write(const ClipData& clip) {
    auto* data = new QMimeData;
    data->setData(kClipMimeType, encodeClip(clip));
    QGuiApplication::clipboard()->setMimeData(data);
}

void BlockClipboard::clear(const QString& origin) {
    const std::optional<ClipData> clip = read();
    if (clip && clip->origin == origin) {
        QGuiApplication::clipboard()->clear();
    }
}

}  // namespace flowchart::ui
