#pragma once
// What a new database is filled with: the seventeen rights, the role that holds
// all of them and the built-in superuser in that role. Right names come in groups
// ("Группа: просмотр", "Группа: редактирование ..."), which the console's role
// dialog uses to keep a group's view and edit rights together.

#include <QString>
#include <QStringList>

#include "config/start_settings.h"

namespace builtin {

inline const QString kSuperuserLogin = QStringLiteral("TULPO");
inline const QString kAllRightsRole = QStringLiteral("Все права");
// The service setting that holds the superuser's password for a new database.
inline const QString& kSuperuserPasswordSetting = startsettings::kSuperuserPasswordName;
// The superuser's password when the settings name none.
inline const QString kDefaultSuperuserPassword = QStringLiteral("tulpo");
// The superuser's longest voice message (a time of day).
inline const QString kSuperuserMaxLength = QStringLiteral("1899-12-30 00:01:00.000");

// Names of rights 1..17, in order.
const QStringList& rightNames();

}  // namespace builtin
