/*
 * Checks how subroutines are read from the service's replies, checked and copied into a program.
 * Small helpers build subroutines inside a CompiledProgram, with begin at index 0, end at 1 and
 * then the body commands, and a caller program whose last command sits on its main chain. Each
 * InsertSubroutine test copies one subroutine in, then checks the prefixed parameters, the
 * subroutine counter, the remapped links and branch layouts, and that the pending exit link
 * reaches the next command appended. A defective subroutine must leave the program untouched, and
 * each refusal in the replies must come back as a server code or a message.
 */
#include "subroutine.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "program_shape.h"
#include "wire/byte_io.h"
#include "wire/packet.h"

using namespace menu;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Appends a command, fills its parameters from 1 upwards in the order given, and returns the
// command's index.
int32_t addCmd(CompiledProgram& b, int32_t op, std::initializer_list<const char*> params = {}) {
    const int32_t i = b.AddCompiledCommand(op);
    int k = 1;
    for (const char* t : params) {
        b.CompiledCommands[i].setParamText(k++, u(t));
    }
    return i;
}

// begin, end, then the given commands linked one after the other.
SubroutineBody straightSubroutine(
    const std::vector<std::pair<int32_t, std::vector<const char*>>>& cmds) {
    CompiledProgram b;
    addCmd(b, opBegin);
    addCmd(b, opEnd);
    int32_t prev = 0;
    for (const auto& [op, params] : cmds) {
        const int32_t i = b.AddCompiledCommand(op);
        int k = 1;
        for (const char* t : params) {
            b.CompiledCommands[i].setParamText(k++, u(t));
        }
        // Each command is entered from the one before it, the first from the begin at 0, all on
        // the main branch with no branch link (-1).
        b.AddCommandLink(prev, i, -1, brMain);
        prev = i;
    }
    // The last command enters the end at index 1; with an empty `cmds` the begin itself does, so
    // the body is the single link 0 to 1.
    b.AddCommandLink(prev, 1, -1, brMain);
    return {b.CompiledCommands, b.CompiledLinks};
}

// A subroutine holding one fork (layout 21, 21, `left`, `right`) with a hang-up on its yes side.
SubroutineBody forkSubroutine(int32_t left, int32_t right) {
    CompiledProgram b;
    addCmd(b, opBegin);
    addCmd(b, opEnd);
    const int32_t create = addCmd(b, opCreateVar, {"x"});
    const int32_t fork = addCmd(b, opIfEqual, {"x", "1"});
    const int32_t hang = addCmd(b, opHangUp);
    const int32_t join = addCmd(b, opEndIf);
    b.CompiledCommands[fork].PairIndex = join;
    b.CompiledCommands[join].PairIndex = fork;
    b.CompiledCommands[fork].BranchLayout = {21, 21, left, right};
    b.AddCommandLink(0, create, -1, brMain);
    b.AddCommandLink(create, fork, -1, brMain);
    // The yes link's index is kept so the hang-up's link can name it as its branch link. Indices
    // come out as begin 0, end 1, create 2, fork 3, hang-up 4, join 5, and links 0 to 5 in the
    // order added. The defect cases rely on this: links[1] is create to fork, links[3] is hang-up
    // to join, and links[4] is the no link.
    const int32_t yes = b.AddCommandLink(fork, hang, -1, brYes);
    b.AddCommandLink(hang, join, yes, brYes);
    b.AddCommandLink(fork, join, -1, brNo);
    b.AddCommandLink(join, 1, -1, brMain);
    return {b.CompiledCommands, b.CompiledLinks};
}

// A program standing at a command on its main chain: begin, wait for a ring.
CompiledProgram callerOnMainChain() {
    CompiledProgram p;
    addCmd(p, opBegin);
    // The wait at index 1 is the last command, so the subroutine is linked from it and its copy
    // starts at index 2.
    addCmd(p, opWaitRing, {"1"});
    p.AddCommandLink(0, 1, -1, brMain);
    return p;
}

}  // namespace

