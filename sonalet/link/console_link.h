#pragma once
// The editor's side of the hand-back: after "Сохранить как..." wrote the file,
// the saved name goes to the console that started the editor, over the
// console's local server named on the command line, with the owner's kind,
// identity and slot as the console gave them; the editor then waits for the
// console's acknowledgement (the console may ask the user things meanwhile).

#include <QString>

#include "command_line.h"

namespace sonalet::link {

enum class HandBack {
    NoConsole,     // not started for a prompt: nothing to do
    Acknowledged,  // the console has the name
    Refused,       // the console closed the connection without taking it
    Unreachable,   // the console has gone away
};

class ConsoleLink {
public:
    explicit ConsoleLink(const CommandLine& cl);

    bool hasConsole() const { return !server_.isEmpty(); }
    // Sends `fileName` and waits, keeping events flowing, until the console
    // answers or closes the connection.
    HandBack handBack(const QString& fileName) const;

private:
    QString server_;
    uint8_t type_;
    int64_t cmd_;
    uint16_t row_;
};

}  // namespace sonalet::link
