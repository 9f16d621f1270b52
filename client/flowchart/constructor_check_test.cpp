// The check before saving as a table of diagrams: each faulty one names its first failing
// block and the message shown; the others pass.

#include "flowchart/constructor_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "flowchart/diagram_check.h"
#include "flowchart/test_support.h"
#include "wave/wave_header.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// Writes a wave header for 11025 Hz mono PCM at the given bit depth, followed by 4 data bytes.
// With 8 bits the file matches the prompt format, and with 16 bits it is a readable wave of
// another format.
QString writeWave(const QDir& dir, const QString& name, uint16_t bits) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, bits), 4).toBytes() +
               QByteArray(4, '\x80'));
    return file.fileName();
}

// A block appended to the main chain with its values.
int block(Diagram& d, int32_t opcode, const QStringList& values = {}) {
    // Parameters start at index 0. Parameters not given keep the values append sets, and the cases
    // rely on a fresh variable-defining block naming Var1.
    const int b = append(d, -1, brMain, opcode);
    for (int r = 0; r < values.size(); ++r) {
        d.setParamValue(b, r, values[r]);
    }
    return b;
}

// %1 takes the block caption, and \r matches the separator the check puts in its messages.
const QString kMissing = "Команда \"%1\"\rсодержит ссылку на несуществующую переменную!";

