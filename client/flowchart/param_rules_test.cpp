/*
 * Checks param_rules against one diagram that holds a block of each kind being edited. Table rows
 * give an opcode, a row, the typed text and the expected outcome: either the stored value, or the
 * message and its type. Every accepted value is also run through the service's ParamTextPasses on
 * its Windows-1251 bytes, which confirms that what the grid stores is not refused later. A
 * separate test covers prompt paths, using wave files written to a temporary directory, each
 * varying one field of the format record.
 */
#include "flowchart/param_rules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "flowchart/test_support.h"
#include "program/program_check.h"
#include "text/cp1251.h"
#include "wave/wave_header.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// These copy the texts that param_rules shows, so any change to the wording shows up here.
const char* const kBadNumber = "Неправильное число";
const char* const kTooLong = "Количество символов в параметре\rне должно быть больше 100!";
const char* const kBadChars = "Переменная содержит недопустимые символы!";

// A diagram with a key input (Var1), a created variable (Var2), a label (Label1) and one
// block of each other kind the cases edit.
class ParamRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t op : {opInputUntilKey, opCreateVar, opLabel, opInputCount, opWaitRing, opDial,
                           opLogEvent, opPlayVoiceMail, opIfEqual, opWaitAnswer}) {
            // Blocks are appended in this order, which is why the key input owns Var1, the created
            // variable owns Var2 and the label owns Label1.
            block[op] = append(d, -1, brMain, op);
        }
    }

    RuleVerdict check(int32_t op, int row, const QString& text) {
        // at() throws for an opcode that SetUp did not add, so a table row with a mistyped opcode
        // fails loudly.
        return checkParamText(d, block.at(op), row, text);
    }

    Diagram d = startDiagram();
    std::map<int32_t, int> block;
};