TEST(AddPrefixToVar, OpensEveryReference) {
    // Each "%" in turn opens or closes a reference, so only the first, third and so on get the
    // prefix. "%%" gets it once, and the lone "%" of "100%" still opens one.
    const std::pair<const char*, const char*> cases[] = {
        {"8%ext%", "8%V3_ext%"}, {"%a%-%b%", "%V3_a%-%V3_b%"}, {"100%", "100%V3_"},
        {"%%", "%V3_%"},         {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(AddPrefixToVar(u(in), 3), u(out)) << in;
    }
}

TEST(InsertSubroutine, PrefixesVariablesAndLabelsPerCall) {
    const SubroutineBody body = straightSubroutine({
        {opInputCount, {"ext", "3", "5", ""}},
        {opLabel, {"again"}},
        {opGoto, {"again"}},
        {opDial, {"8%ext%"}},
        {opRecordVoiceMail, {"%user%", "prompt.wav"}},
        {opBoxExists, {"box", "found"}},
        {opCheckBoxPassword, {"box", "pswd", "ok"}},
        {opLogEvent, {"5", "to %ext%"}},
        {opSetVar, {"ext", "value"}},
        {opPlayFile, {"file.wav"}},
        {opPause, {"1000"}},
    });
    CompiledProgram p = callerOnMainChain();
    // With the counter at 2, names get V2_ and labels get L2_, and the counter ends at 3.
    p.SubrtnCounter = 2;
    ASSERT_EQ(InsertSubroutine(p, body, -1, brMain), QString());
    EXPECT_EQ(p.SubrtnCounter, 3);
    auto params = [&](int32_t i) {
        QStringList out;
        for (int k = 1; k <= p.CompiledCommands[i].ParamCount; ++k) {
            out << p.CompiledCommands[i].paramText(k);
        }
        return out.join(QLatin1Char('|'));
    };
    // The subroutine's begin and end are not copied, so its first body command lands at 2, right
    // after the caller's two. `params` joins a command's texts with "|".
    EXPECT_EQ(params(2), u("V2_ext|3|5|"));
    EXPECT_EQ(params(3), u("L2_again"));
    EXPECT_EQ(params(4), u("L2_again"));
    EXPECT_EQ(params(5), u("8%V2_ext%"));
    // Names that a command defines get the plain prefix. Texts such as a dial number, a log line
    // or a record path get it only inside %…% references. File names and numbers stay as they are.
    EXPECT_EQ(params(6), u("%V2_user%|prompt.wav"));
    EXPECT_EQ(params(7), u("V2_box|V2_found"));
    EXPECT_EQ(params(8), u("V2_box|V2_pswd|V2_ok"));
    EXPECT_EQ(params(9), u("5|to %V2_ext%"));
    EXPECT_EQ(params(10), u("V2_ext|value"));
    EXPECT_EQ(params(11), u("file.wav"));
    EXPECT_EQ(params(12), u("1000"));
}

TEST(InsertSubroutine, PrefixedTextsAreCut) {
    const std::string longName(99, 'x');
    const SubroutineBody body = straightSubroutine({{opCreateVar, {longName.c_str()}}});
    CompiledProgram p = callerOnMainChain();
    p.SubrtnCounter = 12;
    ASSERT_EQ(InsertSubroutine(p, body, -1, brMain), QString());
    // The prefix "V12_" plus 99 characters makes 103; the text is cut to 100, so 96 of the x's
    // remain.
    EXPECT_EQ(p.CompiledCommands[2].paramText(1), u("V12_") + QString(96, QLatin1Char('x')));
}

TEST(InsertSubroutine, ExitLinkWaitsForTheNextCommand) {
    const SubroutineBody body = straightSubroutine({{opHangUp, {}}});
    CompiledProgram p = callerOnMainChain();
    ASSERT_EQ(InsertSubroutine(p, body, -1, brMain), QString());
    // Only the hang-up is copied, after the begin and the wait.
    ASSERT_EQ(p.CompiledCommands.size(), 3u);
    ASSERT_TRUE(p.hasPendingLink());
    const int32_t exitLink = p.CompiledCommands[2].OutLink;
    // The exit link, which entered the subroutine's end, already points at 3, the index the next
    // appended command will take.
    EXPECT_EQ(p.CompiledLinks[exitLink].ToIndex, 3);
    const int32_t next = p.AddCompiledCommand(opEnd);
    EXPECT_EQ(p.CompiledCommands[next].InLink, exitLink);
    EXPECT_EQ(programShapeDefect(p.CompiledCommands, p.CompiledLinks), QString());
}

TEST(InsertSubroutine, EmptySubroutineLinksThroughWithoutALoop) {
    CompiledProgram p = callerOnMainChain();
    ASSERT_EQ(InsertSubroutine(p, straightSubroutine({}), -1, brMain), QString());
    // An empty subroutine copies no command. What remains is a link out of the wait (1) that the
    // next command appended takes as its target, rather than a link back into the wait.
    EXPECT_EQ(p.CompiledCommands.size(), 2u);
    const int32_t next = p.AddCompiledCommand(opEnd);
    const TStoredLink& through = p.CompiledLinks.back();
    EXPECT_EQ(through.FromIndex, 1);
    EXPECT_EQ(through.ToIndex, next);
    EXPECT_EQ(programShapeDefect(p.CompiledCommands, p.CompiledLinks), QString());
}

TEST(InsertSubroutine, ForksKeepTheirBranchesAndWidenTheCallersFork) {
    CompiledProgram p = callerOnMainChain();
    const int32_t outer = addCmd(p, opIfEqual, {"v", "1"});
    p.AddCommandLink(1, outer, -1, brMain);
    // The index the first link of the insertion will take, from the outer fork into the
    // subroutine; a yes branch is named by its own link.
    const auto yesLink = static_cast<int32_t>(p.CompiledLinks.size());
    ASSERT_EQ(InsertSubroutine(p, forkSubroutine(42, 100), yesLink, brYes), QString());
    using L = std::array<int32_t, 4>;
    // The inner fork, laid out {21, 21, 42, 100}, changes the outer fork's layout to these values.
    EXPECT_EQ(p.CompiledCommands[outer].BranchLayout, (L{21, 72, 42, 202}));
    const int32_t join = addCmd(p, opEndIf);
    p.AddCommandLink(outer, join, -1, brNo);
    p.CompiledCommands[outer].PairIndex = join;
    p.CompiledCommands[join].PairIndex = outer;
    // Of the last two links, the earlier is the subroutine's pending exit link. The outer join
    // takes it as its InLink rather than the no link added after it.
    EXPECT_EQ(p.CompiledCommands[join].InLink, p.CompiledLinks.size() - 2);
    p.AddCommandLink(join, addCmd(p, opEnd), -1, brMain);
    EXPECT_EQ(programShapeDefect(p.CompiledCommands, p.CompiledLinks), QString());
    // Inner links: the fork's yes link names itself, the body of its branch names it.
    const int32_t innerFork = 4;
    const int32_t innerYes = p.CompiledCommands[innerFork].OutLink;
    EXPECT_EQ(p.CompiledLinks[innerYes].BranchLink, innerYes);
    EXPECT_EQ(p.CompiledCommands[innerFork].PairIndex, 6);
    const int32_t hangOut = p.CompiledCommands[5].OutLink;
    EXPECT_EQ(p.CompiledLinks[hangOut].BranchLink, innerYes);
    // The subroutine's main chain runs in the caller's branch.
    EXPECT_EQ(p.CompiledLinks[p.CompiledCommands[4].InLink].BranchLink, yesLink);
}

TEST(InsertSubroutine, DefectiveSubroutinesChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(SubroutineBody&)> spoil;
    };
    const Case cases[] = {
        {"no commands", [](SubroutineBody& b) { b.commands.clear(); }},
        {"no links", [](SubroutineBody& b) { b.links.clear(); }},
        {"begin not first", [](SubroutineBody& b) { std::swap(b.commands[0], b.commands[2]); }},
        {"second end", [](SubroutineBody& b) { b.commands[3].Opcode = opEnd; }},
        {"link past the end", [](SubroutineBody& b) { b.links[1].ToIndex = 40; }},
        {"negative link end", [](SubroutineBody& b) { b.links[1].FromIndex = -3; }},
        {"link into the begin", [](SubroutineBody& b) { b.links[1].ToIndex = 0; }},
        {"link out of the end", [](SubroutineBody& b) { b.links[1].FromIndex = 1; }},
        {"first link not from the begin", [](SubroutineBody& b) { b.links[0].FromIndex = 2; }},
        {"two links into the end", [](SubroutineBody& b) { b.links[1].ToIndex = 1; }},
        {"branch link past the links", [](SubroutineBody& b) { b.links[3].BranchLink = 99; }},
        {"branch link not from a fork", [](SubroutineBody& b) { b.links[3].BranchLink = 1; }},
        {"branch link to a link checked later that starts nowhere",
         [](SubroutineBody& b) {
             // Link 1 is checked before link 4, so checking its branch link must not depend on
             // link 4's out-of-range start.
             b.links[1].BranchLink = 4;
             b.links[4].FromIndex = INT32_MAX;
         }},
        {"pair into the caller", [](SubroutineBody& b) { b.commands[3].PairIndex = 0; }},
        {"pair past the end", [](SubroutineBody& b) { b.commands[3].PairIndex = 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh fork subroutine laid out as at forkSubroutine; "pair past the
        // end" uses 6, one past its six commands.
        SubroutineBody body = forkSubroutine(42, 42);
        c.spoil(body);
        CompiledProgram p = callerOnMainChain();
        p.SubrtnCounter = 5;
        // Kept for comparison: commands, links, counter and pending link must all stay as they
        // were.
        const CompiledProgram before = p;
        EXPECT_FALSE(InsertSubroutine(p, body, -1, brMain).isEmpty());
        EXPECT_EQ(p.CompiledCommands, before.CompiledCommands);
        EXPECT_EQ(p.CompiledLinks, before.CompiledLinks);
        EXPECT_EQ(p.SubrtnCounter, 5);
        EXPECT_FALSE(p.hasPendingLink());
    }
}

TEST(SubroutineReplies, EveryRefusalIsReported) {
    const SubroutineBody body = forkSubroutine(42, 42);
    auto reply = [](int32_t code, const QByteArray& blob) {
        // The packed records go right after the 26-byte header; their first four bytes, which the
        // cases below overwrite, hold the record count.
        QByteArray m = packet::make(code, packet::kKindRequest, 26 + blob.size());
        m.replace(26, blob.size(), blob);
        return m;
    };
    const QByteArray commands = reply(139, packCommands(body.commands));
    const QByteArray links = reply(140, packLinks(body.links));

    const SubroutineFetch ok = readSubroutineReplies(commands, links);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.body->commands, body.commands);
    EXPECT_EQ(ok.body->links, body.links);

    // An error packet in either place gives its negative code.
    EXPECT_EQ(readSubroutineReplies(packet::makeError(-10), links).serverError, -10);
    EXPECT_EQ(readSubroutineReplies(commands, packet::makeError(-4)).serverError, -4);
    // A success reply to the commands request with a code other than 139 gets a message naming the
    // code that came.
    EXPECT_EQ(readSubroutineReplies(reply(130, packCommands(body.commands)), links).message,
              u("Не пришло подтверждение с сервера #130"));
    EXPECT_EQ(readSubroutineReplies(reply(139, packCommands({})), links).message,
              u("Подпрограмма не содержит команд."));
    EXPECT_EQ(readSubroutineReplies(commands, reply(140, packLinks({}))).message,
              u("Подпрограмма не содержит связи команд."));
    QByteArray tooMany = commands;
    // A count of 1000 records runs past the reply's end.
    wire::putI32(tooMany, 26, 1000);
    EXPECT_EQ(readSubroutineReplies(tooMany, links).message, u("Подпрограмма повреждена."));
    QByteArray negative = links;
    wire::putI32(negative, 26, -1);
    EXPECT_FALSE(readSubroutineReplies(commands, negative).ok());

    const QByteArray request = buildSubroutineRequest(40, 17);
    // The request is 277 bytes, with the subroutine's code at offset 26.
    EXPECT_EQ(request.size(), 277);
    EXPECT_EQ(packet::code(request), 40);
    EXPECT_EQ(wire::getI32(request, 26), 17);
}
