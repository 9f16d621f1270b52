#pragma once
// The remembered password in the desktop's secret store (QtKeychain). There is
// no fallback: without a secret store nothing is remembered.

#include "password_store.h"

class KeychainStore : public PasswordStore {
public:
    std::optional<QString> read() override;
    bool write(const QString& password) override;
    void remove() override;
};
