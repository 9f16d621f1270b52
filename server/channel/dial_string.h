#pragma once
// The dial string of a dial command: the program's number text with its variable
// references filled in and everything that cannot be dialled dropped.

#include <QString>
#include <cstdint>

#include "channel/thread_vars.h"

struct DialString {
    int32_t result = 0;      // 0, or rcNoVariable when a referenced variable is missing
    QString text;            // what is dialled; empty: nothing to dial
    int expectedDigits = 0;  // digit reports the recorder will send for it
};

// Builds the dial string from the command's text. Outside "%NAME%" references the keys
// "0-9 * # A-D" and the hook flash "F" pass; a variable's value (caller keys, the caller's
// number) passes only its keys, so a flash can come from the program's own text alone.
// A leading flash gets its length, `flashTimeMs` div 10, in decimal ("F10" for 100 ms).
DialString buildDialString(const QString& number, const TVars& vars, int flashTimeMs);
