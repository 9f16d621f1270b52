/*
 * Adds to QSplitter's size hint, along its orientation, the hinted size of each handle that lies
 * between two shown panes.
 */
#include "widgets/splitter.h"

namespace widgets {

QSize Splitter::sizeHint() const {
    QSize hint = QSplitter::sizeHint();
    int handles = 0;
    bool first = true;
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->isHidden()) {
            continue;
        }
        // handle(i) sits before widget i, so the first shown pane's handle is left out: three
        // shown panes with 5-pixel handles add 10.
        if (!first) {
            handles += orientation() == Qt::Horizontal ? handle(i)->sizeHint().width()
                                                       : handle(i)->sizeHint().height();
        }
        first = false;
    }
    if (orientation() == Qt::Horizontal) {
        hint.rwidth() += handles;
    } else {
        hint.rheight() += handles;
    }
    return hint;
}

}  // namespace widgets
