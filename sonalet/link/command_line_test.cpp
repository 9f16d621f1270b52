/*
 * Checks parseCommandLine against the console's parameters, against values that fail to read or
 * fall out of range, and against an existing file that ends the parse. Also checks the round trip
 * through newWindowParameters.
 */
#include "command_line.h"

#include <gtest/gtest.h>

using namespace sonalet::link;

namespace {

// Only the single name `existing` counts as an existing file, so every other parameter goes
// through key matching.
CommandLine parse(const QStringList& p, const QString& existing = QStringLiteral("/snd/menu.wav")) {
    return parseCommandLine(p, [&](const QString& name) { return name == existing; });
}

}  // namespace

TEST(CommandLine, TheConsolesParameters) {
    const CommandLine cl =
        parse({"handle=/run/user/1000/porterly-1f2e", "filename=/home/op/мои звуки/a=b.wav",
               "type=1", "cmd=3", "row=2"});
    EXPECT_EQ(cl.consoleServer, "/run/user/1000/porterly-1f2e");
    // The value keeps its second '=' and its Cyrillic letters, since only the first '=' splits it
    // and only Latin letters are upper-cased.
    EXPECT_EQ(cl.fileName, QStringLiteral("/home/op/мои звуки/a=b.wav"));  // after the first "="
    EXPECT_EQ(cl.type, 1);
    EXPECT_EQ(cl.cmd, 3);
    EXPECT_EQ(cl.row, 2);
    EXPECT_FALSE(cl.windowTop);
}

TEST(CommandLine, KeysAndValuesThatDoNotRead) {
    struct Case {
        QStringList params;
        uint8_t type;
        int64_t cmd;
        uint16_t row;
        QString server;
    };
    // Every case starts from the defaults: type 0, cmd -1, row 0 and an empty server. "row=-1"
    // reads as a number below 0, so it is dropped just like 65536. 4000000000 is beyond int but
    // within int64_t.
    const Case cases[] = {
        {{"CMD=abc", "ROW="}, 0, -1, 0, {}},                  // not numbers: defaults stay
        {{"Cmd=7", "cmd=8"}, 0, 8, 0, {}},                    // the later one wins
        {{"type=256", "row=65536", "row=-1"}, 0, -1, 0, {}},  // out of range: ignored
        {{"cmd=4000000000"}, 0, 4000000000LL, 0, {}},         // any block identity
        {{"xHandle=abc"}, 0, -1, 0, "abc"},                   // a key anywhere
    };
    for (const Case& c : cases) {
        const CommandLine cl = parse(c.params);
        EXPECT_EQ(cl.type, c.type) << c.params.join(' ').toStdString();
        EXPECT_EQ(cl.cmd, c.cmd) << c.params.join(' ').toStdString();
        EXPECT_EQ(cl.row, c.row) << c.params.join(' ').toStdString();
        EXPECT_EQ(cl.consoleServer, c.server) << c.params.join(' ').toStdString();
    }
}

TEST(CommandLine, AnExistingFileEndsTheParse) {
    // The file's name comes first, so the handle and cmd after it are never read and keep their
    // defaults.
    const CommandLine cl = parse({"/snd/menu.wav", "handle=/run/x", "cmd=5"});
    EXPECT_EQ(cl.fileName, "/snd/menu.wav");
    EXPECT_TRUE(cl.consoleServer.isEmpty());
    EXPECT_EQ(cl.cmd, -1);
}

TEST(CommandLine, NewWindowsOpenOffsetWithTheSameSize) {
    const QStringList p = newWindowParameters(QRect(100, 50, 800, 600));
    EXPECT_EQ(p, (QStringList{"WINDOW_LEFT=120", "WINDOW_TOP=70", "WINDOW_WIDTH=800",
                              "WINDOW_HEIGHT=600"}));
    // Parsing the built parameters gives back the same four numbers. The server stays empty
    // because no HANDLE= key is produced.
    const CommandLine cl = parse(p);
    EXPECT_EQ(cl.windowLeft, 120);
    EXPECT_EQ(cl.windowTop, 70);
    EXPECT_EQ(cl.windowWidth, 800);
    EXPECT_EQ(cl.windowHeight, 600);
    EXPECT_TRUE(cl.consoleServer.isEmpty());
}
