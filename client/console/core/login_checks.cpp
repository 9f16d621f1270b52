/*
 * Validates the login dialog's fields and picks its host. checkOk checks the login, then the
 * password, then hands over to checkConnection for the address and port, returning the first
 * failure with its text and message kind.
 */
#include "login_checks.h"

namespace login {

std::optional<CheckFailure> checkConnection(const DialogFields& f) {
    // The address is required only when the networked option is chosen.
    if (f.net && f.address.trimmed().isEmpty()) {
        return CheckFailure{QStringLiteral("Укажите адрес сервера!"), MsgType::Error};
    }
    const QString port = f.port.trimmed();
    if (port.isEmpty()) {
        return CheckFailure{QStringLiteral("Укажите номер порта!"), MsgType::Error};
    }
    bool ok = false;
    // A number too large for qlonglong fails to parse and gets the same range warning as 1000 or
    // 65536.
    const qlonglong n = port.toLongLong(&ok);
    if (!ok || n < kMinPort || n > kMaxPort) {
        return CheckFailure{QStringLiteral("Номер порта должен быть в диапазоне 1001 - 65535!"),
                            MsgType::Warning};
    }
    return std::nullopt;
}

std::optional<CheckFailure> checkOk(const DialogFields& f) {
    // Whitespace-only input counts as empty, but the values themselves are not trimmed here.
    if (f.login.trimmed().isEmpty()) {
        return CheckFailure{QStringLiteral("Введите логин!"), MsgType::Warning};
    }
    if (f.password.trimmed().isEmpty()) {
        return CheckFailure{QStringLiteral("Введите пароль!"), MsgType::Warning};
    }
    return checkConnection(f);
}

QString hostOf(const DialogFields& f) {
    // The address is returned as typed, untrimmed.
    return f.net ? f.address : kLocalHost;
}

}  // namespace login
