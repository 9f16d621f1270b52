/*
 * Turns the spoken-date flag value of a voice-mail block into its Russian words, and converts it
 * to and from the date-format dialog's choices. The words follow the fixed list below, not bit
 * order. Going from a choice back to flags drops bits that have no box and collapses a choice
 * holding only the place bit to 0.
 */
#include "flowchart/date_format.h"

#include <array>

namespace flowchart {

namespace {

// Each constant is one bit. Bits above 64 have no word, so the text ignores them, and they are
// lost when a choice is turned back into flags.
constexpr uint32_t kDayWeek = 1;
constexpr uint32_t kDay = 2;
constexpr uint32_t kMonth = 4;
constexpr uint32_t kHour = 8;
constexpr uint32_t kMinute = 16;
constexpr uint32_t kYear = 32;
constexpr uint32_t kAtEnd = 64;

}  // namespace

QString DateFormatText(uint8_t flags) {
    struct Word {
        uint32_t bit;
        const char* text;
    };
    // The year is spoken of before the time, as the words are listed.
    static constexpr std::array<Word, 6> kWords{{{kDayWeek, "день недели, "},
                                                 {kDay, "число, "},
                                                 {kMonth, "месяц, "},
                                                 {kYear, "год, "},
                                                 {kHour, "часы, "},
                                                 {kMinute, "минуты, "}}};
    QString text;
    for (const Word& w : kWords) {
        if (flags & w.bit) {
            text += QString::fromUtf8(w.text);
        }
    }
    // A value made only of meaningless bits, such as 128, is not 0, so it falls through and gets
    // only the place words.
    if (flags == 0) {
        return text + QStringLiteral("не произносить дату");
    }
    // For example, 66 gives "число, произнести в конце сообщения", and 64 alone gives just the
    // place words.
    return text + (flags & kAtEnd ? QStringLiteral("произнести в конце сообщения")
                                  : QStringLiteral("произнести в начале сообщения"));
}

DateFormatChoice dateFormatChoice(uint32_t flags) {
    DateFormatChoice c;
    // Any bit sets sayDate, even 64 alone or 128. Such a choice has no date boxes, so
    // dateFormatFlags turns it back into 0.
    c.sayDate = flags != 0;
    c.dayWeek = flags & kDayWeek;
    c.day = flags & kDay;
    c.month = flags & kMonth;
    c.year = flags & kYear;
    c.hour = flags & kHour;
    c.minute = flags & kMinute;
    c.atEnd = flags & kAtEnd;
    return c;
}

uint32_t dateFormatFlags(const DateFormatChoice& c) {
    if (!c.sayDate) {
        return 0;
    }
    uint32_t flags = (c.dayWeek ? kDayWeek : 0) | (c.day ? kDay : 0) | (c.month ? kMonth : 0) |
                     (c.year ? kYear : 0) | (c.hour ? kHour : 0) | (c.minute ? kMinute : 0) |
                     (c.atEnd ? kAtEnd : 0);
    // For example, sayDate and atEnd with no box gives 64 here, which becomes 0.
    return flags == kAtEnd ? 0 : flags;
}

}  // namespace flowchart
