#pragma once
// The packed records in which levels and actions are stored (levels blob, undo entries,
// program file): TStoredAction (680 bytes) and TStoredMenuLevel (1852 bytes), little-endian.
// Menu references are stored as the target node's pre-order index, in decimal text.

#include <QByteArray>
#include <vector>

#include "menu_level.h"
#include "menu_tree.h"

namespace menu {

inline constexpr qsizetype kStoredActionSize = 680;
inline constexpr qsizetype kStoredMenuLevelSize = 1852;

namespace storedaction {
inline constexpr qsizetype kKind = 0;
inline constexpr qsizetype kParamCount = 1;
inline constexpr qsizetype kValue = 2;  // 21 bytes
inline constexpr int kValueChars = 20;
inline constexpr qsizetype kParamValues = 23;  // 6 x 101 bytes
inline constexpr int kParamChars = 100;
inline constexpr qsizetype kNote = 629;  // 51 bytes
inline constexpr int kNoteChars = 50;
}  // namespace storedaction

namespace storedlevel {
inline constexpr qsizetype kNodeIndex = 0;
inline constexpr qsizetype kLevelType = 4;
inline constexpr qsizetype kRingCount = 5;
inline constexpr qsizetype kLogin = 9;
inline constexpr int kLoginChars = 20;
inline constexpr int kFileChars = 100;
inline constexpr qsizetype kGreetingFile = 30;
inline constexpr qsizetype kBoxNoFile = 131;
inline constexpr qsizetype kBoxNotFoundFile = 232;
inline constexpr qsizetype kPasswordFile = 333;
inline constexpr qsizetype kWrongPasswordFile = 434;
inline constexpr qsizetype kPswdByCount = 535;
inline constexpr qsizetype kPswdEndChar = 536;
inline constexpr qsizetype kPswdCharCount = 537;
inline constexpr qsizetype kPswdTimeOut = 541;
inline constexpr qsizetype kDateFlags = 545;
inline constexpr qsizetype kHearActsFile = 549;
inline constexpr qsizetype kNavigateFile = 650;
inline constexpr qsizetype kBoxEmptyFile = 751;
inline constexpr qsizetype kEndListFile = 852;
inline constexpr qsizetype kAudioFile = 953;
inline constexpr qsizetype kAudioEnabled = 1054;
inline constexpr qsizetype kInputByCount = 1055;
inline constexpr qsizetype kInputEndChar = 1056;
inline constexpr qsizetype kInputCharCount = 1057;
inline constexpr qsizetype kInputTimeOut = 1061;
inline constexpr qsizetype kInputEnabled = 1065;
inline constexpr qsizetype kInputVar = 1066;
inline constexpr int kInputVarChars = 100;
inline constexpr qsizetype kOneAction = 1167;  // a TStoredAction
inline constexpr qsizetype kActionCount = 1847;
inline constexpr qsizetype kUseActionTable = 1851;
}  // namespace storedlevel

// Writes an action as a TStoredAction at `offset` of `buf` (grown when needed). A menu
// reference to a node the tree no longer has is stored empty; long texts are cut.
void PackAction(const TCMD& action, const MenuTree& tree, QByteArray& buf, qsizetype offset);
QByteArray PackAction(const TCMD& action, const MenuTree& tree);

// Reads the TStoredAction at `offset` of `buf`. Menu references become the identifiers
// of the nodes at those indexes of `tree`, or empty when there is no such node; with
// `keepIndexes` they stay indexes. A reference that is not a plain decimal number reads
// as empty.
TCMD UnpackAction(const QByteArray& buf, qsizetype offset, const MenuTree& tree,
                  bool keepIndexes = false);

// The image of a level (1852 bytes) with every field except NodeIndex and OneAction,
// which stay zero for the caller to fill.
QByteArray PackMenuLevel(const TMenuLevel& level);

// A level rebuilt from an image: its fields from the image, NodeId from the argument,
// OneAction and Actions given beside the image (ActionCount of them).
TMenuLevel UnpackMenuLevel(const QByteArray& image, TNodeId nodeId, const TCMD& oneAction,
                           std::vector<TCMD> actions);

// A level as stored in the levels blob: the image with NodeIndex (its node's pre-order
// index) and OneAction packed.
QByteArray packStoredLevel(const TMenuLevel& level, const MenuTree& tree);

}  // namespace menu
