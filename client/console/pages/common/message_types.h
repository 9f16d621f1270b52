#pragma once
// The five message types of the event log and the names the console shows for
// them: one set in the filter and in export headers, another in the grid and
// in exported rows.

#include <QString>
#include <cstdint>

namespace msgtypes {

enum : int32_t {
    mtThread = 1,   // a status of a channel thread
    mtCommand = 2,  // a program command; the code is its opcode
    mtDevice = 3,   // a recorder message; the code is its RM_ code
    mtService = 4,  // the service's own entries
    mtEvent = 5,    // a program event; the code is the event kind
};
constexpr int kCount = 5;

// The filter's and the headers' name of types 1..5; empty for any other.
QString filterName(int32_t type);
// The grid's name of types 1..5; empty for any other.
QString gridName(int32_t type);
// The name in an exported row: the grid's, or "неизвестный тип".
QString fileName(int32_t type);

}  // namespace msgtypes
