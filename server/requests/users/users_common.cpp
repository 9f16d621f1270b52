/*
 * Turns stored right codes into a role's flags, gives new rights to every logged-in connection of
 * a user with notice -45, and tests that a text holds digits only.
 */
#include "requests/users/users_common.h"

#include "protocol/console_server.h"
#include "wire/codes.h"

namespace users {

packet::Rights rightsFrom(const std::vector<int>& codes) {
    packet::Rights rights{};
    for (const int code : codes) {
        // Index 0 is never set; codes {0, 4, 99} set flag 4 alone.
        if (code >= 1 && code <= kRightCount) {
            rights[code] = 1;
        }
    }
    return rights;
}

void replaceRightsOf(ConsoleServer& server, const QString& login, const packet::Rights& rights) {
    const QString wanted = login.trimmed();
    for (TClientRec& c : server.clients()) {
        // A connection with an empty login is skipped even when `login` is blank.
        if (!c.Login.isEmpty() && c.Login.trimmed() == wanted) {
            c.Rights = rights;
            server.SendCode(ntfRightsChanged, c.SocketHandle);
        }
    }
}

bool digitsOnly(const QString& text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

}  // namespace users
