/*
 * Turns a compiled program into plain text so tests can compare it with golden strings. `opName`
 * gives each opcode a readable name. `commandListing` prints the commands in index order, showing
 * only the fields that are set. `linkListing` prints each link's endpoints and branch link. Both
 * functions only read the program.
 */
#include "listing_for_tests.h"

#include <map>

namespace menu::testing {

namespace {

// An opcode missing from the table is printed as "op" plus its number, so 15 gives "op15". An
// unknown opcode still appears in the listing instead of being dropped.
QString opName(int32_t op) {
    // This is a function-local static, so it is built on the first call and shared by every later
    // call.
    static const std::map<int32_t, const char*> names = {
        {0, "Begin"},
        {1, "End"},
        {11, "WaitRing"},
        {12, "PlayFile"},
        {13, "InputUntilKey"},
        {14, "IfEqual"},
        {16, "EndIf"},
        {17, "Exit"},
        {20, "Goto"},
        {21, "Label"},
        {22, "Dial"},
        {23, "PickUp"},
        {24, "HangUp"},
        {25, "InputCount"},
        {26, "WaitAnswer"},
        {27, "ClearQueue"},
        {28, "Pause"},
        {29, "RecordVoiceMail"},
        {30, "Restart"},
        {31, "GetANI"},
        {32, "GetLastVoiceMailID"},
        {33, "DeleteVoiceMail"},
        {34, "PlayVoiceMail"},
        {35, "BoxExists"},
        {36, "CheckBoxPassword"},
        {37, "DeleteAllVoiceMail"},
        {38, "DeleteHeardVoiceMail"},
        {39, "IsBoxEmpty"},
        {40, "GetMailList"},
        {41, "IsListEnd"},
        {42, "PrevMessage"},
        {43, "NextMessage"},
        {44, "GetMessageID"},
        {45, "SayMessageCounts"},
        {46, "LogEvent"},
        {47, "CreateVar"},
        {48, "SetVar"},
        {49, "IncVar"},
    };
    auto it = names.find(op);
    return it == names.end() ? QStringLiteral("op%1").arg(op) : QString::fromUtf8(it->second);
}

}  // namespace

QString commandListing(const CompiledProgram& p) {
    QStringList lines;
    for (size_t i = 0; i < p.CompiledCommands.size(); ++i) {
        const TStoredCommand& c = p.CompiledCommands[i];
        QStringList params;
        // Parameters are numbered from 1. A command whose ParamCount is 0 prints empty
        // parentheses, as in "3 HangUp()".
        for (int k = 1; k <= c.ParamCount; ++k) {
            params << c.paramText(k);
        }
        QString line = QStringLiteral("%1 %2(%3)").arg(i).arg(opName(c.Opcode), params.join(", "));
        // Fields print in this fixed order, and only when non-negative, so a negative value means
        // unset. For example, pair=5 and next=7 with every other field negative append " pair=5
        // next=7".
        const std::pair<const char*, int32_t> fields[] = {
            {"pair", c.PairIndex}, {"in", c.InLink},    {"in2", c.InLink2}, {"out", c.OutLink},
            {"next", c.NextIndex}, {"yes", c.YesIndex}, {"no", c.NoIndex}};
        for (const auto& [name, value] : fields) {
            if (value >= 0) {
                line += QStringLiteral(" %1=%2").arg(QString::fromUtf8(name)).arg(value);
            }
        }
        if (c.Opcode == opIfEqual) {
            const auto& l = c.BranchLayout;
            line += QStringLiteral(" layout=%1,%2,%3,%4").arg(l[0]).arg(l[1]).arg(l[2]).arg(l[3]);
        }
        lines << line;
    }
    // There is no trailing newline, and an empty program gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

QString linkListing(const CompiledProgram& p) {
    QStringList lines;
    for (size_t i = 0; i < p.CompiledLinks.size(); ++i) {
        const TStoredLink& l = p.CompiledLinks[i];
        // Link 2 from command 4 to command 5 with BranchLink 1 reads "2: 4->5 b1".
        lines << QStringLiteral("%1: %2->%3 b%4")
                     .arg(i)
                     .arg(l.FromIndex)
                     .arg(l.ToIndex)
                     .arg(l.BranchLink);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace menu::testing
