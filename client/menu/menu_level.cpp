/*
 * Builds menu levels with their type defaults and fills the parameters of key actions. Parameter
 * names, default values and hints come from static UTF-8 tables keyed by action kind and slot.
 * paramTexts turns them into QStrings once, in a shared table. NewAction copies from that table,
 * and actionParamName and actionParamHint read it. makeMenuLevel sets the input defaults, then
 * each type's prompt paths and value rows. Every action table ends with the else and time-out
 * entries, with ActionCount equal to the vector's size.
 */
#include "menu_level.h"

#include "default_prompts.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Hints break their lines with a carriage return.
QString hint(const char* text) {
    return u(text).replace(QLatin1Char('\n'), QChar(13));
}

struct ParamDefault {
    const char* name;
    const char* value;
    const char* hint;
};

const ParamDefault kGoToMenuParam = {
    "Меню", "",
    "Параметр определяет пункт меню,\nкоторый будет вызван при выборе\nданного пунта меню"};

// The entries follow the DialParam slot order: number, control, login, busy, no-answer, time-out.
// Reordering either one without the other mislabels the slots.
const ParamDefault kDialParams[kActionParamSlots] = {
    {"Номер", "F",
     "Параметр содержит номер телефона\nвызываемого абонента (может вклю-\nчать имена "
     "переменных, заключенных\nв \"%\"; пробелы игнорируются; можно\nиспользовать символ "
     "\"F\" для\nэмитирования нажатия кнопки FLASH\nна телефоне)"},
    {"Контроль", "НЕТ", "Параметр определяет, контролировать ли результат дозвона"},
    {"Логин ГП", "",
     "Логин пользователя, для которого\nзаписывается голосовое сообщение,\nесли вызываемый "
     "абонент занят или\nне отвечает"},
    {"Занят", "",
     "Параметр определяет пункт меню,\nкоторый будет вызван, если вы-\nзываемый абонент "
     "занят"},
    {"Не отвечает", "",
     "Параметр определяет пункт меню,\nкоторый будет вызван, если вы-\nзываемый абонент не "
     "отвечает"},
    {"Тайм-аут", "20",
     "Параметр определяет время, в\nтечение которого ожидается\nответ вызываемого абонента"},
};

const ParamDefault kSubroutineParam = {
    "Подпрограмма", "",
    "Параметр определяет подпрограмму,\nкоторая будет выполнена при выборе\nданного пунта "
    "меню"};

// Returns null for a slot outside the kind's actionParamCount and for kinds with no parameter
// table. Go-to and subroutine share one entry for any slot in range.
const ParamDefault* paramDefault(int kind, int slot) {
    if (slot < 0 || slot >= actionParamCount(kind)) {
        return nullptr;
    }
    switch (kind) {
        case akGoToMenu:
            return &kGoToMenuParam;
        case akDial:
            return &kDialParams[slot];
        case akCallSubroutine:
            return &kSubroutineParam;
        default:
            return nullptr;
    }
}

}  // namespace

QString dialControlYes() {
    return u("ЕСТЬ");
}

QString dialControlNo() {
    return u("НЕТ");
}

namespace {

// The names, default values and hints of every kind's parameters, made once: a big tree's
// thousands of actions share them instead of each decoding its own.
const TMyParam* paramTexts(int kind, int slot) {
    // A function-local static, built on the first call. C++ makes its initialisation thread-safe.
    // Slots with no default stay as empty TMyParam values.
    static const auto table = [] {
        std::array<std::array<TMyParam, kActionParamSlots>, kActionKindCount> t;
        for (int k = 0; k < kActionKindCount; ++k) {
            for (int s = 0; s < kActionParamSlots; ++s) {
                if (const ParamDefault* p = paramDefault(k, s)) {
                    t[k][s] = {u(p->name), u(p->value), hint(p->hint)};
                }
            }
        }
        return t;
    }();
    // Kind is range-checked before indexing. paramDefault also refuses slots the kind lacks, so
    // the empty table entries are never handed out.
    if (kind < 0 || kind >= kActionKindCount || !paramDefault(kind, slot)) {
        return nullptr;
    }
    return &table[kind][slot];
}

}  // namespace

QString actionParamName(int kind, int slot) {
    const TMyParam* p = paramTexts(kind, slot);
    return p ? p->Name : QString();
}

QString actionParamHint(int kind, int slot) {
    const TMyParam* p = paramTexts(kind, slot);
    return p ? p->Hint : QString();
}

