#pragma once
// Fixed description of every block type of the flowchart: caption, picture, size,
// parameter rows with their titles, hints and the values a new block starts with,
// the palette page that offers the type, and the names of logged event types.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace flowchart {

// What a parameter row's value names.
enum class Defines : uint8_t { Nothing, Variable, Label };

struct ParamSpec {
    QString name;      // row title
    QString newValue;  // value of a new block (a defining row takes "VarN"/"LabelN" instead)
    Defines defines = Defines::Nothing;
    QString hint;        // description of a new block
    QString loadedHint;  // description of a block rebuilt from a stored record
};

struct BlockType {
    int32_t opcode = 0;
    QString caption;
    uint8_t paramCount = 0;
    std::array<ParamSpec, 4> params;
    QString picture;  // image name: a resource bitmap or the type's image of the lists
    int width = 0;
    int height = 0;
    QString page;  // palette page, empty when the palette does not offer the type
};

// The catalogue entry of an opcode, or nullptr for a value that is not a block type.
const BlockType* findBlockType(int32_t opcode);

// Every catalogued type in opcode order.
const std::vector<BlockType>& blockTypes();

// The size of a block whose type is not catalogued: an empty picture plus the margins.
inline constexpr int kUnknownBlockSize = 10;

// The layout of a new fork and its geometry constants.
inline constexpr std::array<int32_t, 4> kNewForkLayout{21, 21, 42, 42};
inline constexpr int kForkHeight = 30;
inline constexpr int kJoinWidth = 10;
inline constexpr int kJoinHeight = 15;
int forkWidth(const std::array<int32_t, 4>& layout);

// Name of an event type of the event-logging block; empty for 0 and 11 to 255.
QString EventTypeName(uint8_t type);

// A palette page: its title and button tags in order (0 for a separator, -1 the arrow,
// -2 the delete tool).
struct PalettePage {
    QString title;
    std::vector<int> buttons;
};
const std::vector<PalettePage>& palettePages();

// Whether a palette button is shown (the message-queue button is hidden).
bool paletteButtonVisible(int tag);

// Tool tip of a palette button.
QString paletteHint(int tag);

}  // namespace flowchart