// Each case builds on its own startDiagram, so no case sees another's blocks.
TEST(CheckConstructor, TheFirstBlockThatBreaksItsRuleIsNamedWithItsMessage) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString good = writeWave(dir, "good.wav", 8);
    const QString wide = writeWave(dir, "wide.wav", 16);
    const QString tooLong = QString(100, 'p');

    struct Case {
        const char* what;
        std::function<int(Diagram&)> build;  // the failing block, -1 when it passes
        QString message;
    };
    // Forms such as `return block(...), -1` build a block and then report that the diagram must
    // pass.
    const Case cases[] = {
        {"an empty algorithm", [](Diagram&) { return -1; }, {}},
        {"a prompt that is there",
         [&](Diagram& d) { return block(d, opPlayFile, {good}), -1; },
         {}},
        {"no prompt file", [](Diagram& d) { return block(d, opPlayFile); },
         "В команде \"Проиграть аудиофайл\" указан неверный аудиофайл!"},
        {"a prompt name of 100 characters",
         [&](Diagram& d) { return block(d, opPlayFile, {tooLong}); },
         "Команда \"Проиграть аудиофайл\" содержит имя файла,\rдлина которого 100 и более "
         "символов!"},
        {"a prompt of another format", [&](Diagram& d) { return block(d, opPlayFile, {wide}); },
         "В команде \"Проиграть аудиофайл\" формат\rаудиофайла не совпадает с форматом, "
         "используемым\rАвтосекретарем Velmor: 8 бит, моно, 11,025 кГц."},
        {"a fork on a variable only a setter names",
         [](Diagram& d) {
             // opSetVar does not define Count. The fork, at the lower index, is named even though
             // the setter also fails.
             const int f = block(d, opIfEqual, {"Count"});
             block(d, opSetVar, {"Count"});
             return f;
         },
         "Команда \"ЕСЛИ РАВНО\" содержит ссылку на несуществующую переменную!"},
        {"a fork on a defined variable in other case",
         [](Diagram& d) {
             block(d, opCreateVar, {"Count"});
             // Variable names compare without case, so COUNT finds Count.
             return block(d, opIfEqual, {"COUNT"}), -1;
         },
         {}},
        {"a fork without its join",
         [](Diagram& d) {
             block(d, opCreateVar);
             const int f = block(d, opIfEqual, {"Var1"});
             // Repointing the fork's pair at block 0, which is not a join, makes the fork fail.
             d.CmdArray[f].PairIndex = 0;
             return f;
         },
         "Команда \"ЕСЛИ РАВНО\" не связана с \"КОНЕЦ ЕСЛИ\"!"},
        {"a join without its fork",
         [](Diagram& d) {
             block(d, opCreateVar);
             const int f = block(d, opIfEqual, {"Var1"});
             const int j = d.CmdArray[f].PairIndex;
             // Only the join is repointed. The fork still names the join, so the fork passes and
             // the join is the block named.
             d.CmdArray[j].PairIndex = 1;
             return j;
         },
         "\"КОНЕЦ ЕСЛИ\" не связан с командой \"ЕСЛИ РАВНО\"!"},
        {"a jump whose label was renamed",
         [](Diagram& d) {
             const int l = block(d, opLabel);
             // The jump is paired with the label when appended. Renaming the label afterwards
             // leaves the two names different.
             const int g = append(d, -1, brMain, opGoto, l);
             d.setParamValue(l, 0, "Start");
             return g;
         },
         "Имя метки команды перехода не совпадает\rс именем метки в команде \"Метка\"!"},
        {"a jump whose label name differs in case",
         [](Diagram& d) {
             const int l = block(d, opLabel);
             const int g = append(d, -1, brMain, opGoto, l);
             // Only the case of the name changes, yet label names must match exactly.
             d.setParamValue(g, 0, "LABEL1");
             return g;
         },
         "Имя метки команды перехода не совпадает\rс именем метки в команде \"Метка\"!"},
        {"a jump whose label was deleted",
         [](Diagram& d) {
             const int l = block(d, opLabel);
             append(d, -1, brMain, opGoto, l);
             // With the label deleted, the jump is the last block, and its PairIndex no longer
             // names a label.
             DeleteCommand(d, l);
             return d.blockCount() - 1;
         },
         "Неверная ссылка в команде перехода!"},
        {"a label that points somewhere",
         [](Diagram& d) {
             const int l = block(d, opLabel);
             // Any block index in a label's PairIndex fails it.
             d.CmdArray[l].PairIndex = 0;
             return l;
         },
         "Метка содержит ссылку на команду!"},
        {"no number to dial", [](Diagram& d) { return block(d, opDial); },
         "Команда \"Набрать номер\" содержит\rнеправильный номер!"},
        {"brackets in a number", [](Diagram& d) { return block(d, opDial, {"8(495)1234567"}); },
         "Команда \"Набрать номер\" содержит\rнеправильный номер!"},
        {"a number with a known variable",
         [](Diagram& d) {
             block(d, opInputCount);
             // opInputCount provides Var1, and the number refers to it in lower case as %var1%,
             // which is accepted.
             return block(d, opDial, {"8 %var1% F*"}), -1;
         },
         {}},
        {"a voice message for an unknown variable",
         [&](Diagram& d) {
             // The prompt is good, so the failure comes from the login %Who%.
             return block(d, opRecordVoiceMail, {"%Who%", good});
         },
         kMissing.arg("Записать голосовое сообщение")},
        {"a voice message without its prompt",
         [&](Diagram& d) { return block(d, opRecordVoiceMail, {"IVANOV"}); },
         "В команде \"Записать голосовое сообщение\" указан неверный аудиофайл!"},
        {"voice messages for a user, a key input and nobody",
         [&](Diagram& d) {
             block(d, opInputUntilKey);
             block(d, opRecordVoiceMail, {"IVANOV", good});
             // The spaces around the login are trimmed before the '%' test, and VAR1 finds Var1
             // regardless of case.
             block(d, opRecordVoiceMail, {" %VAR1% ", good});
             // An empty login names nobody and is not looked up.
             return block(d, opRecordVoiceMail, {"", good}), -1;
         },
         {}},
        {"a message ID from a key input",
         [](Diagram& d) {
             block(d, opInputUntilKey);
             // A key-input variable does not count as a message ID.
             return block(d, opDeleteVoiceMail, {"Var1"});
         },
         kMissing.arg("Удалить голосовое сообщение")},
        {"a message played without a date format",
         [](Diagram& d) {
             block(d, opGetLastVoiceMailID);
             // A date format made only of a space counts as blank.
             return block(d, opPlayVoiceMail, {"Var1", " "});
         },
         "В команде \"Прослушать голосовое сообщение\"\rне указан формат даты!"},
        {"a message played with date format 0",
         [](Diagram& d) {
             block(d, opGetMessageID);
             // A variable from opGetMessageID serves as a message ID just as one from
             // opGetLastVoiceMailID does.
             return block(d, opPlayVoiceMail, {"Var1", "0"}), -1;
         },
         {}},
        {"a mailbox number that is no key input",
         [](Diagram& d) {
             block(d, opCreateVar);
             // opCreateVar provides Var1 but is not a key input, which mailbox-number opcodes
             // require.
             return block(d, opGetMailList, {"Var1"});
         },
         kMissing.arg("Получить список сообщений ящика голосовой почты")},
        {"a password check with one unknown variable",
         [](Diagram& d) {
             block(d, opInputCount);
             // Var1 comes from the key input but Pin does not, and one unknown variable is enough
             // to fail.
             return block(d, opCheckBoxPassword, {"Var1", "Pin"});
         },
         "Команда \"Проверить пароль ящика\" содержит\rссылку на несуществующую переменную!"},
        {"an event text with an unknown variable",
         [](Diagram& d) {
             // The event text is checked against the diagram's variable names, and %Nope% is not
             // among them.
             return block(d, opLogEvent, {"1", "code %Nope%"});
         },
         "Команда \"Зафиксировать событие\" содержит\rссылку на несуществующую переменную!"},
        {"an increment of nothing", [](Diagram& d) { return block(d, opIncVar, {"Nope"}); },
         kMissing.arg("Увеличить значение переменной на 1")},
        {"a pause of letters, as a file may bring it",
         [](Diagram& d) { return block(d, opPause, {"abc"}); },
         "В команде \"Пауза\" параметр \"Задержка (мсек)\"\rсодержит неправильное число!"},
        {"an end key that is no touch-tone key",
         [](Diagram& d) {
             // The second value is the end key, and "x" is no touch-tone key, so the message uses
             // the character wording instead of the number wording.
             return block(d, opInputUntilKey, {"Code", "x"});
         },
         "В команде \"Ввод символа(ов) до завершающего символа\" параметр \"Символ "
         "завершения ввода\"\rсодержит недопустимые символы!"},
        {"two faults: the lower index is named",
         [](Diagram& d) {
             // Both blocks fail, and the setter at the lower index is the one reported.
             const int first = block(d, opSetVar, {"A"});
             block(d, opIncVar, {"B"});
             return first;
         },
         kMissing.arg("Установить значение переменной")},
    };
    for (const Case& c : cases) {
        Diagram d = startDiagram();
        const int expected = c.build(d);
        // The stored commands are packed before the check and compared after it, to confirm the
        // check leaves the diagram unchanged.
        const QByteArray before = packCommands(d.storedCommands());
        const std::optional<CheckFailure> f = CheckConstructor(d);
        EXPECT_EQ(packCommands(d.storedCommands()), before) << c.what;
        if (expected < 0) {
            EXPECT_FALSE(f.has_value()) << c.what << ": " << f->message.toStdString();
            continue;
        }
        // ASSERT ends the whole test, so the remaining cases do not run after a case that reports
        // nothing.
        ASSERT_TRUE(f.has_value()) << c.what;
        EXPECT_EQ(f->block, expected) << c.what;
        EXPECT_EQ(f->message, c.message) << c.what;
    }
}

