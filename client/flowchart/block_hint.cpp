/*
 * Builds a block's mouse-over text from its caption and parameter values, with one line for each
 * item. The lines a block gets are chosen by opcode. Event type numbers are turned into names
 * through the catalogue. Date flags are turned into words through a callback from the caller, and
 * values that do not read as bytes are shown as typed.
 */
#include "flowchart/block_hint.h"

#include <QStringList>

#include "flowchart/block_catalogue.h"
#include "program/opcode.h"
#include "program/program_check.h"

namespace flowchart {

namespace {

// The value as a byte when it is a number from 0 to 255.
std::optional<uint8_t> byteValue(const QString& text) {
    // `textToInt32` returns no value for text that is not a number. Numbers below 0 or above 255
    // are refused as well, so "300" stays as typed in the hint.
    const auto v = textToInt32(text);
    if (!v || *v < 0 || *v > 255) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(*v);
}

}  // namespace

// Reads all four parameter values whatever the type's `ParamCount` is, so `Params` must hold four
// entries.
QString CommandHint(const TCommand& cmd, const DateFormatTextFn& dateFormatText) {
    const QString& c = cmd.Caption;
    const QString p1 = cmd.Params[0].Value;
    const QString p2 = cmd.Params[1].Value;
    const QString p3 = cmd.Params[2].Value;
    const QString p4 = cmd.Params[3].Value;
    // Shared lines are built up front. `wait` uses the third row and `byDefault` the fourth, which
    // matches both key-input types.
    const QString var = QStringLiteral("Переменная: ") + p1;
    const QString wait = QStringLiteral("Время ожидания: ") + p3 + QStringLiteral(" сек.");
    const QString byDefault = QStringLiteral("Значение по умолчанию: ") + p4;
    const QString box = QStringLiteral("Переменная (номер ящика): ") + p1;
    QStringList lines;
    switch (cmd.Opcode) {
        case opWaitRing:
            lines = {c + QStringLiteral(", гудков: ") + p1};
            break;
        case opPlayFile:
            lines = {c, QStringLiteral("Аудиофайл: ") + p1};
            break;
        case opInputUntilKey:
            lines = {c, var, QStringLiteral("Завершающий символ: \"") + p2 + QStringLiteral("\""),
                     wait, byDefault};
            break;
        case opIfEqual:
            lines = {c, var, QStringLiteral("Сравниваемое значение: ") + p2};
            break;
        case opGoto:
        case opLabel:
        case opDial:
            lines = {c + QStringLiteral(": ") + p1};
            break;
        case opInputCount:
            lines = {c, var, QStringLiteral("Кол-во символов: ") + p2, wait, byDefault};
            break;
        case opWaitAnswer:
            // Here the wait time is the second row, so the shared `wait` line built from the third
            // row is not used.
            lines = {c, var, QStringLiteral("Время ожидания: ") + p2 + QStringLiteral(" сек.")};
            break;
        case opPause:
            lines = {c + QStringLiteral(": ") + p1 + QStringLiteral(" мсек.")};
            break;
        case opRecordVoiceMail:
            lines = {c + QStringLiteral(" для пользователя: ") + p1,
                     QStringLiteral("Аудиофайл приглашение: ") + p2};
            break;
        case opGetANI:
        case opGetLastVoiceMailID:
        case opDeleteVoiceMail:
        case opDeleteAllVoiceMail:
        case opDeleteHeardVoiceMail:
        case opGetMailList:
        case opIsListEnd:
        case opGetMessageID:
        case opSayMessageCounts:
        case opCreateVar:
        case opIncVar:
            lines = {c, var};
            break;
        case opPlayVoiceMail: {
            // The words come from the callback only when the value is a byte and a callback is
            // set; otherwise the raw text is shown.
            const auto flags = byteValue(p2);
            lines = {c, var,
                     QStringLiteral("Формат даты: ") +
                         (flags && dateFormatText ? dateFormatText(*flags) : p2)};
            break;
        }
        case opBoxExists:
        case opIsBoxEmpty:
            lines = {c, box, QStringLiteral("Переменная (результат проверки): ") + p2};
            break;
        case opCheckBoxPassword:
            lines = {c, box, QStringLiteral("Переменная (пароль): ") + p2,
                     QStringLiteral("Переменная (результат проверки): ") + p3};
            break;
        case opLogEvent: {
            const auto type = byteValue(p1);
            // "1" shows the first event name, "0" shows an empty name, and "abc" is shown as
            // typed.
            lines = {c, QStringLiteral("Тип события: ") + (type ? EventTypeName(*type) : p1),
                     QStringLiteral("Текст события: ") + p2};
            break;
        }
        case opSetVar:
            lines = {c, var, QStringLiteral("Значение: ") + p2};
            break;
        // Types without parameters, and any opcode not listed, show only the caption.
        default:
            lines = {c};
            break;
    }
    // Lines are separated by a carriage return with no trailing separator, so a caption-only hint
    // has no '\r'.
    return lines.join(QChar('\r'));
}

}  // namespace flowchart
