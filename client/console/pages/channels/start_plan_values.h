#pragma once
// The schedule dialog without its widgets: the values its controls show for a
// schedule, the schedule written back from them, and the checks of "ОК".

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "message_kind.h"
#include "records/plan_rec.h"
#include "records/prg_rec.h"

struct StartPlanValues {
    bool isOn = false;
    int program = -1;  // index in the dialog's program list; -1: none selected
    uint8_t kind = ptWeekDays;
    uint8_t days = 0;  // bit 0 Monday .. bit 6 Sunday
    QTime timeStart{0, 0};
    QTime timeDurat{0, 0};
    QDate dateBegin;
    bool timeBeginChecked = false;
    QTime timeBegin{0, 0};
    QDate dateEnd;
    bool timeEndChecked = false;
    QTime timeEnd{0, 0};

    bool operator==(const StartPlanValues&) const = default;
};

struct PlanCheckMessage {
    QString text;
    MsgType type;
};

namespace startplan {

// A time of day in whole minutes, as a fraction of a day: its seconds rounded,
// then the minutes counted with the rest dropped.
tdt::TDateTime minuteFraction(const QTime& t);

// What the controls show for `plan`: dates of 0 show `today`; a start or stop
// with a time of day checks its time. The program is the one whose code is the
// schedule's, if any.
StartPlanValues load(const TPlanRec& plan, const std::vector<TPrgRec>& programs,
                     const QDate& today);

// Writes the controls' values into `plan`. Fields the chosen kind does not use
// keep what they held (a week-day schedule keeps its stop, a period its
// duration), except that "after restart" clears them all.
void store(const StartPlanValues& values, const std::vector<TPrgRec>& programs, TPlanRec& plan);

// Why "ОК" is refused, or nothing: no program chosen; a week-day schedule with
// no day; a duration, or a period, of 2 minutes or less.
std::optional<PlanCheckMessage> check(const StartPlanValues& values);

}  // namespace startplan
