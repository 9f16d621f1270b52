/*
 * Tests the program check through its public functions. It covers integer conversion case by case
 * and ASCII-only upper-casing. It also gives whole programs to findBadCommand and both
 * CheckProgram overloads, and covers index bounds with hand-set forks and chains, malformed blobs
 * and link lists. Each program case names the first failing command, so it also shows that the
 * commands before it pass.
 */
#include <gtest/gtest.h>

#include "program/program_check.h"

namespace {

// Builds a command on top of newStoredCommand with all four parameter texts set, each empty by
// default.
TStoredCommand cmd(int32_t op, const QString& p1 = {}, const QString& p2 = {},
                   const QString& p3 = {}, const QString& p4 = {}) {
    TStoredCommand c = newStoredCommand(op);
    c.setParamText(1, p1);
    c.setParamText(2, p2);
    c.setParamText(3, p3);
    c.setParamText(4, p4);
    return c;
}

TEST(ProgramCheck, IntegerConversion) {
    // Each text is converted from UTF-8, so the last case passes Arabic-Indic digits, which
    // hexDigit does not take as digits.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"1000", 1000},
        {"  42", 42},
        {"+7", 7},
        {"-15", -15},
        {"$1F", 31},
        {"x10", 16},
        {"0x10", 16},
        {"0X1a", 26},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"1000 ms", std::nullopt},
        {"1.5", std::nullopt},
        {"$G", std::nullopt},
        {"--1", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textToInt32(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(ProgramCheck, UpCaseCharTouchesOnlyAsciiLetters) {
    EXPECT_EQ(UpCaseChar('a'), 'A');
    EXPECT_EQ(UpCaseChar('z'), 'Z');
    EXPECT_EQ(UpCaseChar('#'), '#');
    EXPECT_EQ(UpCaseChar('\xE0'), '\xE0');  // Cyrillic "а" in Windows-1251
}

// Each case is a whole program; `bad` is the index of the first failing command, -1 for none.
struct Case {
    const char* what;
    std::vector<TStoredCommand> program;
    int bad;
};

std::vector<Case> parameterCases() {
    // Passes every rule: "#" is a key, "5" converts and an empty default holds no bad character.
    // Its Param1 "Box" supplies both a key input and a declaration.
    const TStoredCommand keyIn = cmd(opInputUntilKey, "Box", "#", "5", "");
    // Supplies the key input "Pin"; its count and seconds convert.
    const TStoredCommand countIn = cmd(opInputCount, "Pin", "4", "5", "");
    // Cases where a passing command comes first show the walk moving on: "ring count empty" fails
    // at 1, after opBegin. Opcode 5 is unknown yet passes, since no rule names it. In "declared
    // later counts", a fork at 3 uses "x", which only opCreateVar at 9 supplies, so neither order
    // nor case matters. opGetANI declares a name, but message and mailbox commands still refuse
    // it. A name from opCreateVar does not satisfy a mailbox or password parameter.
    return {
        {"empty program", {}, -1},
        {"unknown opcode passes", {cmd(5, "anything")}, -1},
        {"ring count converts", {cmd(opWaitRing, "2")}, -1},
        {"ring count empty", {cmd(opBegin), cmd(opWaitRing, "")}, 1},
        {"pause 1000", {cmd(opPause, "1000")}, -1},
        {"pause with unit", {cmd(opPause, "1000 ms")}, 0},
        {"negative pause passes", {cmd(opPause, "-5")}, -1},
        {"event type converts", {cmd(opLogEvent, "300", "text")}, -1},
        {"event type not a number", {cmd(opLogEvent, "abc", "text")}, 0},
        {"end key two characters", {cmd(opInputUntilKey, "V", "#1", "5", "")}, -1},
        {"end key lower-case letter", {cmd(opInputUntilKey, "V", "b", "5", "")}, -1},
        {"end key empty", {cmd(opInputUntilKey, "V", "", "5", "")}, 0},
        {"end key past D", {cmd(opInputUntilKey, "V", "E", "5", "")}, 0},
        {"key seconds not a number", {cmd(opInputUntilKey, "V", "#", "x", "")}, 0},
        {"default digits and dash", {cmd(opInputUntilKey, "V", "*", "5", "12-3*#abcd")}, -1},
        {"default with blank", {cmd(opInputUntilKey, "V", "*", "5", "1 2")}, 0},
        {"count input converts", {cmd(opInputCount, "V", "3", "5", "0-1")}, -1},
        {"count input bad count", {cmd(opInputCount, "V", "", "5", "")}, 0},
        {"count input bad seconds", {cmd(opInputCount, "V", "3", "5s", "")}, 0},
        {"count input default with blank", {cmd(opInputCount, "V", "3", "5", " ")}, 0},
        {"answer seconds", {cmd(opWaitAnswer, "V", "30")}, -1},
        {"answer seconds empty", {cmd(opWaitAnswer, "V", "")}, 0},
        {"set undeclared", {cmd(opBegin), cmd(opSetVar, "X", "1")}, 1},
        {"set does not declare", {cmd(opSetVar, "X", "1"), cmd(opIncVar, "X")}, 0},
        {"declared later counts",
         {cmd(opBegin), cmd(opPause, "1"), cmd(opPause, "1"), cmd(opIfEqual, "x", "1"),
          cmd(opPause, "1"), cmd(opPause, "1"), cmd(opPause, "1"), cmd(opPause, "1"),
          cmd(opPause, "1"), cmd(opCreateVar, "X")},
         -1},
        {"names compare without case, Cyrillic too",
         {cmd(opCreateVar, "Счёт"), cmd(opIncVar, "СЧЁТ")},
         -1},
        {"every declaring parameter declares",
         {cmd(opBoxExists, "Box", "R1"), cmd(opIsBoxEmpty, "Box", "R2"),
          cmd(opCheckBoxPassword, "Box", "Box", "R3"), cmd(opWaitAnswer, "R4", "1"),
          cmd(opGetANI, "R5"), cmd(opGetLastVoiceMailID, "R6"), cmd(opIsListEnd, "R7"),
          cmd(opGetMessageID, "R8"), keyIn, cmd(opIncVar, "r1"), cmd(opIncVar, "r2"),
          cmd(opIncVar, "r3"), cmd(opIncVar, "r4"), cmd(opIncVar, "r5"), cmd(opIncVar, "r6"),
          cmd(opIncVar, "r7"), cmd(opIncVar, "r8"), cmd(opIncVar, "box")},
         -1},
        {"delete message from ANI", {cmd(opGetANI, "Id"), cmd(opDeleteVoiceMail, "Id")}, 1},
        {"delete message from message id",
         {cmd(opGetMessageID, "Id"), cmd(opDeleteVoiceMail, "id")},
         -1},
        {"delete message from last id",
         {cmd(opDeleteVoiceMail, "Id"), cmd(opGetLastVoiceMailID, "Id")},
         -1},
        {"play message", {cmd(opGetMessageID, "Id"), cmd(opPlayVoiceMail, "Id", "15")}, -1},
        {"play message bad flags", {cmd(opGetMessageID, "Id"), cmd(opPlayVoiceMail, "Id", "")}, 1},
        {"play message unknown id", {cmd(opCreateVar, "Id"), cmd(opPlayVoiceMail, "Id", "1")}, 1},
        {"mailbox from key input",
         {keyIn, countIn, cmd(opBoxExists, "box", "R"), cmd(opDeleteAllVoiceMail, "Box"),
          cmd(opDeleteHeardVoiceMail, "Pin"), cmd(opIsBoxEmpty, "Box", "E"),
          cmd(opGetMailList, "Box"), cmd(opSayMessageCounts, "Box")},
         -1},
        {"mailbox from a plain variable", {cmd(opCreateVar, "Box"), cmd(opGetMailList, "Box")}, 1},
        {"mailbox from another opcode", {cmd(opGetANI, "Box"), cmd(opSayMessageCounts, "Box")}, 1},
        {"password check from key inputs",
         {keyIn, countIn, cmd(opCheckBoxPassword, "Box", "Pin", "Ok")},
         -1},
        {"password not from a key input",
         {keyIn, cmd(opCreateVar, "Pin"), cmd(opCheckBoxPassword, "Box", "Pin", "Ok")},
         2},
        {"mailbox not from a key input",
         {countIn, cmd(opCreateVar, "Box"), cmd(opCheckBoxPassword, "Box", "Pin", "Ok")},
         2},
    };
}

TEST(ProgramCheck, ParameterRules) {
    // Each case is copied so that its forks can be changed.
    for (Case c : parameterCases()) {
        // Forks lead to command 0 so that only the parameters are judged here.
        for (TStoredCommand& command : c.program) {
            if (command.Opcode == opIfEqual) {
                command.YesIndex = command.NoIndex = 0;
            }
        }
        EXPECT_EQ(findBadCommand(c.program), c.bad) << c.what;
        // All three entry points must agree. The blob form also runs the case through packCommands
        // and unpackCommands.
        EXPECT_EQ(CheckProgram(c.program), c.bad < 0) << c.what;
        EXPECT_EQ(CheckProgram(packCommands(c.program)), c.bad < 0) << c.what;
    }
}

TEST(ProgramCheck, IndicesStayInsideTheProgram) {
    const auto withFork = [](int32_t yes, int32_t no, int32_t next) {
        // Four commands, so fork branches 0 to 3 are inside and 4 is past the end.
        std::vector<TStoredCommand> p{cmd(opCreateVar, "V"), cmd(opIfEqual, "V", "1"), cmd(opEndIf),
                                      cmd(opEnd)};
        p[0].NextIndex = 1;
        p[1].YesIndex = yes;
        p[1].NoIndex = no;
        p[1].NextIndex = next;
        p[2].NextIndex = 3;
        return p;
    };
    const auto chain = [](int32_t next, int32_t link) {
        // Two commands, so NextIndex 1 is the last command and 2 is past it.
        std::vector<TStoredCommand> p{cmd(opBegin), cmd(opEnd)};
        p[0].NextIndex = next;
        p[0].OutLink = link;
        return p;
    };
    // Only findBadCommand runs here, so link fields are held only to -1, and OutLink 0 passes
    // without any link list. "fork inside" passes with NextIndex 5 because a fork's NextIndex is
    // not bounded by the command count.
    const Case cases[] = {
        {"chain to the end", chain(1, 0), -1},
        {"negative next ends the program", chain(-7, 0), -1},
        {"next past the end", chain(2, 0), 0},
        {"link index below -1", chain(1, -2), 0},
        {"fork inside", withFork(2, 2, 5), -1},
        {"fork yes past the end", withFork(4, 2, 0), 1},
        {"fork no past the end", withFork(2, 4, 0), 1},
        {"fork yes negative", withFork(-1, 2, 0), 1},
        {"fork no link below -1", withFork(2, 2, -2), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findBadCommand(c.program), c.bad) << c.what;
    }
}

TEST(ProgramCheck, MalformedBlobFails) {
    // One pause of "1" is a valid program, so each failure below comes from the blob's shape.
    QByteArray blob = packCommands({cmd(opPause, "1")});
    EXPECT_TRUE(CheckProgram(blob));
    // One byte short, the count no longer matches the length.
    EXPECT_FALSE(CheckProgram(blob.left(blob.size() - 1)));
    // A count of -1 is refused before any record is read.
    EXPECT_FALSE(CheckProgram(QByteArray("\xff\xff\xff\xff", 4)));
    // With no bytes, not even the count can be read.
    EXPECT_FALSE(CheckProgram(QByteArray()));
}

TEST(ProgramCheck, LinkIndices) {
    // Command 0 leads through link 0 to command 1.
    std::vector<TStoredCommand> p{cmd(opBegin), cmd(opEnd)};
    p[0].OutLink = 0;
    p[0].NextIndex = 1;
    p[1].InLink = 0;
    // Link 0 joins commands 0 and 1 with no branch link.
    EXPECT_TRUE(CheckLinks(p, {{0, 1, -1}}));
    // Command 2 does not exist in a two-command program.
    EXPECT_FALSE(CheckLinks(p, {{0, 2, -1}}));
    EXPECT_FALSE(CheckLinks(p, {{-1, 1, -1}}));
    // BranchLink 1 names no link when only one exists.
    EXPECT_FALSE(CheckLinks(p, {{0, 1, 1}}));
    EXPECT_FALSE(CheckLinks(p, {}));  // OutLink 0 names no link
    // Below -1, a command's own link field fails however many links exist.
    p[1].InLink2 = -3;
    EXPECT_FALSE(CheckLinks(p, {{0, 1, -1}}));
}

}  // namespace