TEST_F(ParamRulesTest, TableOfInputsAndOutcomes) {
    struct Case {
        int32_t op;
        int row;
        QString input;
        // A null stored value marks the row as a refusal, and `message` and `type` then give the
        // expected result.
        const char* stored;   // nullptr: refused
        const char* message;  // when refused
        int type;
    };
    // Exactly 100 characters are accepted, and one more is refused as a warning (type 48).
    const QString hundred(100, QLatin1Char('x'));
    const QByteArray hundredText = hundred.toUtf8();
    const std::vector<Case> cases{
        {opWaitRing, 0, "10", "10", nullptr, 0},
        {opWaitRing, 0, " 5", " 5", nullptr, 0},  // the service's conversion takes it too
        {opWaitRing, 0, "$1F", "$1F", nullptr, 0},
        {opWaitRing, 0, "5 ", nullptr, kBadNumber, 16},
        {opWaitRing, 0, "-1", nullptr, kBadNumber, 16},
        {opWaitRing, 0, "", nullptr, kBadNumber, 16},
        {opWaitRing, 0, "2147483648", nullptr, kBadNumber, 16},
        {opInputCount, 1, "0", nullptr, kBadNumber, 16},  // a count needs at least one key
        {opInputCount, 1, "1", "1", nullptr, 0},
        {opInputCount, 2, "0", "0", nullptr, 0},
        {opPlayVoiceMail, 1, "95", "95", nullptr, 0},
        {opWaitAnswer, 1, "x", nullptr, kBadNumber, 16},
        // Keys are stored without blanks, which the service's check would refuse.
        {opInputUntilKey, 3, " 1 2#* ", "12#*", nullptr, 0},
        {opInputUntilKey, 3, "abcd", "abcd", nullptr, 0},
        {opInputUntilKey, 3, "1-2", nullptr, "Недопустимые символы!", 16},
        {opInputCount, 3, "E", nullptr, "Недопустимые символы!", 16},
        {opIfEqual, 1, "  да  ", "да", nullptr, 0},
        {opDial, 0, " 8 F 123*# ", "8 F 123*#", nullptr, 0},
        {opDial, 0, "8%var1%f%VAR2%", "8%var1%f%VAR2%", nullptr, 0},
        {opDial, 0, "8,123", nullptr, "Неправильный телефонный номер!", 16},
        {opDial, 0, "(812)", nullptr, "Неправильный телефонный номер!", 16},
        {opDial, 0, "8%Nobody%", nullptr, "Неправильный телефонный номер!", 16},
        {opDial, 0, "8%Var1", nullptr, "Неправильный телефонный номер!", 16},
        {opDial, 0, "8%%", nullptr, "Неправильный телефонный номер!", 16},
        {opDial, 0, "E", nullptr, "Неправильный телефонный номер!", 16},
        {opLogEvent, 1, " Звонок от %var1%, ок ", "Звонок от %var1%, ок", nullptr, 0},
        {opLogEvent, 1, "100%", nullptr, "Неправильно составленный текст!", 16},
        {opLogEvent, 1, "%Нет%", nullptr, "Неправильно составленный текст!", 16},
        {opLogEvent, 1, hundred, hundredText.constData(), nullptr, 0},
        {opLogEvent, 1, hundred + "x", nullptr, kTooLong, 48},
        {opLogEvent, 1, "\u4e2d", nullptr,
         "Параметр содержит символы, которых нет в кодировке Windows-1251!", 16},
    };
    for (const Case& c : cases) {
        const RuleVerdict v = check(c.op, c.row, c.input);
        // Each failure names its opcode, row and input, so the table row that failed can be found.
        const QString what = QStringLiteral("%1/%2 \"%3\"").arg(c.op).arg(c.row).arg(c.input);
        if (c.stored) {
            EXPECT_TRUE(v.accepted) << what.toStdString() << ": " << v.message.toStdString();
            EXPECT_EQ(v.value, QString::fromUtf8(c.stored)) << what.toStdString();
            // Whatever is stored passes the service's check of that parameter.
            EXPECT_TRUE(ParamTextPasses(c.op, c.row + 1, cp1251::encode(v.value)))
                << what.toStdString();
        } else {
            EXPECT_FALSE(v.accepted) << what.toStdString();
            EXPECT_EQ(v.message, QString::fromUtf8(c.message)) << what.toStdString();
            EXPECT_EQ(v.messageType, c.type) << what.toStdString();
        }
    }
}

TEST_F(ParamRulesTest, NamesAreUniqueWithoutRegardToCaseAndOfTheirOwnCharacters) {
    struct Case {
        int32_t op;
        const char* input;
        const char* stored;
        const char* message;
    };
    const Case cases[] = {
        {opInputUntilKey, "VAR1", "VAR1", nullptr},  // its own name in another case
        {opInputUntilKey, " My Var ", "MyVar", nullptr},
        {opInputUntilKey, "var2", nullptr, "Переменная с таким именем уже существует!"},
        {opInputUntilKey, "1abc", nullptr, kBadChars},
        {opInputUntilKey, "a-b", nullptr, kBadChars},
        {opInputUntilKey, "_1", "_1", nullptr},
        {opInputUntilKey, "Счёт_2", "Счёт_2", nullptr},
        {opInputUntilKey, "Ёлка", "Ёлка", nullptr},
        // Cyrillic, but not of the 1251 set.
        {opInputUntilKey, "Ӂ", nullptr,
         "Параметр содержит символы, которых нет в кодировке Windows-1251!"},
        {opInputUntilKey, "   ", nullptr, "Имя переменной не может быть пустым!"},
        // Names of labels are apart from variables; inner blanks stay and are refused.
        {opLabel, "Var1", "Var1", nullptr},
        {opLabel, " Start ", "Start", nullptr},
        {opLabel, "label1", "label1", nullptr},
        {opLabel, "Go on", nullptr, kBadChars},
        {opLabel, "", nullptr, "Имя метки не может быть пустым!"},
    };
    // A second label to collide with.
    const int other = append(d, -1, brMain, opLabel);
    // The label's own slot holds Label1, so "label1" is accepted as a retyping of its own name,
    // while "LABEL2" below collides with this label.
    ASSERT_EQ(d.CmdArray[other].Params[0].Value, "Label2");
    for (const Case& c : cases) {
        const RuleVerdict v = check(c.op, 0, QString::fromUtf8(c.input));
        if (c.stored) {
            EXPECT_TRUE(v.accepted) << c.input << ": " << v.message.toStdString();
            EXPECT_EQ(v.value, QString::fromUtf8(c.stored)) << c.input;
        } else {
            EXPECT_FALSE(v.accepted) << c.input;
            EXPECT_EQ(v.message, QString::fromUtf8(c.message)) << c.input;
            // Every name refusal is an error and asks the editor to show the stored name again.
            EXPECT_EQ(v.messageType, 16);
            EXPECT_TRUE(v.restore) << c.input;
        }
    }
    const RuleVerdict taken = check(opLabel, 0, "LABEL2");
    EXPECT_EQ(taken.message, "Метка с таким именем уже существует!");
}

