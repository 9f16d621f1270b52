#pragma once
// The texts the console shows for the service's error and notice codes.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace servererrors {

// The text of `code`; a code without a text of its own (0, -44 .. -46, unknown
// codes) gives "Неизвестная ошибка #" and the code.
QString text(int32_t code);

// "Не пришло подтверждение с сервера #" and the code: a success reply with a
// code other than the one expected.
QString unconfirmedText(int32_t code);

// The box text of the channel-error notice: the channel's hard name and the
// error message, both read from the notice's fixed fields.
QString channelErrorText(const QByteArray& notice);

inline const QString kServerStopped = QStringLiteral("Сервер отключился.");
inline const QString kRightsChanged = QStringLiteral("Ваши права пользователя были изменены.");
inline const QString kBusy =
    QStringLiteral("Выполняется предыдущий запрос, повторите действие позже...");
inline const QString kConnectFailed =
    QStringLiteral("Ошибка соединения с сервером.\rПроверьте настройки соединения");

}  // namespace servererrors
