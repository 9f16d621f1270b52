/*
 * Checks the catalogue directly and through blocks a `Diagram` creates: sizes, row counts and
 * starting values, new versus loaded hints, fresh variable names, palette pages against type
 * pages, tool tips and event type names.
 */
#include "flowchart/block_catalogue.h"

#include <gtest/gtest.h>

#include "flowchart/diagram.h"
#include "program/opcode.h"

namespace flowchart {
namespace {

TEST(BlockCatalogue, NewKeyInputBlocksTakeFreshVariables) {
    Diagram d;
    d.ClearConstructor(true);
    // The first block's variable row takes "Var1" with VarIndex 0, while its non-defining rows get
    // VarIndex -1 and the catalogue starting values.
    const int a = d.CreateCommand(opInputUntilKey);
    const TCommand& first = d.CmdArray[a];
    EXPECT_EQ(first.Caption, "Ввод символа(ов) до завершающего символа");
    EXPECT_EQ(first.ParamCount, 4);
    EXPECT_EQ(first.Params[0].Name, "Имя переменной");
    EXPECT_EQ(first.Params[0].Value, "Var1");
    EXPECT_EQ(first.Params[0].VarIndex, 0);
    EXPECT_EQ(first.Params[1].Value, "#");
    EXPECT_EQ(first.Params[2].Value, "20");
    EXPECT_EQ(first.Params[3].Value, "");
    EXPECT_EQ(first.Params[1].VarIndex, -1);
    // A second block of the same type takes the next free name, and `VarNames` lists both names in
    // creation order.
    const int b = d.CreateCommand(opInputUntilKey);
    EXPECT_EQ(d.CmdArray[b].Params[0].Value, "Var2");
    EXPECT_EQ(d.VarNames, QStringList({"Var1", "Var2"}));
}

TEST(BlockCatalogue, NewAndLoadedHintsDiffer) {
    Diagram d;
    d.ClearConstructor(true);
    const int fresh = d.CreateCommand(opRecordVoiceMail);
    // `AddStoredCommand` rebuilds a block from a stored record, so its rows take `loadedHint`
    // rather than `hint`.
    const int loaded = d.AddStoredCommand(newStoredCommand(opRecordVoiceMail));
    EXPECT_EQ(d.CmdArray[fresh].Params[0].Hint,
              "Содержит имя пользователя, для которого будет оставлено голосовое сообщение "
              "(можно указать переменную, заключенную в \"%\")");
    EXPECT_EQ(d.CmdArray[loaded].Params[0].Hint,
              "Содержит имя пользователя, для которого будет оставлено голосовое сообщение");
    const int freshBox = d.CreateCommand(opCheckBoxPassword);
    const int loadedBox = d.AddStoredCommand(newStoredCommand(opCheckBoxPassword));
    EXPECT_EQ(d.CmdArray[freshBox].Params[1].Hint,
              "Определяет переменную, которая содержит пароль");
    EXPECT_EQ(d.CmdArray[loadedBox].Params[1].Hint,
              "Определяет переменную, которая содержит пароль ящика");
}

TEST(BlockCatalogue, SizesAndNewValues) {
    // Each case gives an opcode, its expected width and height, its row count and the starting
    // value of its first row.
    const struct {
        int32_t op;
        int width, height;
        uint8_t params;
        QString firstValue;
    } cases[] = {
        {opBegin, 86, 17, 0, {}},      {opEnd, 86, 17, 0, {}},
        {opIfEqual, 144, 30, 2, {}},   {opEndIf, 10, 15, 0, {}},
        {opWaitRing, 42, 42, 1, "10"}, {opPause, 42, 42, 1, "1000"},
        {opLogEvent, 42, 42, 2, "0"},  {opPlayVoiceMail, 42, 42, 2, {}},
        {opInputCount, 42, 42, 4, {}}, {opNextMessage, 42, 42, 0, {}},
    };
    for (const auto& c : cases) {
        const BlockType* t = findBlockType(c.op);
        ASSERT_NE(t, nullptr) << c.op;
        EXPECT_EQ(t->width, c.width) << c.op;
        EXPECT_EQ(t->height, c.height) << c.op;
        EXPECT_EQ(t->paramCount, c.params) << c.op;
        EXPECT_EQ(t->params[0].newValue, c.firstValue) << c.op;
    }
    EXPECT_EQ(findBlockType(opPlayVoiceMail)->params[1].newValue, "95");
    EXPECT_EQ(findBlockType(opInputCount)->params[1].newValue, "1");
    // 5 and 15 are not catalogued, so the lookup yields nullptr.
    EXPECT_EQ(findBlockType(5), nullptr);
    EXPECT_EQ(findBlockType(15), nullptr);
}

TEST(BlockCatalogue, PaletteOffersEachTypeOnItsPage) {
    int typeButtons = 0;
    for (const PalettePage& page : palettePages()) {
        // Every page has at least three entries and ends with -1 then -2.
        ASSERT_GE(page.buttons.size(), 3u);
        EXPECT_EQ(page.buttons[page.buttons.size() - 2], -1) << page.title.toStdString();
        EXPECT_EQ(page.buttons.back(), -2) << page.title.toStdString();
        for (int tag : page.buttons) {
            // Tags of 0 and below are the separator and the tools, not types.
            if (tag <= 0) {
                continue;
            }
            ++typeButtons;
            const BlockType* t = findBlockType(tag);
            ASSERT_NE(t, nullptr) << tag;
            EXPECT_EQ(t->page, page.title) << tag;
        }
    }
    int typesWithPage = 0;
    for (const BlockType& t : blockTypes()) {
        typesWithPage += t.page.isEmpty() ? 0 : 1;
    }
    // The type buttons counted over all pages must equal the number of types that carry a page.
    EXPECT_EQ(typeButtons, typesWithPage);
    EXPECT_EQ(palettePages().front().title, "События");
    EXPECT_FALSE(paletteButtonVisible(opClearQueue));
    EXPECT_TRUE(paletteButtonVisible(opPickUp));
}

TEST(BlockCatalogue, PaletteHintsAndEventNames) {
    // The tool tip of opSayMessageCounts differs from its catalogue caption, while other types
    // show their caption.
    EXPECT_EQ(paletteHint(opSayMessageCounts),
              "Произнести количество прослушанных и всех сообщений");
    EXPECT_EQ(findBlockType(opSayMessageCounts)->caption, "Произнести количество сообщений");
    EXPECT_EQ(paletteHint(opIfEqual), "Условие \"ЕСЛИ РАВНО\"");
    EXPECT_EQ(paletteHint(-1), "Отменить действие");
    EXPECT_EQ(paletteHint(-2), "Удалить команду");
    // 0, 11 and 255 fall outside 1 to 10, so each gives empty text.
    EXPECT_EQ(EventTypeName(0), "");
    EXPECT_EQ(EventTypeName(11), "");
    EXPECT_EQ(EventTypeName(255), "");
    EXPECT_EQ(EventTypeName(1), "Входящие звонки");
    EXPECT_EQ(EventTypeName(10), "Событие пользователя");
}

}  // namespace
}  // namespace flowchart
