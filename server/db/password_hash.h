#pragma once
// Salted password hashes (libsodium's Argon2id string form) for user and mailbox
// passwords. Passwords compare without regard to case, as the logins do: both
// functions upper-case the text before hashing, so callers may pass it as typed.
// A stored hash is at most 128 characters. A hash cannot be compared in SQL: select
// the row by login or mailbox number and check the password with verifyPassword.

#include <QString>

// The hash to store for `password`; empty only when hashing failed (out of memory).
QString hashPassword(const QString& password);

// Whether `password` matches the stored hash. A stored value that is not a hash
// never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

// Whether a stored hash was made at another cost than new ones are (an older service's),
// so that it is to be made again from the password the next time that is at hand.
bool needsRehash(const QString& storedHash);
