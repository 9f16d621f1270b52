/*
 * Builds the Russian event-log line for each recorder message code by joining fixed text with
 * fields read from the message. Numbers are printed unsigned, DTMF arguments are looked up in the
 * recorder's key table, and codes not listed give an empty text.
 */
#include "channel/message_description.h"

#include "velmor/velmor_types.h"

namespace {

// A negative argument prints as its unsigned 32-bit value, so -1 appears as 4294967295.
QString unsignedArg(const TRecorderMessage& m) {
    return QString::number(static_cast<uint32_t>(m.arg()));
}

}  // namespace

// Only indices 0 to 15 are read from the table. Any other index gives an empty text, and the
// RM_DTMF line then ends without a key.
QString dtmfKey(int32_t index) {
    if (index < 0 || index >= 16) {
        return {};
    }
    return QString(QLatin1Char(velmor::kDtmfKeys[index]));
}

QString DescribeMessage(const TRecorderMessage& m) {
    switch (m.code()) {
        // The start and end of a recording share their layout: the type from the argument, the
        // phone number from text20() and the file name from text260().
        case RM_RECORD_START:
            return QStringLiteral("Запись начата: тип ") + unsignedArg(m) +
                   QStringLiteral("; номер телефона ") + m.text20() +
                   QStringLiteral("; имя файла ") + m.text260();
        case RM_RING:
            return QStringLiteral("Поступил сигнал #") + unsignedArg(m);
        // Both caller and called numbers, and the missed-call number, come from argText32() and
        // not from the 20-character field.
        case RM_CALLER_ID:
            return QStringLiteral("Определился номер звонящего абонента ") + m.argText32();
        case RM_RECORD_TYPE:
            return QStringLiteral("Определился тип записи ") + unsignedArg(m);
        case RM_CALLED_ID:
            return QStringLiteral("Определился номер вызываемого абонента ") + m.argText32();
        case RM_MISSED_CALL:
            return QStringLiteral("Определен не отвеченный вызов ") + m.argText32();
        // Beyond the start's fields, the end also carries the recording's length, taken from
        // tail().
        case RM_RECORD_END:
            return QStringLiteral("Запись закончена: тип ") + unsignedArg(m) +
                   QStringLiteral("; номер телефона ") + m.text20() +
                   QStringLiteral("; имя файла ") + m.text260() + QStringLiteral("; длина ") +
                   QString::number(m.tail());
        case RM_DIAL_DONE:
            return QStringLiteral("Набор телефонного номера закончен");
        // The argument is an index into the key table and is not the key itself.
        case RM_DTMF:
            return QStringLiteral("Определен DTMF сигнал ") + dtmfKey(m.arg());
        case RM_BUSY:
            return QStringLiteral("Линия занята");
        case RM_PLAY_LEFT:
            return QStringLiteral("Сообщение с количеством оставшихся аудиоданных в буфере ") +
                   unsignedArg(m);
        case RM_LINE_OFF:
            return QStringLiteral("Линия отключена");
        case RM_LINE_ON:
            return QStringLiteral("Линия подключена");
        case RM_LOOP_OPEN:
            return QStringLiteral("Шлейф разомкнут, трубка положена на аппарат");
        case RM_LOOP_CLOSED:
            return QStringLiteral("Шлейф замкнут, трубка поднята с телефонного аппарата");
        case RM_REMOTE_ANSWER:
            return QStringLiteral("Удаленный абонент поднял трубку телефона");
        case RM_TALK_START:
            return QStringLiteral("Определено начало телефонного разговора");
        case RM_TALK_END:
            return QStringLiteral("Определено окончание телефонного разговора");
        case RM_HANDSET_LIFTED:
            return QStringLiteral(
                "Поднята трубка телефона во время работы автоответчика или в то время, когда "
                "замыкание шлейфа телефонной линии произведено устройством записи");
        case RM_RINGBACK:
            return QStringLiteral("Сигнал контроля посылки вызова");
        // The old name is read from argText36() and the new one from text36At52().
        case RM_CHANNEL_RENAMED:
            // The "c" after "канала" is the Latin letter, as the log has always shown it.
            return QStringLiteral("Пользователь изменил название канала c ") + m.argText36() +
                   QStringLiteral(" на ") + m.text36At52();
        case RM_LINK_LOST:
            return QStringLiteral("Соединение с программой записи прервано");
        // An empty text tells the caller that the message is not logged.
        default:
            return {};
    }
}
