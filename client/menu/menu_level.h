#pragma once
// One menu level and its key actions, as the editor holds them in memory.
// Menu references inside actions are node identifiers (decimal text).

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "menu_types.h"

namespace menu {

// Node identifier of a tree node; positive while the node lives, 0 for "none".
using TNodeId = int32_t;

// One parameter of an action.
struct TMyParam {
    QString Name;   // label shown in the parameter pop-up
    QString Value;  // the value as text
    QString Hint;   // help text shown in the pop-up

    bool operator==(const TMyParam&) const = default;
};

inline constexpr int kActionParamSlots = 6;

// Parameter slots of akDial.
enum DialParam {
    dpNumber = 0,
    dpControl = 1,
    dpLogin = 2,
    dpBusyLevel = 3,
    dpNoAnswerLevel = 4,
    dpTimeOut = 5,
};

// One key action of a level.
struct TCMD {
    uint8_t Kind = akNone;  // a TActionKind
    uint8_t ParamCount = 0;
    QString Value;  // the caller's input that selects this row; empty for else/time-out
    std::array<TMyParam, kActionParamSlots> Params{};
    QString Note;

    bool operator==(const TCMD&) const = default;
};

// The "Контроль" value that asks for a supervised transfer.
QString dialControlYes();
QString dialControlNo();

// Fills an action for a kind: Kind, Value and Note from the arguments, the kind's
// parameter count, names, default values and hints. Kinds without parameters get
// ParamCount 0 and keep their parameter entries untouched.
void NewAction(TCMD& action, int kind, const QString& value = {}, const QString& note = {});
TCMD NewAction(int kind, const QString& value = {}, const QString& note = {});

// Parameter name and hint of a kind's parameter slot; empty for slots the kind lacks.
QString actionParamName(int kind, int slot);
QString actionParamHint(int kind, int slot);

// One menu level.
struct TMenuLevel {
    TNodeId NodeId = 0;
    uint8_t LevelType = mlMainMenu;
    int32_t RingCount = 0;
    QString Login;
    QString GreetingFile;       // audio slot 1
    QString BoxNoFile;          // audio slot 2
    QString BoxNotFoundFile;    // audio slot 3
    QString PasswordFile;       // audio slot 4
    QString WrongPasswordFile;  // audio slot 5
    uint8_t PswdByCount = 0;
    QChar PswdEndChar;
    int32_t PswdCharCount = 0;
    int32_t PswdTimeOut = 0;
    int32_t DateFlags = 0;
    QString HearActsFile;  // audio slot 6
    QString NavigateFile;  // audio slot 7
    QString BoxEmptyFile;  // audio slot 8
    QString EndListFile;   // audio slot 9
    QString AudioFile;     // audio slot 0
    uint8_t AudioEnabled = 0;
    uint8_t InputByCount = 0;
    QChar InputEndChar;
    int32_t InputCharCount = 0;
    int32_t InputTimeOut = 0;
    uint8_t InputEnabled = 0;
    QString InputVar;
    TCMD OneAction;
    int32_t ActionCount = 0;
    uint8_t UseActionTable = 0;
    // Value rows in table order, then the else entry, then the time-out entry.
    std::vector<TCMD> Actions;

    int elseIndex() const { return ActionCount - 2; }
    int timeOutIndex() const { return ActionCount - 1; }

    bool operator==(const TMenuLevel&) const = default;
};

// A new level with the defaults of its type. `ordinal` is the length of the level array
// once the level is added (it names the input variable "Var" + ordinal); `promptFolder`
// is the folder of the console program, ending in a separator, in front of the default
// prompt names.
TMenuLevel makeMenuLevel(uint8_t levelType, TNodeId nodeId, int ordinal,
                         const QString& promptFolder);

}  // namespace menu
