#pragma once
// Helpers shared by the user, role and right handlers.

#include <QString>
#include <vector>

#include "requests/answers.h"
#include "wire/packet.h"

class ConsoleServer;

namespace users {

// The 17 flags of a role from its stored right codes; codes outside 1..17 are ignored.
packet::Rights rightsFrom(const std::vector<int>& codes);

// Replaces the rights of every live connection logged in as `login` (compared
// without surrounding blanks) and sends each of them notice -45.
void replaceRightsOf(ConsoleServer& server, const QString& login, const packet::Rights& rights);

// True when every character is a digit 0-9 (an empty text passes).
bool digitsOnly(const QString& text);

}  // namespace users
