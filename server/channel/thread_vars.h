#pragma once
// The variables of a running program: named strings, names unique and upper-case
// (the thread upper-cases every parameter when it takes the program), compared exactly.

#include <QString>
#include <cstdint>
#include <vector>

struct TVar {
    QString Name;
    QString Value;
};

class TVars {
public:
    void clear() { vars_.clear(); }
    // Adds the variable unless one of that name exists; then nothing changes.
    void DeclareVar(const QString& name, const QString& value);
    // 0, or rcNoVariable when no variable has that name.
    int32_t SetVar(const QString& name, const QString& value);
    // 0 and the value, or rcNoVariable and an empty value.
    int32_t GetVar(const QString& name, QString& value) const;

    const std::vector<TVar>& items() const { return vars_; }

private:
    const TVar* find(const QString& name) const;
    std::vector<TVar> vars_;
};

// Replaces every "%NAME%" of `text` by that variable's value; characters outside names stay;
// a name still open at the end is dropped. 0 and the text, or rcNoVariable for a name that is
// not a variable.
int32_t expandVariables(const QString& text, const TVars& vars, QString& out);
