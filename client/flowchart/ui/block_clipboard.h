#pragma once
// The constructor's clipboard on the system clipboard, under its own MIME type. Reading
// checks what is there (anything may be) and keeps the result until the clipboard changes,
// so that enabling the menus after every click neither asks another program for its data
// nor decodes the same recording again. Emptying removes only recorded blocks, never what
// other programs put there.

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
    // The system clipboard changed: the next read looks again.
    void changed() { fresh_ = false; }

private:
    mutable bool fresh_ = false;
    mutable std::optional<ClipData> clip_;
};

}  // namespace flowchart::ui
