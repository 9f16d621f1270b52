#pragma once
// The twelve event kinds of the statistics report, each a bit: their names in
// the order of the kind list, and which are counted once per distinct value.

#include <QString>

namespace report {

constexpr int kKindCount = 12;

// Item i of the kind list is bit 1 << i.
QString ReportEventName(int bit);         // empty for a value that is not one kind's bit
int ReportEventBit(const QString& name);  // 0 for an unknown name
// The list index of a kind's bit; -1 when `bit` is not exactly one kind.
int kindIndex(int bit);
// The kinds with a series per message text: 16, 32, 512 and 2048.
bool isMultiValue(int bit);

enum KindBit : int {
    kIncomingCalls = 1,
    kMissedCalls = 2,
    kOperatorAnswered = 4,
    kAttendantAnswered = 8,
    kDepartmentsCalled = 16,
    kMenuLevels = 32,
    kRecorderLinkLost = 64,
    kCalleeAnswered = 128,
    kCalleeNoAnswer = 256,
    kCalleeKeys = 512,
    kOutgoingCalls = 1024,
    kUserEvent = 2048,
};

}  // namespace report
