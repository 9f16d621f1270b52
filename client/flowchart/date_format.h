#pragma once
// The spoken-date flags of a voice-mail block (day of the week 1, day 2, month 4, hours 8,
// minutes 16, year 32, after the message 64; 0 no date): their words, and the choices of the
// date-format dialog they stand for.

#include <QString>
#include <cstdint>

namespace flowchart {

// "день недели, число, ... произнести в начале сообщения", or "не произносить дату" for 0.
QString DateFormatText(uint8_t flags);

// What the date-format dialog shows for a flag value, and gives back.
struct DateFormatChoice {
    bool sayDate = false;  // any date at all; the other boxes count only with it
    bool dayWeek = false;
    bool day = false;
    bool month = false;
    bool year = false;
    bool hour = false;
    bool minute = false;
    bool atEnd = false;  // "в конце сообщения"; otherwise "в начале сообщения"

    bool operator==(const DateFormatChoice&) const = default;
};

DateFormatChoice dateFormatChoice(uint32_t flags);

// The flags of a choice: 0 unless a date is said, and 0 too when only the place was chosen.
uint32_t dateFormatFlags(const DateFormatChoice& choice);

}  // namespace flowchart