// Overwrites only the slots below the new ParamCount. Slots above it keep whatever the action held
// before.
void NewAction(TCMD& action, int kind, const QString& value, const QString& note) {
    action.Kind = static_cast<uint8_t>(kind);
    action.Value = value;
    action.Note = note;
    action.ParamCount = static_cast<uint8_t>(actionParamCount(kind));
    for (int slot = 0; slot < action.ParamCount; ++slot) {
        action.Params[slot] = *paramTexts(kind, slot);
    }
}

TCMD NewAction(int kind, const QString& value, const QString& note) {
    TCMD action;
    NewAction(action, kind, value, note);
    return action;
}

namespace {

struct Row {
    const char* value;
    TActionKind kind;
};

// Value rows get only Kind and Value, so their ParamCount is 0 and their Params are empty, unlike
// actions made by NewAction. ActionCount is set after the else and time-out entries are appended,
// so elseIndex and timeOutIndex point at the last two. For example, four password rows give
// ActionCount 6, else at 4 and time-out at 5.
void setActions(TMenuLevel& level, std::initializer_list<Row> rows) {
    level.Actions.clear();
    for (const Row& r : rows) {
        TCMD row;
        row.Kind = r.kind;
        row.Value = u(r.value);
        level.Actions.push_back(row);
    }
    level.Actions.push_back(NewAction(akEndCall));      // else entry
    level.Actions.push_back(NewAction(akListenAgain));  // time-out entry
    level.ActionCount = static_cast<int32_t>(level.Actions.size());
}

void inputByOneKey(TMenuLevel& level, int ordinal) {
    level.InputByCount = 1;
    level.InputCharCount = 1;
    level.InputEndChar = QLatin1Char('#');
    level.InputTimeOut = 20;
    // For example, ordinal 3 gives "Var3".
    level.InputVar = QStringLiteral("Var%1").arg(ordinal);
}

}  // namespace

TMenuLevel makeMenuLevel(uint8_t levelType, TNodeId nodeId, int ordinal,
                         const QString& promptFolder) {
    TMenuLevel level;
    level.NodeId = nodeId;
    level.LevelType = levelType;
    level.OneAction.Kind = akNone;
    level.UseActionTable = 1;
    level.AudioEnabled = 1;
    level.InputEnabled = 1;
    auto prompt = [&](const char* name) { return defaultPromptPath(promptFolder, name); };

    // Set before the switch so that a type can override them, as the box level does with
    // InputByCount.
    inputByOneKey(level, ordinal);
    switch (levelType) {
        case mlMainMenu:
            level.RingCount = 2;
            setActions(level, {});
            break;
        case mlCommonMenu:
            setActions(level, {});
            break;
        case mlVoiceMailRecord:
            level.GreetingFile = prompt(kPromptGreeting);
            level.AudioFile = prompt(kPromptRecordMenu);
            setActions(level, {{"1", akHearMessage}, {"2", akReRecord}, {"3", akDeleteMessage}});
            break;
        case mlVoiceMailBox:
            level.InputByCount = 0;
            level.BoxNoFile = prompt(kPromptBoxNo);
            level.BoxNotFoundFile = prompt(kPromptBoxNotFound);
            setActions(level, {});
            break;
        case mlVoiceMailPassword: {
            level.PswdByCount = 0;
            level.PswdEndChar = QLatin1Char('#');
            level.PswdCharCount = 1;
            level.PswdTimeOut = 20;
            level.PasswordFile = prompt(kPromptPassword);
            level.WrongPasswordFile = prompt(kPromptWrongPassword);
            level.AudioFile = prompt(kPromptBoxMenu);
            setActions(
                level,
                {{"1", akGoToMenu}, {"2", akDeleteAll}, {"3", akDeleteHeard}, {"#", akLevelUp}});
            // The submenu row names its parameter, with a one-line hint.
            TCMD& goTo = level.Actions[0];
            goTo.ParamCount = 1;
            goTo.Params[0] = {u("Меню"),
                              {},
                              u("Параметр определяет пункт меню, который будет вызван при "
                                "выборе данного пунта меню")};
            break;
        }
        case mlVoiceMailListen:
            level.DateFlags = 95;
            level.HearActsFile = prompt(kPromptHearActs);
            level.NavigateFile = prompt(kPromptNavigate);
            level.BoxEmptyFile = prompt(kPromptBoxEmpty);
            level.EndListFile = prompt(kPromptEndList);
            setActions(level, {{"1", akRepeatMessage},
                               {"4", akPrevMessage},
                               {"6", akNextMessage},
                               {"5", akDeleteMessage},
                               {"#", akLevelUp}});
            break;
        default:
            // Any other type gets only the else and time-out entries.
            setActions(level, {});
            break;
    }
    return level;
}

}  // namespace menu
