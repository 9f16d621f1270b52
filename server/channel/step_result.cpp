/*
 * Turns a step result into the event-log text for a failure and into the interpreter's next
 * action. Both are plain switches over the TStepResult codes, so a new code needs a case in each
 * to get text or a specific action.
 */
#include "channel/step_result.h"

// Only the listed failure codes have text; success, rcWaiting, handset lifted, busy, missed call
// and any unlisted value return an empty QString.
QString stepResultText(int32_t result) {
    switch (result) {
        case rcLineLost:
            return QStringLiteral("Линия отключена или прервано соединение с программой записи.");
        case rcQueueError:
            return QStringLiteral("Ошибка чтения сообщения из очереди сообщений Velmor.");
        case rcDialError:
            return QStringLiteral("Ошибка набора номера.");
        case rcFileError:
            return QStringLiteral("Ошибка чтения/записи звукового файла.");
        case rcSendAudioError:
            return QStringLiteral("Ошибка посылки аудио данных в линию.");
        case rcNoVariable:
            return QStringLiteral("Не найдена переменная в алгоритме.");
        case rcUnknownCommand:
            return QStringLiteral("Неизвестная команда алгоритма.");
        case rcNoLabel:
            return QStringLiteral("Не найдена метка в алгоритме.");
        case rcNoUser:
            return QStringLiteral(
                "Не найден пользователь, для которого необходимо записать сообщение.");
        case rcOffHookError:
            return QStringLiteral("Ошибка при замыкании шлейфа телефонной линии.");
        case rcOnHookError:
            return QStringLiteral("Ошибка при размыкании шлейфа телефонной линии.");
        case rcComError:
            return QStringLiteral("Ошибка вызова функции СОМ-объекта Velmor.");
        case rcNotOffHook:
            return QStringLiteral("Шлейф телефонной линии не был замкнут.");
        case rcMemoryError:
            return QStringLiteral("Ошибка чтения/записи данных в память.");
        case rcVoiceMailSaveError:
            return QStringLiteral("Ошибка сохранения файла голосового сообщения.");
        case rcBadMessageID:
            return QStringLiteral("Неверный идентификатор голосового сообщения.");
        case rcBadMessageFile:
            return QStringLiteral("Неверное имя файла голосового сообщения.");
        case rcBadFormat:
            return QStringLiteral("Неподдерживаемый формат звукового файла.");
        default:
            return {};
    }
}

// Success advances, line and recorder-link failures reattach, and a lifted handset gets its own
// path; every other value is sorted by range below.
AfterStep afterStep(int32_t result) {
    switch (result) {
        case rcSuccess:
            return AfterStep::Next;
        case rcLineLost:
        case rcQueueError:
        case rcDialError:
        case rcSendAudioError:
        case rcOffHookError:
        case rcOnHookError:
        case rcComError:
        case rcNotOffHook:
            return AfterStep::Reattach;
        case rcHandsetLifted:
            return AfterStep::HandsetLifted;
        default:
            break;
    }
    // Positive values (rcWaiting, which a stop request leaves) and anything below -23 repeat the
    // command; the remaining negatives from -23 to -1, such as rcFileError, rcBusy and
    // rcMissedCall, hang up and restart.
    if (result > 0 || result < rcBadFormat) {
        return AfterStep::Repeat;
    }
    return AfterStep::Restart;
}
