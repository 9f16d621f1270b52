#pragma once
// The editor's command line. The console starts it for one prompt with
//   handle=<the console's local server> filename=<path> type=<n> cmd=<n> row=<n>
// and the editor starts further windows of its own with the four window keys.
// A parameter that names an existing file opens it and ends the parse.

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace sonalet::link {

struct CommandLine {
    std::optional<int> windowTop, windowLeft, windowWidth, windowHeight;
    // "HANDLE=": the console's local server; empty when no console waits for
    // the name of a sound saved under a new name.
    QString consoleServer;
    QString fileName;  // "FILENAME=", or a parameter naming an existing file
    // Echoed to the console unchanged: the owner's kind, identity and slot.
    uint8_t type = 0;
    int64_t cmd = -1;
    uint16_t row = 0;
};

// Parses the parameters (the program's name not included). Keys are matched
// anywhere in a parameter, without regard to the case of Latin letters; the
// value is everything after the parameter's first "=". A number that cannot be
// read, or is out of its key's range, leaves the field as it was.
CommandLine parseCommandLine(const QStringList& parameters,
                             const std::function<bool(const QString&)>& fileExists);

// The parameters of a new editor window 20 pixels right of and below `frame`,
// with its size.
QStringList newWindowParameters(const QRect& frame);

}  // namespace sonalet::link
