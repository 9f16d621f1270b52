// The default prompts the levels and the compiler name are recorded beside the console
// program: each name resolves to a recording in the prompt format, with the header the
// system writes.

#include "default_prompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "menu_compiler.h"
#include "menu_tree.h"
#include "wave/check_wave_format.h"
#include "wave/wave_header.h"

using namespace menu;

namespace {

// The prompts named under `folder`: those new levels of every type start with, and those the
// compiler adds to a supervised transfer.
QSet<QString> namedPrompts(const QString& folder) {
    QSet<QString> named;
    for (uint8_t type = 0; type < kLevelTypeCount; ++type) {
        const TMenuLevel l = makeMenuLevel(type, 1, 1, folder);
        for (const QString* f : {&l.GreetingFile, &l.BoxNoFile, &l.BoxNotFoundFile, &l.PasswordFile,
                                 &l.WrongPasswordFile, &l.HearActsFile, &l.NavigateFile,
                                 &l.BoxEmptyFile, &l.EndListFile, &l.AudioFile}) {
            if (!f->isEmpty()) {
                named << *f;
            }
        }
    }
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, QStringLiteral("Главное меню"), mlMainMenu, folder);
    const TNodeId other = tree.addLevel(root, QStringLiteral("Подменю 1"), mlCommonMenu, folder);
    TCMD dial = NewAction(akDial);
    dial.Params[dpNumber].Value = QStringLiteral("F101");
    dial.Params[dpControl].Value = dialControlYes();
    dial.Params[dpBusyLevel].Value = dial.Params[dpNoAnswerLevel].Value = QString::number(other);
    TMenuLevel& main = *tree.levelOf(root);
    main.Actions[main.timeOutIndex()] = dial;
    MemorySubroutines none;
    CompiledProgram program;
    EXPECT_TRUE(CompileMenuTree(tree, none, folder, program).ok);
    for (const TStoredCommand& c : program.CompiledCommands) {
        if (c.Opcode == opPlayFile && c.paramText(1).startsWith(folder)) {
            named << c.paramText(1);
        }
    }
    return named;
}

}  // namespace

TEST(DefaultPrompts, EveryNameResolvesToARecordingInThePromptFormat) {
    const QString folder = QStringLiteral(CONSOLE_FOLDER "/");
    QSet<QString> listed;
    for (const DefaultPrompt& p : defaultPrompts()) {
        listed << defaultPromptPath(folder, p.file);
        EXPECT_STRNE(p.text, "") << p.file;
    }
    EXPECT_EQ(namedPrompts(folder), listed);
    EXPECT_EQ(listed.size(), 12);
    for (const QString& path : listed) {
        SCOPED_TRACE(path.toStdString());
        bool badFormat = true;
        ASSERT_TRUE(wave::CheckWaveFormat(path, badFormat));
        EXPECT_FALSE(badFormat);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_GE(bytes.size(), wave::kHeaderSize);
        const TWaveHeader h = TWaveHeader::fromBytes(bytes.constData());
        EXPECT_EQ(h, TWaveHeader::forData(
                         WaveFormatEx::pcmMono(wave::kPromptRate, wave::kPromptBits), h.DataSize));
        EXPECT_EQ(h.DataSize, bytes.size() - wave::kHeaderSize);
        // Speech, not a stub: at least half a second of it.
        EXPECT_GE(h.DataSize, wave::kPromptRate / 2);
    }
}
