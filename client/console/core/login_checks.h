#pragma once
// The checks of the login dialog's "ОК" and "Тест" buttons.

#include <QString>
#include <cstdint>
#include <optional>

#include "message_kind.h"

namespace login {

constexpr int kMaxChars = 20;  // login and password edits
constexpr int kMinPort = 1001;
constexpr int kMaxPort = 65535;
inline const QString kLocalHost = QStringLiteral("127.0.0.1");
constexpr uint16_t kDefaultPort = 21234;

struct DialogFields {
    QString login;
    QString password;
    bool net = false;  // "Сервер находится в сети:" chosen
    QString address;
    QString port;
};

struct CheckFailure {
    QString text;
    MsgType type;
};

// The "ОК" checks in order; the first that fails.
std::optional<CheckFailure> checkOk(const DialogFields& f);
// The "Тест" checks (address and port only).
std::optional<CheckFailure> checkConnection(const DialogFields& f);

// The host the dialog stands for.
QString hostOf(const DialogFields& f);

}  // namespace login
