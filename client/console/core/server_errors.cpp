/*
 * Turns the service's error and notice codes into the Russian texts shown to the user, and builds
 * the text of the channel-error notice from its two fixed-size text fields. text() looks codes up
 * in a static map built once and falls back to a generic text that carries the code.
 * unconfirmedText and channelErrorText build their strings directly. The map is the only state,
 * and it is never changed after it is built.
 */
#include "server_errors.h"

#include <map>

#include "text/fixed_text.h"
#include "wire/codes.h"

namespace servererrors {

namespace {

const std::map<int32_t, QString>& table() {
    // The map is built on the first call, a function-local static whose start-up the language
    // makes thread-safe, and is reused after that. ntfServerStopped shares its text with
    // kServerStopped in the header. Several texts use \r where the message box breaks a line.
    // Codes with no entry here, such as -44 to -46, fall through to the generic text in text().
    static const std::map<int32_t, QString> t = {
        {errBadLogin, QStringLiteral("Неверное имя пользователя.")},
        {errBadPassword, QStringLiteral("Неверный пароль.")},
        {errRoleNoRights, QStringLiteral("Роль не имеет прав.")},
        {errNoRights, QStringLiteral("Не достаточно прав для выполнения этой операции.")},
        {errBadDeviceChannel, QStringLiteral("Неправильное имя устройства и/или канала.")},
        {errDeviceOff, QStringLiteral("Указанное устройство не включено.")},
        {errNoProgram, QStringLiteral("Не найдена программа.")},
        {errNotStarted, QStringLiteral("На этом канале программа не была запущена.")},
        {errRunningNotFound, QStringLiteral("Запущенная программа для этого канала не найдена.")},
        {errNoSubroutine, QStringLiteral("Не найдена подпрограмма")},
        {errNoLine, QStringLiteral("Канал не подключен к телефонной линии.")},
        {errChannelBusy, QStringLiteral("Канал занят. Изменение невозможно.")},
        {errUserProtected, QStringLiteral("Нельзя изменять данные этого пользователя.")},
        {errUserExists, QStringLiteral("Пользователь уже существует.")},
        {errRoleExists, QStringLiteral("Роль уже существует.")},
        {errRoleHasUsers, QStringLiteral("Роль связана с пользователем. Удаление невозможно.")},
        {errRoleHasRights, QStringLiteral("На роль назначены права.\rУдаление невозможно.")},
        {errUserHasVoiceMail, QStringLiteral("Пользователь связан с таб. \"Голосовые сообщения\"")},
        {errUserActive, QStringLiteral("Нельзя удалить активного пользователя.")},
        {errNoRole, QStringLiteral("Роль не найдена.")},
        {errProgramOnChannel, QStringLiteral("Программа связана с каналом устройства.")},
        {errBadAlgorithm,
         QStringLiteral("Сервер обнаружил ошибку в алгоритме.\rСохранение отменено.")},
        {errNoChannel, QStringLiteral("Канал не найден.")},
        {errNoWeekday, QStringLiteral("Не задан день недели.")},
        {errPeriodTooShort, QStringLiteral("Слишком маленький период.")},
        {errProgramRunning,
         QStringLiteral("Автосекретарь выполняет программу.\rИзменения запрещены.")},
        {errNoAudioFile, QStringLiteral("На сервере не найден аудиофайл.")},
        {errTimeout, QStringLiteral("Вышло время ожидания ответа сервера.")},
        {errProgramInPlan, QStringLiteral("Программа связана с планом.")},
        {errBadMailNo, QStringLiteral("Номер почтового ящика содержит недопустимые символы.")},
        {errMailNoExists, QStringLiteral("Почтовый ящик с таким номером уже существует.")},
        {errBadMailPassword,
         QStringLiteral("Пароль почтового ящика содержит недопустимые символы.")},
        {errProgramExists, QStringLiteral("Программа с таким именем уже существует.")},
        {errSubroutineExists, QStringLiteral("Подпрограмма с таким именем уже существует.")},
        {errQuery, QStringLiteral("Ошибка выполнения запроса на сервере.")},
        {errPlanIncompatible, QStringLiteral("Несовместимость заданий в плане.")},
        {errRegistry, QStringLiteral("Сервер не может получить доступ к реестру.")},
        {errPlanOverlap, QStringLiteral("Время заданий в плане не должно пересекаться.")},
        {ntfServerStopped, kServerStopped},
        {errUnknownRequest, QStringLiteral("Сервер не распознал запрос клиента.")},
        {errDeleteSuperuser, QStringLiteral("Нельзя удалить пользователя \"TULPO\".")},
        {errDeleteAllRightsRole, QStringLiteral("Нельзя удалить роль \"Все права\".")},
        {errChangeAllRightsRole, QStringLiteral("Нельзя изменять роль \"Все права\".")},
        {errNotCompiled, QStringLiteral("Программа не содержит скомпилированного алгоритма")},
    };
    return t;
}

// Fields of the channel-error notice.
constexpr qsizetype kNoticeMessage = 26;  // char[101]
constexpr int kNoticeMessageSize = 101;
constexpr qsizetype kNoticeChannel = 127;  // char[37]
constexpr int kNoticeChannelSize = 37;

}  // namespace

QString text(int32_t code) {
    // Example: code 0 has no entry and gives "Неизвестная ошибка #0"; negative codes keep their
    // sign, as in "#-44".
    const auto it = table().find(code);
    if (it != table().end()) {
        return it->second;
    }
    return QStringLiteral("Неизвестная ошибка #") + QString::number(code);
}

QString unconfirmedText(int32_t code) {
    return QStringLiteral("Не пришло подтверждение с сервера #") + QString::number(code);
}

// The channel name is read from the later field but is shown first. The \r puts the message on its
// own line in the box. Each field is read with its full size, so a field filling all its bytes
// without a NUL stays within that size.
QString channelErrorText(const QByteArray& notice) {
    const QString channel = fixedtext::read(notice, kNoticeChannel, kNoticeChannelSize);
    const QString message = fixedtext::read(notice, kNoticeMessage, kNoticeMessageSize);
    return QStringLiteral("Ошибка выполнения алгоритма на канале \"") + channel +
           QStringLiteral("\":\r") + message;
}

}  // namespace servererrors
