#pragma once
// Level types and action kinds of a voice-menu tree, with the captions the editor shows.

#include <QString>
#include <cstdint>

namespace menu {

// Type of a menu level. Only the root is a main menu; types 3, 4 and 5 always stand as a
// chain of three nested levels (mailbox number, password, messages).
enum TMenuLevelType : uint8_t {
    mlMainMenu = 0,
    mlCommonMenu = 1,
    mlVoiceMailRecord = 2,
    mlVoiceMailBox = 3,
    mlVoiceMailPassword = 4,
    mlVoiceMailListen = 5,
};
inline constexpr int kLevelTypeCount = 6;

// Kind of a key action; equals the item index of the editor's action combo boxes.
enum TActionKind : uint8_t {
    akNone = 0,
    akGoToMenu = 1,
    akLevelUp = 2,
    akFirstLevel = 3,
    akListenAgain = 4,
    akDial = 5,
    akEndCall = 6,
    akCallSubroutine = 7,
    akRepeatInput = 8,
    akHearMessage = 9,
    akReRecord = 10,
    akDeleteMessage = 11,
    akDeleteAll = 12,
    akDeleteHeard = 13,
    akRepeatMessage = 14,
    akPrevMessage = 15,
    akNextMessage = 16,
};
inline constexpr int kActionKindCount = 17;

// "- нет команды -" for akNone and for every value outside 1..16.
QString ActionName(int kind);
// Caption of a level type; empty for a value outside 0..5.
QString MenuTypeName(int levelType);

// Number of parameters an action of the kind carries (0, 1 or 6).
int actionParamCount(int kind);

}  // namespace menu
