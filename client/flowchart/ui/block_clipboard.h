#pragma once
// The constructor's clipboard on the system clipboard, under its own MIME type. Reading
// checks what is there (anything may be); emptying removes only recorded blocks, never what
// other programs put there.

#include <QByteArray>
#include <optional>

#include "flowchart/clipboard.h"

namespace flowchart::ui {

class BlockClipboard {
public:
    // The recorded blocks on the clipboard, nothing when it holds none (or holds something
    // else under the type).
    std::optional<ClipData> read() const;
    void write(const ClipData& clip);
    // Takes the recorded blocks off the clipboard when they came from diagram `origin`.
    void clear(const QString& origin);

private:
    // The last bytes read and what they decoded to, so that enabling the menus does not
    // decode the same recording again and again.
    mutable QByteArray lastBytes_;
    mutable std::optional<ClipData> lastClip_;
};

}  // namespace flowchart::ui
