#pragma once
// A splitter whose size hint counts its handles, as its minimum size hint does:
// QSplitter's leaves them out, so that a window sized from its hint comes out short
// by them and the last pane scrolls.

#include <QSplitter>

namespace widgets {

class Splitter : public QSplitter {
public:
    using QSplitter::QSplitter;
    QSize sizeHint() const override;
};

}  // namespace widgets