// A prompt file: the wave format record of a header, then a few samples.
QString writeWave(const QDir& dir, const QString& name, uint32_t rate, uint16_t bits,
                  uint16_t channels) {
    // pcmMono gives the prompt format; changing the channel count, rate or bits yields a file that
    // differs from it in one field.
    WaveFormatEx f = WaveFormatEx::pcmMono(rate, bits);
    f.nChannels = channels;
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The header declares 4 data bytes, and 4 sample bytes follow, so the file is complete.
    file.write(TWaveHeader::forData(f, 4).toBytes() + QByteArray(4, '\x80'));
    return file.fileName();
}

TEST(PromptRule, FileMustExistHaveThePromptFormatAndFitTheField) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString good = writeWave(dir, "good.wav", 11025, 8, 1);
    const QString wide = writeWave(dir, "wide.wav", 11025, 16, 1);
    const QString fast = writeWave(dir, "fast.wav", 22050, 8, 1);
    const QString stereo = writeWave(dir, "stereo.wav", 11025, 8, 2);
    QFile shortFile(dir.filePath("short.wav"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // With only 4 bytes, the file cannot hold the format record, so it counts as an existing file
    // of the wrong format.
    shortFile.write("RIFF");
    shortFile.close();

    EXPECT_TRUE(checkPromptPath(good).accepted);
    EXPECT_EQ(checkPromptPath(good).value, good);
    const QString format = QStringLiteral(
        "Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
        "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц.");
    for (const QString& bad : {wide, fast, stereo, shortFile.fileName()}) {
        const RuleVerdict v = checkPromptPath(bad);
        EXPECT_FALSE(v.accepted) << bad.toStdString();
        EXPECT_EQ(v.message, format);
        EXPECT_EQ(v.messageType, 48);
    }
    // A path that does not exist, an empty path and a directory all count as a missing file.
    for (const QString& missing : {dir.filePath("none.wav"), QString(), dir.path()}) {
        EXPECT_EQ(checkPromptPath(missing).message, "Указанный аудиофайл не найден.");
    }
    // A good file whose path the parameter cannot hold is refused here, not when saving.
    const QString deep = dir.filePath(QString(90, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = writeWave(QDir(deep), "prompt.wav", 11025, 8, 1);
    ASSERT_GT(longPath.size(), 100);
    EXPECT_EQ(checkPromptPath(longPath).message, kTooLong);
    // A file name outside Windows-1251 is refused, even though the file itself has the right
    // format.
    const QString foreign = writeWave(dir, "\u4e2d.wav", 11025, 8, 1);
    EXPECT_FALSE(checkPromptPath(foreign).accepted);
}

}  // namespace
}  // namespace flowchart
