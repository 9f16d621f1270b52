#pragma once
// What the painter draws inside a block's box, in box coordinates: the frame and its pen,
// a fork's diamond, labels and leads, a join's box and leads, and the colours of the
// connector pipes. Text widths come from the painter's font.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <array>

#include "flowchart/diagram.h"

namespace flowchart {

enum class PenStyle { Solid, Dashed };

struct FramePen {
    QColor color;
    PenStyle style = PenStyle::Dashed;
    int width = 1;
};

// The pen of block `index`: solid red 2 pixels for the current block; otherwise dashed,
// red when in the selection, green when hovered (or the hovered block's pair), else black.
FramePen framePen(const Diagram& d, int index, int current, int hover);

// An ordinary block's frame rectangle, corners inclusive as drawn.
QRect blockFrame(const TCommand& cmd, bool current);

struct ForkShape {
    int pictureCentreX = 0;           // the picture is centred on it and vertically in the box
    QPoint noText;                    // top-left of "Нет"
    int yesTextEnd = 0;               // "Да" is drawn with its left at yesTextEnd - width - 1
    std::array<QPoint, 4> diamond{};  // left, top, right, bottom corners
    std::array<QPoint, 3> noLead{};   // from the diamond left, then down
    std::array<QPoint, 3> yesLead{};  // from the diamond right, then down
};
ForkShape forkShape(const TCommand& fork);

struct JoinShape {
    QRect box;                       // from (L2, 1) to (W - L3, H), corners inclusive as drawn
    std::array<QPoint, 3> noLead{};  // across from the box, then up past the top
    std::array<QPoint, 3> yesLead{};
};
JoinShape joinShape(const TCommand& join);

// Connector pipe colours, from its outer columns (0 and 4) to its centre column (2).
inline const QColor kPipeOuter{0, 0, 255};
inline const QColor kPipeInner{13, 152, 227};
inline const QColor kPipeCentre{134, 208, 249};
inline const QColor kGotoLink{128, 128, 128};
inline const QColor kCurrentFrame{255, 0, 0};
inline const QColor kHoverFrame{0, 209, 28};

}  // namespace flowchart
