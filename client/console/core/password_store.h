#pragma once
// Where a remembered password is kept: only the desktop's secret store.

#include <QString>
#include <optional>

class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The remembered password; nothing when none is kept or the store is missing.
    virtual std::optional<QString> read() = 0;
    // False when there is no secret store to keep it in.
    virtual bool write(const QString& password) = 0;
    virtual void remove() = 0;
};