// The check refuses what the loader would not take back: a diagram whose forks nest deeper
// than a stored algorithm may have them, named at its innermost fork.
TEST(CheckConstructor, ForksNestedDeeperThanTheLoaderTakesAreRefused) {
    Diagram deepest = startDiagram();
    // kMaxForkDepth nested forks is the deepest nesting that both passes the check and loads back
    // without an error message.
    nestForks(deepest, kMaxForkDepth);
    EXPECT_FALSE(CheckConstructor(deepest).has_value());
    EXPECT_EQ(Diagram().loadStored(deepest.storedCommands(), deepest.storedLinks()), QString());

    Diagram tooDeep = startDiagram();
    // One more level puts the innermost fork at depth kMaxForkDepth. Both checks name that fork
    // with the same message, and the loader refuses the stored form.
    const int innermost = nestForks(tooDeep, kMaxForkDepth + 1);
    const QString message =
        "Команда \"ЕСЛИ РАВНО\" вложена в другие такие команды\rглубже 1000 уровней!";
    for (const auto& f : {CheckConstructor(tooDeep), CheckForkDepth(tooDeep)}) {
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->block, innermost);
        EXPECT_EQ(f->message, message);
    }
    EXPECT_NE(Diagram().loadStored(tooDeep.storedCommands(), tooDeep.storedLinks()), QString());
}

}  // namespace
}  // namespace flowchart
