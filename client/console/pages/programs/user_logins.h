#pragma once
// The logins the flowchart editor offers for a voice message: those of the active users of
// the service's user list (request 13).

#include <QByteArray>
#include <QStringList>
#include <optional>

class ConsoleSession;

// The logins of the active users in a user-list reply, in list order; nothing when the
// reply's count disagrees with its length.
std::optional<QStringList> activeLoginsOf(const QByteArray& reply);

// Asks the service for its user list. Nothing while another request is outstanding (the busy
// notice was shown); an empty list when the request failed (the session showed why).
std::optional<QStringList> requestActiveLogins(ConsoleSession& session);
