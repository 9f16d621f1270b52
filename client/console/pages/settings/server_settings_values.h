#pragma once
// The settings page without its widgets: the records its two "Сохранить" buttons
// send, built from what the user typed, or the reason they are refused.

#include <QString>

#include "records/settings_recs.h"
#include "settings/service_limits.h"

namespace serversettings {

using servicelimits::kHighestPort;
using servicelimits::kLowestPort;
using servicelimits::kMaxFlashTime;
using servicelimits::kMinFlashTime;
inline constexpr int kMaxTimeOutSeconds = servicelimits::kMaxConnectTimeoutSeconds;

struct ParamsResult {
    TServerParamsRec rec;
    QString error;  // empty: the record may be sent
};

// " Параметры сервера ": the port as typed, the handset box, the flash time.
ParamsResult serverParams(const QString& portText, bool handset, int flashTime);

struct DBSourceInput {
    bool msSql = false;       // "SQL сервер" chosen
    bool windowsAuth = true;  // "Windows" authentication chosen
    QString serverName;
    QString dbName;
    QString login;
    QString password;  // empty: the service keeps the stored one
    int timeOutSeconds = 0;
};

struct DBSourceResult {
    TDBSourceRec rec;
    QString error;  // empty: the record may be sent
};

// " Параметры базы данных ": the checks in order, each failure one message;
// names are stored trimmed, the time-out in milliseconds.
DBSourceResult dbSource(const DBSourceInput& in);

}  // namespace serversettings
