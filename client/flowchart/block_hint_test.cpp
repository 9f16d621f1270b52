/*
 * Checks the hint text for many block types. Each case creates a block in a fresh diagram, writes
 * the listed parameter values over its rows, and compares the joined lines, including out-of-range
 * date flags and event types.
 */
#include "flowchart/block_hint.h"

#include <gtest/gtest.h>

#include "program/opcode.h"

namespace flowchart {
namespace {

// Renders flags as a marker word plus the number, so 95 gives "флаги 95" and the expected text
// shows whether the callback was used.
QString flagsText(uint8_t flags) {
    return QStringLiteral("флаги %1").arg(flags);
}

TEST(BlockHint, LinesPerType) {
    Diagram d;
    d.ClearConstructor(true);
    // Only the listed rows are overwritten; the rest keep their catalogue starting values.
    const auto hint = [&](int32_t op, const QStringList& values) {
        const int i = d.CreateCommand(op);
        for (int r = 0; r < values.size(); ++r) {
            d.CmdArray[i].Params[r].Value = values[r];
        }
        return CommandHint(d.CmdArray[i], flagsText);
    };
    const struct {
        int32_t op;
        QStringList values;
        QString hint;
    } cases[] = {
        {opBegin, {}, "Начало алгоритма"},
        {opHangUp, {}, "Положить трубку"},
        {opWaitRing, {"3"}, "Ожидать дозвон, гудков: 3"},
        {opPlayFile, {"hello.wav"}, "Проиграть аудиофайл\rАудиофайл: hello.wav"},
        {opInputUntilKey,
         {"Код", "#", "20", "0"},
         "Ввод символа(ов) до завершающего символа\rПеременная: Код\rЗавершающий символ: "
         "\"#\"\rВремя ожидания: 20 сек.\rЗначение по умолчанию: 0"},
        {opIfEqual,
         {"Код", "5"},
         "Условие \"ЕСЛИ РАВНО\"\rПеременная: Код\rСравниваемое значение: 5"},
        {opDial, {"101"}, "Набрать номер телефона: 101"},
        {opWaitAnswer,
         {"R", "30"},
         "Ждать действия абонента\rПеременная: R\rВремя ожидания: 30 сек."},
        {opPause, {"500"}, "Пауза: 500 мсек."},
        {opRecordVoiceMail,
         {"ivanov", "beep.wav"},
         "Записать голосовое сообщение для пользователя: ivanov\rАудиофайл приглашение: beep.wav"},
        {opIncVar, {"N"}, "Увеличить значение переменной на 1\rПеременная: N"},
        {opPlayVoiceMail,
         {"Id", "95"},
         "Прослушать голосовое сообщение\rПеременная: Id\rФормат даты: флаги 95"},
        {opPlayVoiceMail,
         {"Id", "300"},
         "Прослушать голосовое сообщение\rПеременная: Id\rФормат даты: 300"},
        {opCheckBoxPassword,
         {"B", "P", "R"},
         "Проверить пароль ящика голосовой почты\rПеременная (номер ящика): B\rПеременная "
         "(пароль): P\rПеременная (результат проверки): R"},
        {opLogEvent,
         {"1", "звонок"},
         "Зафиксировать событие\rТип события: Входящие звонки\rТекст события: звонок"},
        {opLogEvent, {"0", ""}, "Зафиксировать событие\rТип события: \rТекст события: "},
        {opLogEvent, {"abc", ""}, "Зафиксировать событие\rТип события: abc\rТекст события: "},
        {opSetVar, {"N", "7"}, "Установить значение переменной\rПеременная: N\rЗначение: 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hint(c.op, c.values), c.hint) << c.op;
    }
}

}  // namespace
}  // namespace flowchart
